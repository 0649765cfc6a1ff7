/*
 * Parses one signed decimal integer a byte at a time from a caller's source, clamping numbers too
 * big for 32 bits.
 */
#include "platform/console_number.h"

#include <cstdint>

namespace ca32k {

namespace {
bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

bool read_decimal_int(ByteSource next_byte, int& value) {
    int c = next_byte();
    while (is_space(c)) {
        c = next_byte();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next_byte();
    }
    if (c < '0' || c > '9') {
        return false;
    }
    std::uint64_t magnitude = 0;
    bool too_large = false;
    while (c >= '0' && c <= '9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > UINT32_MAX) {
            too_large = true;
            // Once clamped, the next step reaches at most 42949672959, which fits 64 bits.
            magnitude = UINT32_MAX; // keep reading the digits without overflowing
        }
        c = next_byte();
    }
    if (too_large) {
        value = negative ? INT32_MIN : INT32_MAX;
        return true;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    // Above 2147483647 the bits wrap: 3000000000 is stored as -1294967296, and with '-' as
    // 1294967296.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}

} // namespace ca32k
