// The row engine in WebAssembly SIMD (the browser build, compiled with -msimd128): 8 cells a
// vector, 128 cells of a channel a vector of bits. A WebAssembly module has SIMD throughout or
// not at all, so there is nothing to detect here; a browser without it refuses the page as a
// whole (the build option CA32K_ROW_ENGINE=OFF makes a page without it).
#if defined(__wasm__) && !defined(CA32K_NO_ROW_ENGINE) && !defined(CA32K_KERNEL_TRACE)

#ifndef __wasm_simd128__
#error "row_engine_wasm.cpp is built with -msimd128 (see CMakeLists.txt)"
#endif

#include "automaton/row_kernel.h"

#include <cstdint>
#include <wasm_simd128.h>

namespace ca32k::row_engine {
namespace {

struct WasmSimdLanes {
    static constexpr int kLanes = 8;
    static constexpr int kWordLanes = 2;
    using V = std::uint16_t __attribute__((vector_size(16)));
    using W = std::uint64_t __attribute__((vector_size(16)));
    static constexpr V kLaneBits = {1, 2, 4, 8, 16, 32, 64, 128};
    static constexpr W kWordBits = {1, 2};

    static void byte_planes(V a, V b, V& low, V& high) {
        low = (V)wasm_i8x16_shuffle((v128_t)a, (v128_t)b, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22,
                                    24, 26, 28, 30);
        high = (V)wasm_i8x16_shuffle((v128_t)a, (v128_t)b, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21,
                                     23, 25, 27, 29, 31);
    }

    static std::uint32_t byte_signs(V bytes) { return wasm_i8x16_bitmask((v128_t)bytes); }

    static std::uint32_t top_bits(W words) { return wasm_i64x2_bitmask((v128_t)words); }

    static V reversed(V v) { return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }
};

} // namespace

bool sweep_wasm_simd(const RowWindow& window, bool grey) {
    return RowKernel<WasmSimdLanes>::sweep(window, grey);
}

} // namespace ca32k::row_engine

#endif
