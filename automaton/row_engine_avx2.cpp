// The row engine on AVX2: 16 cells a vector, 256 cells of a channel a vector of bits. Only the
// region below is compiled for AVX2, and row_engine.cpp calls into it only on a CPU that has it.
#if defined(__x86_64__) && !defined(CA32K_NO_ROW_ENGINE) && !defined(CA32K_KERNEL_TRACE)

#include "automaton/filter.h"
#include "automaton/row_sweep.h"
#include "automaton/rule.h"
#include "platform/pc/graphics.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "automaton/row_kernel.h"

namespace ca32k::row_engine {
namespace {

struct Avx2Lanes {
    static constexpr int kLanes = 16;
    static constexpr int kWordLanes = 4;
    using V = std::uint16_t __attribute__((vector_size(32)));
    using W = std::uint64_t __attribute__((vector_size(32)));
    static constexpr V kLaneBits = {1,     2,     4,     8,     16,     32,     64,     128,
                                    0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
    static constexpr W kWordBits = {1, 2, 4, 8};
    static constexpr bool kKeepsWords = true;

    // Bit 4 of each lit channel (bits 4, 9 and 14): adding 15 to bits 0-3 of a channel carries
    // into its bit 4 unless they are 0 (and reaches at most 30); its own bit 4 comes with the OR.
    // Bit 5 of each channel at 31 (bits 5, 10, 15): adding 1 to bits 0-3 carries into bit 4 only
    // when they are all set. Bit 15 of the pixel is no part of either.
    static V lit_and_31(V p) {
        const V lows = p & 0x3DEF;
        const V lit = ((lows + 0x3DEF) | p) & 0x4210;
        const V at_31 = (lows + 0x0421) & p & 0x4210;
        return lit | at_31 << 1;
    }

    // The pixels' lit and at-31 bits in their low and high bytes: blue's bits 4 and 5 are bits 4
    // and 5 of the low byte; green's 9 and 10 and red's 14 and 15 bits 1, 2, 6 and 7 of the high
    // byte: each shifted up to the byte's top, where byte_signs takes it.
    template <int kGroups>
    static void pixel_bits(V a, V b, std::uint32_t (&lit)[kGroups],
                           std::uint32_t (&at_31)[kGroups]) {
        V low;
        V high;
        byte_planes(lit_and_31(a), lit_and_31(b), low, high);
        if constexpr (kGroups == 3) {
            lit[0] = byte_signs(high << 1);
            at_31[0] = byte_signs(high);
            lit[1] = byte_signs(high << 6);
            at_31[1] = byte_signs(high << 5);
        }
        lit[kGroups - 1] = byte_signs(low << 3);
        at_31[kGroups - 1] = byte_signs(low << 2);
    }

    // Each 128-bit half gathered into its lanes' low bytes, then their high bytes; the halves'
    // quarters of a and b then come out as a0-7, b0-7, a8-15, b8-15 and are put in order.
    static void byte_planes(V a, V b, V& low, V& high) {
        const __m256i gather =
            _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 0, 2, 4, 6, 8,
                             10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
        const __m256i a_bytes = _mm256_shuffle_epi8((__m256i)a, gather);
        const __m256i b_bytes = _mm256_shuffle_epi8((__m256i)b, gather);
        low = (V)_mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a_bytes, b_bytes), 0xD8);
        high = (V)_mm256_permute4x64_epi64(_mm256_unpackhi_epi64(a_bytes, b_bytes), 0xD8);
    }

    static std::uint32_t byte_signs(V bytes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8((__m256i)bytes));
    }

    static std::uint32_t top_bits(W words) {
        return static_cast<std::uint32_t>(_mm256_movemask_pd((__m256d)words));
    }

    static V lanes_of(std::uint16_t bits) { return (V)(((V{} + bits) & kLaneBits) == kLaneBits); }

    static W words_of(std::uint32_t bits) { return (W)(((W{} + bits) & kWordBits) == kWordBits); }

    static V reversed(V v) {
        return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    }
};

bool sweep_in_region(const RowWindow& window, bool grey) {
    return RowKernel<Avx2Lanes>::sweep(window, grey);
}

} // namespace
} // namespace ca32k::row_engine

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace ca32k::row_engine {

bool sweep_avx2(const RowWindow& window, bool grey) {
    return sweep_in_region(window, grey);
}

} // namespace ca32k::row_engine

#endif
