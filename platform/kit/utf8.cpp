/*
 * Decodes one character: the lead byte's high bits give the length and its low bits start the
 * code, to which each following byte adds six bits.
 */
#include "platform/kit/utf8.h"

namespace ca32k {

Utf8Character first_utf8_character(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    // For E2 82 AC the lead leaves 0x2, 82 makes it 0x82 and AC makes it 0x20AC, the euro sign.
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

} // namespace ca32k
