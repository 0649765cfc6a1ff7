/*
 * Turns the text of a key script into keystrokes sorted by the sweep count at which they fall due.
 * parse_key_script cuts out each N:KEY entry, parse_key reads its key as hex or as a name, and the
 * finished map is then played through keyboard_overflow to see that the buffer can hold it. The
 * first failure ends the parse with a message in error.
 */
#include "platform/headless/key_script.h"

#include "platform/kit/keycodes.h"
#include "platform/pc/keyboard.h"

#include <charconv>

namespace ca32k {

namespace {

bool parse_hex_keystroke(std::string_view text, std::uint16_t& keystroke) {
    // At least one and at most four digits follow the 0x, so the value fits 16 bits and the cast
    // below loses nothing.
    if (text.size() < 3 || text.size() > 6 || text[0] != '0' ||
        (text[1] != 'x' && text[1] != 'X')) {
        return false;
    }
    unsigned value = 0;
    const char* first = text.data() + 2;
    const char* last = text.data() + text.size();
    const auto [end, status] = std::from_chars(first, last, value, 16);
    // Stopping short of the end means a stray character, as in 0x1G.
    if (status != std::errc{} || end != last) {
        return false;
    }
    keystroke = static_cast<std::uint16_t>(value);
    return true;
}

bool parse_key(std::string_view text, std::uint16_t& keystroke) {
    if (parse_hex_keystroke(text, keystroke)) {
        return true;
    }
    const auto named = named_keystroke(text);
    if (named) {
        keystroke = *named;
        return true;
    }
    return false;
}

bool fits_the_keyboard(const std::multimap<std::uint64_t, std::uint16_t>& keys,
                       std::string& error) {
    std::uint64_t waiting = 0;
    const auto overflow = keyboard_overflow(keys, waiting);
    if (overflow) {
        error = std::to_string(waiting) + " keys would be waiting at generation " +
                std::to_string(*overflow) + ", more than the keyboard buffer holds (" +
                std::to_string(kKeyboardBufferSize) + ", as on the PC; one is taken a sweep)";
        return false;
    }
    return true;
}

} // namespace

bool parse_key_script(std::string_view text, std::multimap<std::uint64_t, std::uint16_t>& keys,
                      std::string& error) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t colon = text.find(':', position);
        if (colon == std::string_view::npos) {
            error = "bad key entry '" + std::string(text.substr(position)) + "' (expected N:KEY)";
            return false;
        }
        const std::size_t key_start = colon + 1;
        std::size_t key_end = text.find(',', key_start);
        // "N:," names the comma key itself when the comma ends the entry.
        if (key_end == key_start && (key_start + 1 == text.size() || text[key_start + 1] == ',')) {
            ++key_end;
        }
        if (key_end == std::string_view::npos) {
            key_end = text.size();
        }
        const std::string_view number = text.substr(position, colon - position);
        const std::string_view key = text.substr(key_start, key_end - key_start);
        std::uint64_t sweeps = 0;
        std::uint16_t key_code = 0;
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), sweeps);
        const bool number_ok = !number.empty() && parsed.ec == std::errc{} &&
                               parsed.ptr == number.data() + number.size();
        if (!number_ok || !parse_key(key, key_code)) {
            error = "bad key entry '" + std::string(text.substr(position, key_end - position)) +
                    "' (expected N:KEY, KEY a hex keystroke, a key name or one character)";
            return false;
        }
        // Entries join whatever keys already holds, and stay there if a later entry fails.
        keys.emplace(sweeps, key_code);
        if (key_end == text.size()) {
            // The check waits for the last entry because entries may come in any order of N.
            return fits_the_keyboard(keys, error);
        }
        position = key_end + 1;
        if (position == text.size()) {
            error = "bad key list '" + std::string(text) + "' (it ends with a comma)";
            return false;
        }
    }
    // Reached only for an empty script, which adds nothing.
    return true;
}

// With 15 keys at 0, one more at 1 makes 16 waiting and the result is 1. At 2 instead, the poll
// between has taken one, so 15 wait and all fit.
std::optional<std::uint64_t>
keyboard_overflow(const std::multimap<std::uint64_t, std::uint16_t>& keys, std::uint64_t& waiting) {
    // Those due at 0 wait before the first sweep; from then on, at the poll after sweep N the
    // keys due at N come in and one is taken.
    std::uint64_t after_poll = 0;
    std::uint64_t last_generation = 0;
    // The step to upper_bound visits each distinct generation once, in rising order, so the
    // subtraction below cannot go under zero.
    for (auto it = keys.begin(); it != keys.end(); it = keys.upper_bound(it->first)) {
        const std::uint64_t generation = it->first;
        if (generation > 0) {
            // The polls strictly between the two generations bring nothing in, and each takes one
            // key while any are left.
            const std::uint64_t taken_between = generation - last_generation - 1;
            after_poll = taken_between >= after_poll ? 0 : after_poll - taken_between;
        }
        waiting = after_poll + keys.count(generation);
        if (waiting > static_cast<std::uint64_t>(kKeyboardBufferSize)) {
            return generation;
        }
        // At least one key is waiting here, so taking one cannot wrap. At 0 no sweep has run and
        // none is taken.
        after_poll = generation > 0 ? waiting - 1 : waiting;
        last_generation = generation;
    }
    return std::nullopt;
}

} // namespace ca32k
