// The row engine on AVX2 (with PCLMUL for the chain): 16 cells a vector. Only the region below is
// compiled for AVX2, and row_engine.cpp calls into it only on a CPU that has AVX2.
#if defined(__x86_64__) && !defined(CA32K_NO_ROW_ENGINE) && !defined(CA32K_KERNEL_TRACE)

#include "automaton/filter.h"
#include "automaton/row_sweep.h"
#include "automaton/rule.h"
#include "platform/pc/graphics.h"

#include <cstdint>
#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,pclmul"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,pclmul")
#endif

#include "automaton/row_kernel.h"

namespace ca32k::row_engine {
namespace {

struct Avx2Lanes {
    static constexpr int kLanes = 16;
    using V = std::uint16_t __attribute__((vector_size(32)));
    static constexpr V kLaneBits = {1,     2,     4,     8,     16,     32,     64,     128,
                                    0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};

    // Packing with signed saturation keeps each lane's sign as its byte's sign; the 64-bit
    // quarters come out as a0-7, b0-7, a8-15, b8-15 and are put in order before the byte mask.
    static std::uint32_t sign_bits(V a, V b) {
        const __m256i packed = _mm256_packs_epi16((__m256i)a, (__m256i)b);
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8)));
    }

    // Carry-less multiplication by all ones: bit i of the product is the XOR of bits 0..i.
    static std::uint64_t prefix_xor(std::uint64_t bits) {
        const __m128i product = _mm_clmulepi64_si128(
            _mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi64x(-1), 0x00);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
    }

    static V reversed(V v) {
        return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    }
};

void sweep_in_region(const RowWindow& window, bool grey) {
    RowKernel<Avx2Lanes>::sweep(window, grey);
}

} // namespace
} // namespace ca32k::row_engine

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace ca32k::row_engine {

void sweep_avx2(const RowWindow& window, bool grey) {
    sweep_in_region(window, grey);
}

} // namespace ca32k::row_engine

#endif
