/*
 * Accepts a number by checking its form, then comparing its digits with those of the printed
 * bounds, and converts it to a double only once it is in range. So 1440.00000000000000001 is
 * refused for a limit of 1440, though as a double it would equal it.
 */
#include "platform/pc/plain_decimal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ca32k {

namespace {

bool plain_decimal(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Empty text and a lone point end here without a digit and are refused.
    return digit;
}

// A plain decimal's digits without the zeros that do not count: "007.50" is 7 and 5.
struct Digits {
    std::string_view whole;
    std::string_view fraction;
};

Digits digits_of(std::string_view text) {
    const std::size_t point = text.find('.');
    Digits digits{text.substr(0, point),
                  point == std::string_view::npos ? std::string_view() : text.substr(point + 1)};
    // All zeros give npos, which the minimum cuts to the size, so "000" leaves an empty whole
    // part.
    digits.whole.remove_prefix(std::min(digits.whole.find_first_not_of('0'), digits.whole.size()));
    const std::size_t last = digits.fraction.find_last_not_of('0');
    digits.fraction = digits.fraction.substr(0, last == std::string_view::npos ? 0 : last + 1);
    return digits;
}

// Below zero when a < b, zero when equal, above zero when a > b.
int compare(const Digits& a, const Digits& b) {
    // Without leading zeros the longer whole part is the larger number: 1440 beats 999.
    if (a.whole.size() != b.whole.size()) {
        return a.whole.size() < b.whole.size() ? -1 : 1;
    }
    if (const int whole = a.whole.compare(b.whole); whole != 0) {
        return whole;
    }
    // Fractions line up at the point, so text order is numeric order: "5" is above "25".
    return a.fraction.compare(b.fraction);
}

std::string bound_text(double bound) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", bound);
    return text;
}

} // namespace

std::optional<double> plain_decimal_within(std::string_view text, double least, double most) {
    if (!plain_decimal(text)) {
        return std::nullopt;
    }
    const Digits digits = digits_of(text);
    const std::string least_text = bound_text(least);
    const std::string most_text = bound_text(most);
    if (compare(digits, digits_of(least_text)) < 0 || compare(digits, digits_of(most_text)) > 0) {
        return std::nullopt;
    }
    // The copy supplies the terminating null that strtod needs.
    return std::strtod(std::string(text).c_str(), nullptr);
}

} // namespace ca32k
