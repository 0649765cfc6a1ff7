#include "platform/pc_keyboard.h"

namespace ca32k {

// To be filled in with the PC keyboard table.
std::optional<std::uint16_t> pc_keystroke(const PcKeyPress& press) {
    (void)press;
    return std::nullopt;
}

} // namespace ca32k
