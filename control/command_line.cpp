/*
 * Turns the arguments into settings: read_command_line picks out each option letter and hands the
 * rest of the argument to text_to_int16 or text_to_float. Grayscale, mode and window factor go
 * into globals, while the seed goes back to the caller. Malformed values raise no error, and an
 * option that is not given leaves its global as it was.
 */
#include "control/command_line.h"

#include "system/globals.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace ca32k {

namespace {

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

const char* skip_space(const char* text) {
    while (is_space(*text)) {
        ++text;
    }
    return text;
}

char upper_case(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::int16_t text_to_int16(const char* text) {
    const char* p = skip_space(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t magnitude = 0;
    // One more than INT32_MAX, so that -2147483648 can be reached; a positive value is cut back by
    // one below. Clamping inside the loop also keeps the multiplication by 10 far from 64-bit
    // overflow, however many digits come.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    for (; is_digit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit; // saturated; later digits cannot bring it back
        }
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        value = INT32_MAX;
    }
    // 70000 gives 4464 and 65537 gives 1; a saturated 2147483647 gives -1, a saturated -2147483648
    // gives 0.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

float text_to_float(const char* text) {
    const char* p = skip_space(text);
    const char* start = p;
    if (*p == '+' || *p == '-') {
        ++p;
    }
    bool digits = false;
    for (; is_digit(*p); ++p) {
        digits = true;
    }
    if (*p == '.') {
        ++p;
        for (; is_digit(*p); ++p) {
            digits = true;
        }
    }
    // Words such as "inf" and "nan" end here, so strtof never sees them.
    if (!digits) {
        return 0.0F;
    }
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        // An exponent mark without digits is not part of the number: for "0.5e+" p stays at the e
        // and 0.5 is read.
        if (is_digit(*exponent)) {
            for (p = exponent; is_digit(*p); ++p) {
            }
        }
    }
    // Only the number's own characters go to strtof, which rounds the decimal value straight to
    // single precision (no double rounding) and gives an infinity beyond the range.
    const std::string number(start, p);
    return std::strtof(number.c_str(), nullptr);
}

int read_command_line(int argc, const char* const* argv) {
    int rseed = 1;
    for (int i = argc - 1; i >= 1; --i) {
        const char* argument = argv[i];
        // An empty argument fails the first test, so its second character is not read. A lone "/"
        // is skipped too, which keeps argument + 2 within the string.
        if (argument[0] != '/' || argument[1] == '\0') {
            continue;
        }
        const char* value = argument + 2;
        switch (upper_case(argument[1])) {
        case 'G':
            grayscale = 1;
            break;
        case 'R':
            rseed = text_to_int16(value);
            break;
        case 'V':
            vmode = text_to_int16(value);
            break;
        case 'W':
            windowscale = text_to_float(value);
            break;
        default:
            break;
        }
    }
    return rseed;
}

} // namespace ca32k
