// The row engine in WebAssembly SIMD (the browser build, compiled with -msimd128): 16 cells a
// vector, 256 cells of a channel a vector of bits, each vector a pair of 128-bit WebAssembly
// vectors (the compiler splits every operation in two). Pairs rather than single 128-bit vectors
// halve what a vector costs besides its lanes: the loops' steps, the lit bits taken out of the
// words and spread over the lanes, the masks gathered from the lanes. A WebAssembly module has
// SIMD throughout or not at all, so there is nothing to detect here; a browser without it
// refuses the page as a whole (the build option CA32K_ROW_ENGINE=OFF makes a page without it).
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
    static constexpr int kLanes = 16;
    static constexpr int kWordLanes = 4;
    using V = std::uint16_t __attribute__((vector_size(32)));
    using W = std::uint64_t __attribute__((vector_size(32)));
    static constexpr W kWordBits = {1, 2, 4, 8};
    static constexpr bool kKeepsWords = false;

    using Half = std::uint16_t __attribute__((vector_size(16)));
    static v128_t low_half(V v) {
        return (v128_t)__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    static v128_t high_half(V v) {
        return (v128_t)__builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
    }
    static V joined(v128_t low, v128_t high) {
        return __builtin_shufflevector((Half)low, (Half)high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                       12, 13, 14, 15);
    }

    // Each channel's 5-bit values of the pixels as bytes, 16 pixels to a WebAssembly vector.
    template <int kShift> static V channel_bytes(V a, V b) {
        const auto narrowed = [](V v) {
            const V value = (v >> kShift) & 0x1F;
            return wasm_u8x16_narrow_i16x8(low_half(value), high_half(value));
        };
        return joined(narrowed(a), narrowed(b));
    }

    // Adding 127 to a channel's byte brings it to 128 and more unless it is 0, adding 97 only
    // when it is 31: the byte's top bit, which byte_signs takes. A byte at a time, each vector
    // holds twice the pixels it holds as 16-bit lanes.
    static void channel_bits(V bytes, std::uint32_t& lit, std::uint32_t& at_31) {
        using Bytes = std::uint8_t __attribute__((vector_size(32)));
        lit = byte_signs((V)((Bytes)bytes + 127));
        at_31 = byte_signs((V)((Bytes)bytes + 97));
    }

    template <int kGroups>
    static void pixel_bits(V a, V b, std::uint32_t (&lit)[kGroups],
                           std::uint32_t (&at_31)[kGroups]) {
        if constexpr (kGroups == 3) {
            channel_bits(channel_bytes<10>(a, b), lit[0], at_31[0]);
            channel_bits(channel_bytes<5>(a, b), lit[1], at_31[1]);
        }
        channel_bits(channel_bytes<0>(a, b), lit[kGroups - 1], at_31[kGroups - 1]);
    }

    static std::uint32_t byte_signs(V bytes) {
        return wasm_i8x16_bitmask(low_half(bytes)) |
               static_cast<std::uint32_t>(wasm_i8x16_bitmask(high_half(bytes))) << 16;
    }

    static std::uint32_t top_bits(W words) {
        return wasm_i64x2_bitmask(low_half((V)words)) |
               static_cast<std::uint32_t>(wasm_i64x2_bitmask(high_half((V)words))) << 2;
    }

    // The value, which the compiler then cannot see through: a constant that it would otherwise
    // turn into code WebAssembly lacks, or into code its compilers make slow.
    static V opaque(V v) {
        v128_t low = low_half(v);
        v128_t high = high_half(v);
        __asm__("" : "+r"(low));
        __asm__("" : "+r"(high));
        return joined(low, high);
    }

    // Bit i of `bits` moved to the top of lane i by a multiplication, then spread over the lane
    // by the arithmetic shift: no comparison, whose mask the compiler would apply with a
    // bitselect where an and does (and turn into a not-equal, which takes three instructions).
    // Opaque, the multipliers stay a multiplication rather than become shifts by a different
    // amount in each lane, which WebAssembly does one lane at a time.
    static V lanes_of(std::uint16_t bits) {
        using Signed = std::int16_t __attribute__((vector_size(32)));
        const V to_top = opaque(V{0x8000, 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100, 0x80,
                                  0x40, 0x20, 0x10, 8, 4, 2, 1});
        return (V)((Signed)((V{} + bits) * to_top) >> 15);
    }

    // Opaque, the lane bits keep the comparison an equality, one instruction.
    static W words_of(std::uint32_t bits) {
        const W word_bits = (W)opaque((V)kWordBits);
        return (W)(((W{} + bits) & word_bits) == word_bits);
    }

    // Each half's pairs of lanes swapped, then its four pairs reversed: two shuffles that the
    // browser's compiler makes of its own instructions, where the single reversing shuffle took
    // a table built anew at every use. Opaque between them, the two stay two.
    static V reversed(V v) {
        const auto reversed_half = [](v128_t half) {
            v128_t pairs_swapped = wasm_i16x8_shuffle(half, half, 1, 0, 3, 2, 5, 4, 7, 6);
            __asm__("" : "+r"(pairs_swapped));
            return wasm_i32x4_shuffle(pairs_swapped, pairs_swapped, 3, 2, 1, 0);
        };
        return joined(reversed_half(high_half(v)), reversed_half(low_half(v)));
    }
};

} // namespace

bool sweep_wasm_simd(const RowWindow& window, bool grey) {
    return RowKernel<WasmSimdLanes>::sweep(window, grey);
}

} // namespace ca32k::row_engine

#endif
