// The channel rule's arithmetic: the three 5-bit channels of a colour value (red in bits 14-10,
// green in 9-5, blue in 4-0) are handled at once with shifts, masks and adds, without a branch
// on the data. Where two results are wanted side by side, they sit in the two 16-bit halves of
// a 32-bit word; where four colours are, in the four 16-bit lanes of a 64-bit word. Nothing
// carries from one channel, half or lane into the next: each step below says why.
#pragma once

#include <cstdint>

namespace ca32k::channel_bits {

constexpr std::uint32_t kOnes = 0x0421; // bit 0 of each channel
constexpr std::uint32_t kTops = 0x4210; // bit 4 of each channel
constexpr std::uint32_t kLows = 0x3DEF; // bits 0-3 of each channel
constexpr std::uint32_t kPair = 0x00010001;
constexpr std::uint64_t kFour = 0x0001000100010001;

// Bit 4 of each lit channel (above 0), in each lane: adding 15 to bits 0-3 carries into bit 4
// unless they are 0 (and at most reaches 30), and bit 4 itself is put back. Bit 15 is dropped.
constexpr std::uint64_t lit_tops(std::uint64_t colours) {
    return (((colours & kLows * kFour) + kLows * kFour) | colours) & kTops * kFour;
}

// All five bits of each lit channel of one colour.
constexpr std::uint32_t lit_channels(std::uint32_t colour) {
    const auto tops = static_cast<std::uint32_t>(lit_tops(colour));
    return (tops << 1) - (tops >> 4);
}

constexpr std::uint64_t four_lanes(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                   std::uint64_t d) {
    return a | b << 16 | c << 32 | d << 48;
}

// How many of seven colours are lit in each channel: 0-7 in bits 0-3 (blue), 5-8 (green) and
// 10-13 (red).
constexpr std::uint32_t lit_counts(std::uint64_t a, std::uint64_t b, std::uint64_t c,
                                   std::uint64_t d, std::uint64_t e, std::uint64_t f,
                                   std::uint64_t g) {
    // Each lane: 0, 1 or 2 lit in a channel, as 0, 16 or 32 at the channel's bit 4.
    const std::uint64_t tops = lit_tops(four_lanes(a, b, c, d)) + lit_tops(four_lanes(e, f, g, 0));
    // Moved down to bits 0-1, 5-6 and 10-11 of each lane, then the lanes added up in lane 0,
    // where each count takes bits 0-3, 5-8 and 10-13: no lane or channel carries into the next.
    std::uint64_t counts = tops >> 4;
    counts += counts >> 32;
    counts += counts >> 16;
    return static_cast<std::uint16_t>(counts);
}

// Bits 1-3 of each count, and bit 1 alone.
constexpr std::uint32_t kCountHighs = 0x39CE;
constexpr std::uint32_t kCountTwos = 0x0842;

// All five bits of each channel that lives on: the low half for the counts as given, the high
// half for each count one higher. A count lives on at 2 or 3, where its bits 1-3 are 001; that
// test leaves at most 14 in bits 1-3, which carries into bit 4 unless it is 0.
constexpr std::uint32_t living_channels(std::uint32_t counts) {
    const std::uint32_t both = counts * kPair + (kOnes << 16); // counts of 0-8
    const std::uint32_t off = (both & kCountHighs * kPair) ^ kCountTwos * kPair;
    const std::uint32_t dying = (off + kCountHighs * kPair) & kTops * kPair;
    const std::uint32_t living = dying ^ kTops * kPair;
    return (living << 1) - (living >> 4);
}

// Each channel one step older, 31 wrapping to 0; bit 15 is dropped.
constexpr std::uint32_t aged(std::uint32_t colour) {
    return ((colour & kLows) + kOnes) ^ (colour & kTops);
}

// Grey results, both halves: the average of the updated channels before the mask, where a
// living channel is its value plus 1 (up to 32) and any other 0, then in all three channels.
constexpr std::uint32_t grey_results(std::uint32_t living, std::uint32_t centre) {
    constexpr std::uint32_t kChannel = 31 * kPair;
    const std::uint32_t kept = centre * kPair & living; // `living` drops bit 15 of each half
    // The number of living channels, 0-3, in bits 10-11 of each half of the product: the lower
    // columns hold at most 2 and do not carry.
    const std::uint32_t ones = living & kOnes * kPair;
    const std::uint32_t count = (ones * kOnes >> 10) & 3 * kPair;
    const std::uint32_t sum =
        (kept & kChannel) + (kept >> 5 & kChannel) + (kept >> 10 & kChannel) + count; // up to 96
    // sum * 171 / 512 is sum / 3 for sums up to 96, and stays inside its half.
    const std::uint32_t grey = (sum * 171 >> 9) & kChannel; // 32 wraps to 0
    return grey * kOnes;
}

constexpr std::uint32_t low_half(std::uint32_t both) {
    return both & 0x7FFF;
}
constexpr std::uint32_t high_half(std::uint32_t both) {
    return both >> 16 & 0x7FFF;
}

} // namespace ca32k::channel_bits
