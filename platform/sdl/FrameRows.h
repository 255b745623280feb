// The rows of a presented frame, 16-bit pixels, expanded into the window's 32-bit 0x00RRGGBB
// pixels by bit replication, the way the game reads pixels back (0xF81F shows as 255,0,255),
// rather than by SDL's own conversion. Eight pixels at a time with SSE2: a frame is 307,200 of
// them, 25 times a second.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::sdl {

inline std::uint32_t expandPixel(unsigned v, bool is555) {
    unsigned r, g, b = v & 0x1F;
    if (is555) {
        r = (v >> 10) & 0x1F;
        g = (v >> 5) & 0x1F;
        g = (g << 3) | (g >> 2);
    } else {
        r = (v >> 11) & 0x1F;
        g = (v >> 5) & 0x3F;
        g = (g << 2) | (g >> 4);
    }
    r = (r << 3) | (r >> 2);
    b = (b << 3) | (b >> 2);
    return (r << 16) | (g << 8) | b;
}

inline void expandRow(const std::uint16_t* from, std::uint32_t* to, int count, bool is555) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i five = _mm_set1_epi16(0x1F);
    const __m128i six = _mm_set1_epi16(0x3F);
    for (; x + 8 <= count; x += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        __m128i r, g;
        if (is555) {
            r = _mm_and_si128(_mm_srli_epi16(v, 10), five);
            g = _mm_and_si128(_mm_srli_epi16(v, 5), five);
            g = _mm_or_si128(_mm_slli_epi16(g, 3), _mm_srli_epi16(g, 2));
        } else {
            r = _mm_srli_epi16(v, 11);
            g = _mm_and_si128(_mm_srli_epi16(v, 5), six);
            g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
        }
        const __m128i b5 = _mm_and_si128(v, five);
        r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
        const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        // Low halves green and blue, high halves red: interleaved into 32-bit pixels.
        const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_unpacklo_epi16(gb, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), _mm_unpackhi_epi16(gb, r));
    }
#endif
    for (; x < count; ++x) to[x] = expandPixel(from[x], is555);
}

}  // namespace plat::sdl
