// The row engine in WebAssembly SIMD (the browser build, compiled with -msimd128): 8 cells a
// vector. A WebAssembly module has SIMD throughout or not at all, so there is nothing to detect
// here; a browser without it refuses the page as a whole (the build option CA32K_ROW_ENGINE=OFF
// makes a page without it).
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
    using V = std::uint16_t __attribute__((vector_size(16)));
    static constexpr V kLaneBits = {1, 2, 4, 8, 16, 32, 64, 128};

    static std::uint32_t sign_bits(V a, V b) {
        return wasm_i16x8_bitmask((v128_t)a) | wasm_i16x8_bitmask((v128_t)b) << kLanes;
    }

    static V reversed(V v) { return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0); }

    static std::uint64_t prefix_xor(std::uint64_t bits) {
        bits ^= bits << 1;
        bits ^= bits << 2;
        bits ^= bits << 4;
        bits ^= bits << 8;
        bits ^= bits << 16;
        return bits ^ bits << 32;
    }
};

} // namespace

void sweep_wasm_simd(const RowWindow& window, bool grey) {
    RowKernel<WasmSimdLanes>::sweep(window, grey);
}

} // namespace ca32k::row_engine

#endif
