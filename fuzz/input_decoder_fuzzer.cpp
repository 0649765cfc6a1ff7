// The terminal input decoder on any byte stream, split into reads anywhere. The events must be
// the same whole, one byte a read, and in reads of lengths drawn from the input; never more
// events than bytes; and a control sequence the decoder does not know, whatever its
// parameters, gives nothing and leaves no trace in what follows it.
#include "fuzz/fuzz_check.h"
#include "platform/terminal/input_decoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

using ca32k::InputDecoder;
using ca32k::TerminalEvent;
using ca32k::fuzz::check;
using Events = std::vector<TerminalEvent>;

constexpr std::uint8_t kEsc = 0x1B;

// Final bytes that end a key's sequence, or a reply the device asks for, after Esc [ and
// Esc O. Every other final byte ends a sequence no key sends.
constexpr std::string_view kCsiFinals = "~^@uZABCDHFPQRSabcdt";
constexpr std::string_view kSs3Finals = "ABCDHFPQRSabcdMjklmnopqrstuvwxyX";

// Reads of lengths from a small generator seeded by the input, 1 to 16 bytes each.
Events decode_in_reads(const std::uint8_t* data, std::size_t size, std::uint32_t seed) {
    InputDecoder decoder;
    Events events;
    std::uint32_t state = seed * 2654435761u + 1u;
    for (std::size_t at = 0; at < size;) {
        state = state * 1664525u + 1013904223u;
        const std::size_t length = std::min<std::size_t>(1 + (state >> 28), size - at);
        decoder.feed(data + at, length, events);
        at += length;
    }
    decoder.expire(events);
    return events;
}

Events decode(const std::vector<std::uint8_t>& bytes) {
    InputDecoder decoder;
    Events events;
    decoder.feed(bytes.data(), bytes.size(), events);
    decoder.expire(events);
    return events;
}

// Esc [ or Esc O, parameter and intermediate bytes made from the input, and a final byte that
// ends no key's sequence.
std::vector<std::uint8_t> unknown_sequence(const std::uint8_t* data, std::size_t size) {
    const bool csi = size == 0 || (data[0] & 1) == 0;
    const std::string_view known = csi ? kCsiFinals : kSs3Finals;
    std::vector<std::uint8_t> unknown_finals;
    for (std::uint8_t byte = 0x40; byte <= 0x7E; ++byte) {
        if (known.find(static_cast<char>(byte)) == std::string_view::npos && byte != '[') {
            unknown_finals.push_back(byte);
        }
    }
    std::vector<std::uint8_t> sequence{kEsc, static_cast<std::uint8_t>(csi ? '[' : 'O')};
    for (std::size_t i = 1; i < size && i <= 40; ++i) {
        // CSI takes parameter bytes 0x30-0x3F and intermediates 0x20-0x2F, but '$' ends rxvt's
        // Shift+key sequences; SS3 takes only the former.
        std::uint8_t byte = csi ? 0x20 + data[i] % 0x20 : 0x30 + data[i] % 0x10;
        if (byte == '$') {
            byte = ' ';
        }
        sequence.push_back(byte);
    }
    const std::uint8_t pick = size > 0 ? data[size - 1] : 0;
    sequence.push_back(unknown_finals[pick % unknown_finals.size()]);
    return sequence;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const Events whole = decode(bytes);
    check(whole.size() <= size, "never more events than bytes");

    InputDecoder one_by_one;
    Events byte_events;
    for (std::size_t i = 0; i < size; ++i) {
        one_by_one.feed(data + i, 1, byte_events);
    }
    one_by_one.expire(byte_events);
    check(byte_events == whole, "one byte a read gives the same events");
    std::uint32_t seed = static_cast<std::uint32_t>(size);
    for (std::size_t i = 0; i < size; i += 7) {
        seed = seed * 31u + data[i];
    }
    check(decode_in_reads(data, size, seed) == whole, "reads of any length give the same events");

    const std::vector<std::uint8_t> unknown = unknown_sequence(data, size);
    check(decode(unknown).empty(), "an unknown sequence gives nothing");
    std::vector<std::uint8_t> followed = unknown;
    followed.insert(followed.end(), bytes.begin(), bytes.end());
    check(decode(followed) == whole, "and leaves no trace in what follows it");
    return 0;
}
