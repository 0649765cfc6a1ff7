// The SHA-256 of a screen as --raw writes it (16-bit little-endian values, row by row), so runs
// on two machines or builds can be compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ca32k {

// 64 lower-case hex digits.
std::string screen_sha256(const std::vector<std::uint16_t>& pixels);

} // namespace ca32k
