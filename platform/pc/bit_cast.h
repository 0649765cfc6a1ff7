// std::bit_cast for code that the web build compiles too: Debian's emscripten comes with the
// C++ library of LLVM 13, which lacks it; there the compiler's built-in does the same.
#pragma once

#include <bit>
#include <type_traits>
#include <version>

namespace ca32k {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

} // namespace ca32k
