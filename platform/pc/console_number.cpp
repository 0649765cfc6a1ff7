/*
 * Reads a decimal number byte by byte, then drops the rest of its line. A number's end shows only
 * in the byte after it, so read_decimal_int passes that byte on and read_menu_answer starts
 * skipping from it. Without this, a line end already taken would be missed and the next line lost.
 */
#include "platform/pc/console_number.h"

#include <cstdint>

namespace ca32k {

namespace {

bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

struct NumberRead {
    bool found = false;
    int value = 0;
    int last_byte = -1; // the byte that ended the number, or -1 at end of input
};

NumberRead read_decimal_int(ByteSource next_byte) {
    NumberRead read;
    int c = next_byte();
    while (is_space(c)) {
        c = next_byte();
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = next_byte();
    }
    read.last_byte = c;
    if (c < '0' || c > '9') {
        return read;
    }
    std::uint64_t magnitude = 0;
    bool too_large = false;
    while (c >= '0' && c <= '9') {
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        // 4294967296 is cut to 4294967295 and flagged, so the next multiplication fits 64 bits
        // however many digits follow.
        if (magnitude > UINT32_MAX) {
            too_large = true;
            magnitude = UINT32_MAX; // keep reading the digits without overflowing
        }
        c = next_byte();
    }
    read.last_byte = c;
    read.found = true;
    if (too_large) {
        read.value = negative ? INT32_MIN : INT32_MAX;
        return read;
    }
    // Wraps modulo 2^32: 4294967295 becomes -1, and -4294967295 becomes 1.
    const auto bits = static_cast<std::uint32_t>(magnitude);
    read.value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return read;
}

} // namespace

bool read_menu_answer(ByteSource next_byte, int& value) {
    const NumberRead number = read_decimal_int(next_byte);
    int c = number.last_byte;
    // After "12" and a newline nothing more is read.
    for (int taken = 0; c != '\n' && c != -1 && taken < kMenuLineRestLimit; ++taken) {
        c = next_byte();
    }
    if (number.found) {
        value = number.value;
    }
    return number.found;
}

} // namespace ca32k
