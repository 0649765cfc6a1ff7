/*
 * Turns the text of a seed option into a flat list of numbers and puts a seed's number into a path
 * pattern. The parser walks the text once with a shared position: a number, perhaps a range end,
 * then a comma or the end. Each range is checked before it is expanded, and on failure the list
 * may still hold the seeds read earlier.
 */
#include "tools/seed_list.h"

#include <charconv>

namespace ca32k {

namespace {

// 65535 + 32768 + 1 = 98304, the count of different seeds.
constexpr std::size_t kMostSeeds = kHighestSeed - kLowestSeed + 1;

// A whole number in plain decimal, optionally negative, from `at`; moves `at` past it.
bool read_number(const std::string& text, std::size_t& at, long& value) {
    const char* begin = text.data() + at;
    const char* end = text.data() + text.size();
    if (begin == end || (*begin != '-' && (*begin < '0' || *begin > '9'))) {
        return false;
    }
    const std::from_chars_result result = std::from_chars(begin, end, value);
    const char* stop = result.ptr;
    if (result.ec == std::errc::invalid_argument) {
        return false; // a '-' alone
    }
    // from_chars leaves value untouched on overflow, so it is set just outside the range (-32769
    // or 65536) for in_range to refuse, and the digits are skipped.
    if (result.ec != std::errc{}) {
        value = *begin == '-' ? kLowestSeed - 1 : kHighestSeed + 1; // far out of range
        for (stop = begin + 1; stop != end && *stop >= '0' && *stop <= '9'; ++stop) {
        }
    }
    at = static_cast<std::size_t>(stop - text.data());
    return true;
}

bool in_range(long seed) {
    return seed >= kLowestSeed && seed <= kHighestSeed;
}

} // namespace

bool parse_seed_list(const std::string& text, SeedList& list, std::string& error) {
    list = SeedList{};
    const std::string not_a_list = "'" + text + "' is not a seed, a range A-B or a list of them";
    std::size_t at = 0;
    if (text.empty()) {
        error = not_a_list;
        return false;
    }
    for (;;) {
        long first = 0;
        if (!read_number(text, at, first)) {
            error = not_a_list;
            return false;
        }
        long last = first;
        // A '-' here can only be the range sign, as read_number has taken any leading minus:
        // "-5--1" gives -5, the sign, then -1.
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (!read_number(text, at, last)) {
                error = not_a_list;
                return false;
            }
            list.batch = true;
        }
        for (const long seed : {first, last}) {
            if (!in_range(seed)) {
                const std::string range =
                    std::to_string(kLowestSeed) + " to " + std::to_string(kHighestSeed);
                error = "'" + text + "'";
                // In a range or list the message names the offending number. The test for
                // remaining text catches "70000,5", where batch is not yet set.
                if (list.batch || at < text.size()) {
                    error.append(": ").append(std::to_string(seed));
                }
                error.append(" is not a seed from ").append(range);
                return false;
            }
        }
        if (last < first) {
            error = "'" + text + "': the range " + std::to_string(first) + "-" +
                    std::to_string(last) + " goes down; give it from its smaller end";
            return false;
        }
        // Checked before the range is expanded, which bounds the list's memory. Repeated seeds are
        // kept and count each time.
        if (list.seeds.size() + static_cast<std::size_t>(last - first + 1) > kMostSeeds) {
            error = "'" + text + "' holds more than the " + std::to_string(kMostSeeds) +
                    " seeds there are";
            return false;
        }
        for (long seed = first; seed <= last; ++seed) {
            list.seeds.push_back(seed);
        }
        if (at == text.size()) {
            return true;
        }
        if (text[at] != ',') {
            error = not_a_list;
            return false;
        }
        // After a comma the loop demands another number, so "1," is refused.
        ++at;
        list.batch = true;
    }
}

bool is_seed_pattern(const std::string& path) {
    // The first % must begin "%d" and be the last one: "%d.png" passes, "%05d.png" and "%d-%d.png"
    // do not.
    const std::size_t at = path.find('%');
    return at != std::string::npos && path.compare(at, 2, "%d") == 0 &&
           path.find('%', at + 1) == std::string::npos;
}

// Call it only with a pattern that is_seed_pattern accepts, since the position found is not
// checked.
std::string path_for_seed(const std::string& pattern, long seed) {
    const std::size_t at = pattern.find("%d");
    return pattern.substr(0, at) + std::to_string(seed) + pattern.substr(at + 2);
}

} // namespace ca32k
