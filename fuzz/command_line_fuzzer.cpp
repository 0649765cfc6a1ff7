// The command line as the system reads it. The input, split at NUL bytes, is the argument
// vector (the first piece is the program name, which is never looked at), so arguments of any
// bytes, length and number come in, empty ones too. The settled values are checked against a
// small model of the option rules written here, apart from the system's own code: the first
// occurrence of an option wins, the integer rule saturates at 32 bits and keeps the low 16, the
// floating rule reads the decimal grammar and rounds once to single precision. The program's
// entry answers --help and --version before the system reads anything; the model says when.
#include "control/command_line.h"
#include "control/front.h"
#include "fuzz/fuzz_check.h"
#include "system/globals.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ca32k::fuzz::check;

bool is_space(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skip_space(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_space(text[i])) {
        ++i;
    }
    return i;
}

// The low 16 bits of a value as a two's-complement 16-bit int.
std::int16_t low_16_bits(std::int64_t value) {
    const auto bits = static_cast<std::uint32_t>(value) & 0xFFFFu;
    return static_cast<std::int16_t>(bits >= 0x8000u ? static_cast<int>(bits) - 0x10000
                                                     : static_cast<int>(bits));
}

// White space, a sign, digits; the value saturates at the signed 32-bit range.
std::int16_t model_integer(std::string_view text) {
    std::size_t i = skip_space(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    std::size_t significant = 0;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (++significant <= 10) {
            magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        }
    }
    const bool beyond = significant > 10 || magnitude > (negative ? 2147483648u : 2147483647u);
    if (beyond) {
        return low_16_bits(negative ? std::int64_t{-2147483648LL} : std::int64_t{2147483647});
    }
    return low_16_bits(negative ? -static_cast<std::int64_t>(magnitude)
                                : static_cast<std::int64_t>(magnitude));
}

// The decimal grammar: sign, digits with an optional point (one digit at least), an optional
// exponent with at least one digit. Rounded once to single precision; beyond the range an
// infinity, below it a zero, both with the number's sign.
float model_float(std::string_view text) {
    std::size_t i = skip_space(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t number_start = i;
    std::int64_t integer_digits = 0; // significant ones, after leading zeros
    std::int64_t leading_fraction_zeros = 0;
    bool nonzero_seen = false;
    bool any_digit = false;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        any_digit = true;
        nonzero_seen = nonzero_seen || text[i] != '0';
        integer_digits += nonzero_seen ? 1 : 0;
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            any_digit = true;
            if (!nonzero_seen && text[i] == '0') {
                ++leading_fraction_zeros;
            }
            nonzero_seen = nonzero_seen || text[i] != '0';
        }
    }
    if (!any_digit) {
        return 0.0F;
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool exponent_negative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent_negative = text[j] == '-';
            ++j;
        }
        if (j < text.size() && is_digit(text[j])) {
            for (; j < text.size() && is_digit(text[j]); ++j) {
                exponent = std::min<std::int64_t>(exponent * 10 + (text[j] - '0'), 1'000'000'000);
            }
            exponent = exponent_negative ? -exponent : exponent;
            i = j;
        }
    }
    const std::string_view number = text.substr(number_start, i - number_start);
    float value = 0.0F;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
    check(end == number.data() + number.size(), "the model's number is read to its end");
    if (status == std::errc::result_out_of_range) {
        // value = 0.d... x 10^scale with a first digit d that is not 0
        const std::int64_t scale =
            integer_digits > 0 ? integer_digits + exponent : exponent - leading_fraction_zeros;
        value = scale > 0 ? INFINITY : 0.0F;
    } else {
        check(status == std::errc{}, "the model's number is a number");
    }
    return negative ? -value : value;
}

struct Settings {
    std::int16_t grayscale = 0;
    std::int16_t vmode = -1;
    float windowscale = 0.0F;
    int seed = 1;
};

Settings model_command_line(const std::vector<std::string>& arguments) {
    Settings settings;
    bool seed_given = false;
    bool mode_given = false;
    bool window_given = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '/') {
            continue;
        }
        const std::string_view value = argument.substr(2);
        switch (argument[1]) {
        case 'g':
        case 'G':
            settings.grayscale = 1;
            break;
        case 'r':
        case 'R':
            if (!seed_given) {
                settings.seed = model_integer(value);
                seed_given = true;
            }
            break;
        case 'v':
        case 'V':
            if (!mode_given) {
                settings.vmode = model_integer(value);
                mode_given = true;
            }
            break;
        case 'w':
        case 'W':
            if (!window_given) {
                settings.windowscale = model_float(value);
                window_given = true;
            }
            break;
        default:
            break;
        }
    }
    return settings;
}

// The first argument after the program name that is exactly --help or --version decides.
ca32k::FrontRequest model_front(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--help") {
            return ca32k::FrontRequest::help;
        }
        if (arguments[i] == "--version") {
            return ca32k::FrontRequest::version;
        }
    }
    return ca32k::FrontRequest::run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<const char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);

    ca32k::reset_globals();
    const int seed = ca32k::read_command_line(static_cast<int>(arguments.size()), argv.data());
    const Settings expected = model_command_line(arguments);

    check(ca32k::front_request(static_cast<int>(arguments.size()), argv.data()) ==
              model_front(arguments),
          "--help and --version");
    check(seed == expected.seed, "the seed");
    check(ca32k::grayscale == expected.grayscale, "grayscale");
    check(ca32k::vmode == expected.vmode, "vmode");
    check(!std::isnan(ca32k::windowscale), "the window factor is never NaN");
    check(std::bit_cast<std::uint32_t>(ca32k::windowscale) ==
              std::bit_cast<std::uint32_t>(expected.windowscale),
          "the window factor's bits");
    check(ca32k::maxcolors == 0 && ca32k::maxx == 0 && ca32k::maxy == 0 && ca32k::GDriver == 0 &&
              ca32k::GMode == 0 && ca32k::Errorcode == 0,
          "no other setting changes");
    return 0;
}
