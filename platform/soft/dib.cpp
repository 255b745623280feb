// Drawing a BMP file held in memory onto a surface (the game's SetDIBitsToDevice): the file
// is checked field by field against its length before a pixel is read.
#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "plat/timing.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/cpu.h"
#include "plat/dc.h"
#include "plat/dib.h"

namespace plat {

namespace {

constexpr std::int64_t kMaxSide = 32768;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

bool contiguousMask(std::uint32_t m) {
    if (m == 0) return false;
    while ((m & 1) == 0) m >>= 1;
    return (m & (m + 1)) == 0;
}

// An n-bit field to 8 bits by bit replication.
unsigned expand(std::uint32_t value, std::uint32_t mask) {
    int shift = __builtin_ctz(mask);
    std::uint32_t v = (value & mask) >> shift;
    int bits = __builtin_popcount(mask);
    if (bits >= 8) return v >> (bits - 8);
    unsigned out = 0;
    int filled = 0;
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return out >> (filled - 8);
}

#if defined(__x86_64__)
// The game's pictures are drawn every frame (roles, panels, items): four pixels of a 24-bit row
// to 5-6-5 at a time where the processor has SSSE3 and SSE4.1, each pixel's three bytes
// gathered into a 32-bit lane and its fields cut out there, exactly as the one-pixel loop does.
// A step reads 16 bytes for its 12, so it stops 6 pixels before the end of the row; the rest
// is the caller's. Returns the pixels done.
__attribute__((target("ssse3,sse4.1"))) int rowRgb24To565(std::uint16_t* __restrict d, const unsigned char* __restrict s,
                                                          int n) {
    const __m128i gather = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i blue = _mm_set1_epi32(0x001F), green = _mm_set1_epi32(0x07E0), red = _mm_set1_epi32(0xF800);
    int i = 0;
    for (; i + 6 <= n; i += 4) {
        const __m128i lanes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i)), gather);
        const __m128i px = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(lanes, 3), blue),
                                                     _mm_and_si128(_mm_srli_epi32(lanes, 5), green)),
                                        _mm_and_si128(_mm_srli_epi32(lanes, 8), red));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi32(px, px));
    }
    return i;
}

// The same eight pixels at a time where the processor has AVX2: the 24 bytes of a step are
// spread so that each half of the register holds four pixels' 12, then cut up as above. A step
// reads 32 bytes for its 24, so it stops 11 pixels before the end of the row.
__attribute__((target("avx2"))) int rowRgb24To565Avx2(std::uint16_t* __restrict d, const unsigned char* __restrict s,
                                                      int n) {
    const __m256i spread = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i gather = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i blue = _mm256_set1_epi32(0x001F), green = _mm256_set1_epi32(0x07E0), red = _mm256_set1_epi32(0xF800);
    int i = 0;
    for (; i + 11 <= n; i += 8) {
        const __m256i raw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 3 * i));
        const __m256i lanes = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(raw, spread), gather);
        const __m256i px = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(lanes, 3), blue),
                                                           _mm256_and_si256(_mm256_srli_epi32(lanes, 5), green)),
                                           _mm256_and_si256(_mm256_srli_epi32(lanes, 8), red));
        // Each half packs its four pixels; the two halves' first eight bytes then lie side by side.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(px, px), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm256_castsi256_si128(packed));
    }
    return i;
}

// The paths of this processor, as VORN_CPU leaves them.
const bool kHasSse41 = cpu().sse41;
const bool kHasAvx2 = cpu().avx2;
#endif

// n pixels of a 24-bit row (blue, green, red bytes) into a row of the surface's format: the
// pictures of the game, drawn every frame. The fuzz build leaves these innermost loops out of
// coverage (fuzz/pixel-rows.ignorelist).
[[gnu::noinline]] void Rgb24Row565(std::uint16_t* __restrict row, const unsigned char* __restrict src, int n) {
    int i = 0;
#if defined(__x86_64__)
    if (kHasAvx2) i = rowRgb24To565Avx2(row, src, n);
    if (kHasSse41) {
        i += rowRgb24To565(row + i, src + 3 * i, n - i);
        // Four of the last pixels through a copy of their bytes that the step may read past.
        if (n - i >= 4) {
            unsigned char last[18] = {};
            std::memcpy(last, src + 3 * i, 12);
            i += rowRgb24To565(row + i, last, 6);
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned char* p = src + 3 * i;
        row[i] = static_cast<std::uint16_t>(((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3));
    }
}

[[gnu::noinline]] void Rgb24Row555(std::uint16_t* __restrict row, const unsigned char* __restrict src, int n,
                                     const PixelFormat& f) {
    for (int i = 0; i < n; ++i) {
        const unsigned char* p = src + 3 * i;
        row[i] = f.fromColour(rgb(p[2], p[1], p[0]));
    }
}

// Rows [first, end) of a 24-bit picture whose left edge is at column x of the surface, with
// its row 0 at row y, columns [x0, x1) of it: the rows of the game's pictures, walked out of
// coverage in the fuzz build as the rows themselves are.
[[gnu::noinline]] void Rgb24Rows(Surface& s, const DibInfo& info, int x, int y, int first, int end, int x0, int x1) {
    const PixelFormat& f = s.format();
    for (int row = first; row < end; ++row) {
        const int srcRow = info.topDown ? row : info.height - 1 - row;
        const unsigned char* src = info.pixels + static_cast<std::size_t>(srcRow) * info.stride + 3 * x0;
        std::uint16_t* dst = s.rowPointer(y + row) + x + x0;
        if (f.is555())
            Rgb24Row555(dst, src, x1 - x0, f);
        else
            Rgb24Row565(dst, src, x1 - x0);
    }
}

}  // namespace

bool parseDib(const unsigned char* data, std::size_t length, DibInfo& info, const char** why) {
    info = DibInfo{};
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    const std::int64_t len = static_cast<std::int64_t>(length);
    if (!data || len < bmp::kFileHeaderSize + 4) return refuse("shorter than the headers of a BMP file");
    if (le::u16(data + bmp::kType) != bmp::kMagic) return refuse("it does not begin with \"BM\"");
    const std::int64_t offBits = le::u32(data + bmp::kOffBits);
    const unsigned char* ih = data + bmp::kFileHeaderSize;
    const std::int64_t headerSize = le::u32(ih + bmp::kInfoSize);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return refuse("its info header is not of 40, 108 or 124 bytes");
    if (bmp::kFileHeaderSize + headerSize > len) return refuse("its info header runs past its end");
    const std::int64_t width = le::i32(ih + bmp::kWidth);
    const std::int64_t height = le::i32(ih + bmp::kHeight);
    const unsigned planes = le::u16(ih + bmp::kPlanes);
    const unsigned bitCount = le::u16(ih + bmp::kBitCount);
    const std::uint32_t compression = le::u32(ih + bmp::kCompression);
    const std::int64_t clrUsed = le::u32(ih + bmp::kClrUsed);
    if (width <= 0 || height == 0 || planes != 1) return refuse("a width, height or plane count a picture cannot have");
    const std::int64_t rows = height < 0 ? -height : height;
    if (width > kMaxSide || rows > kMaxSide || width * rows > kMaxPixels)
        return refuse("more than 32768 pixels a side or 2^26 pixels in all");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return refuse("bits per pixel other than 1, 4, 8, 16, 24 or 32");

    std::int64_t tableStart = bmp::kFileHeaderSize + headerSize;
    if (compression == bmp::kBitfields) {
        if (bitCount != 16 && bitCount != 32) return refuse("bit fields at other than 16 or 32 bits per pixel");
        const unsigned char* masks = ih + bmp::kRedMask;
        if (headerSize == 40) {
            if (tableStart + 12 > len) return refuse("its bit fields run past its end");
            masks = data + tableStart;
            tableStart += 12;
        }
        info.redMask = le::u32(masks);
        info.greenMask = le::u32(masks + 4);
        info.blueMask = le::u32(masks + 8);
        if (!contiguousMask(info.redMask) || !contiguousMask(info.greenMask) || !contiguousMask(info.blueMask))
            return refuse("a bit field that is not one run of bits");
        if (bitCount == 16 && ((info.redMask | info.greenMask | info.blueMask) >> 16) != 0)
            return refuse("a bit field past the 16 bits of its pixels");
    } else if (compression == bmp::kRgb) {
        if (bitCount == 16) {
            info.redMask = 0x7C00;
            info.greenMask = 0x03E0;
            info.blueMask = 0x001F;
        } else if (bitCount >= 24) {
            info.redMask = 0xFF0000;
            info.greenMask = 0x00FF00;
            info.blueMask = 0x0000FF;
        }
    } else {
        // Run-length, JPEG and PNG payloads are not drawn.
        return refuse("its pixels are compressed (run-length, JPEG or PNG)");
    }

    if (bitCount <= 8) {
        const std::int64_t maxEntries = std::int64_t{1} << bitCount;
        if (clrUsed > maxEntries) return refuse("more colours in its table than its bits per pixel can name");
        const std::int64_t entries = clrUsed ? clrUsed : maxEntries;
        if (tableStart + entries * 4 > len) return refuse("its colour table runs past its end");
        info.table = data + tableStart;
        info.tableEntries = static_cast<int>(entries);
        tableStart += entries * 4;
    }

    const std::int64_t stride = bmp::rowStride(static_cast<std::uint32_t>(width), bitCount);
    if (offBits < tableStart || offBits > len) return refuse("its pixels begin inside its headers or past its end");
    if (offBits + stride * rows > len) return refuse("its rows run past its end");

    info.width = static_cast<int>(width);
    info.height = static_cast<int>(rows);
    info.topDown = height < 0;
    info.bitCount = static_cast<int>(bitCount);
    info.stride = static_cast<std::size_t>(stride);
    info.pixels = data + offBits;
    return true;
}

bool dibSize(const unsigned char* data, std::size_t length, int& width, int& height) {
    DibInfo info;
    if (!parseDib(data, length, info)) return false;
    width = info.width;
    height = info.height;
    return true;
}

int DeviceContext::drawDib(int x, int y, const unsigned char* bmpData, std::size_t length) {
    timing::Span span(timing::Kind::Pictures);
    DibInfo info;
    if (!parseDib(bmpData, length, info)) return 0;
    Surface& s = surface_;
    const PixelFormat& f = s.format();

    // Palette entries as pixels of the surface's format.
    std::uint16_t palette[256] = {};
    for (int i = 0; i < info.tableEntries; ++i) {
        const unsigned char* q = info.table + 4 * i;
        palette[i] = f.fromColour(rgb(q[2], q[1], q[0]));
    }

    const int x0 = std::max(0, -x), x1 = std::min(info.width, s.width() - x);
    if (info.bitCount == 24) {
        // The pictures of the game: the rows that fall on the surface, each pixel packed
        // straight into 5-6-5 where the surface has it.
        const int first = static_cast<int>(std::clamp<std::int64_t>(-std::int64_t{y}, 0, info.height));
        const int end = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{s.height()} - y, 0, info.height));
        if (x0 < x1 && first < end) Rgb24Rows(s, info, x, y, first, end, x0, x1);
        return info.height;
    }
    for (int row = 0; row < info.height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= s.height() || x0 >= x1) continue;
        const int srcRow = info.topDown ? row : info.height - 1 - row;
        const unsigned char* src = info.pixels + static_cast<std::size_t>(srcRow) * info.stride;
        std::uint16_t* dst = s.rowPointer(ty);
        switch (info.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bits = info.bitCount;
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int i = x0; i < x1; ++i) {
                unsigned byte = src[i / perByte];
                unsigned index = (byte >> ((perByte - 1 - i % perByte) * bits)) & mask;
                // An index past the table reads as black.
                dst[x + i] = index < static_cast<unsigned>(info.tableEntries) ? palette[index] : 0;
            }
            break;
        }
        case 16:
            for (int i = x0; i < x1; ++i) {
                std::uint32_t v = le::u16(src + 2 * i);
                dst[x + i] = f.fromColour(rgb(static_cast<int>(expand(v, info.redMask)), static_cast<int>(expand(v, info.greenMask)),
                                          static_cast<int>(expand(v, info.blueMask))));
            }
            break;
        case 32:
            for (int i = x0; i < x1; ++i) {
                std::uint32_t v = le::u32(src + 4 * i);
                dst[x + i] = f.fromColour(rgb(static_cast<int>(expand(v, info.redMask)), static_cast<int>(expand(v, info.greenMask)),
                                          static_cast<int>(expand(v, info.blueMask))));
            }
            break;
        default:
            return 0;
        }
    }
    return info.height;
}

}  // namespace plat
