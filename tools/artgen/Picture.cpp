/*
 * Converts cairo's premultiplied ARGB rows into an RGB picture, and writes a picture out as a
 * 24-bit BMP file. Every opaque pixel that pictureFromArgb makes goes through putOpaque, so no
 * opaque colour lands on the key once a 5-6-5 surface drops its low bits. encodeBmp24 fills the
 * headers at the plat::bmp offsets with little-endian writes, then copies the rows in bottom-up
 * order with R and B swapped.
 */
#include "Picture.h"

#include "plat/BmpFormat.h"
#include "plat/bytes.h"

namespace tools {

namespace {

// Example: (255, 3, 255) has g >> 2 == 0, so it would read as the key; green becomes 4, which
// keeps 6-bit green at 1.
void putOpaque(std::uint8_t* out, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    if (isKeyIn565(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)))
        g = 4;  // the smallest green that 5-6-5 keeps apart from the key
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
}

}  // namespace

Picture pictureFromArgb(const std::uint32_t* pixels, int width, int height, int strideWords, bool keyed) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The stride is counted in 32-bit words and can be larger than width.
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * strideWords;
        std::uint8_t* out = p.rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint32_t v = row[x];
            const std::uint32_t a = v >> 24;
            const std::uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            if (!keyed) {
                // Premultiplied over black is the stored colour itself.
                putOpaque(out, r, g, b);
            } else if (a < 128) {
                out[0] = kKeyR;
                out[1] = kKeyG;
                out[2] = kKeyB;
            } else {
                auto un = [a](std::uint32_t c) {
                    // Rounds to nearest and clamps at 255. Example: a = 200, c = 100 gives (25500
                    // + 100) / 200 = 128. This branch only runs with a >= 128, so the division
                    // never sees zero.
                    const std::uint32_t u = (c * 255 + a / 2) / a;
                    return u > 255 ? 255u : u;
                };
                putOpaque(out, un(r), un(g), un(b));
            }
        }
    }
    return p;
}

std::string encodeBmp24(const Picture& picture) {
    namespace bmp = plat::bmp;
    const std::uint32_t stride = bmp::rowStride(static_cast<std::uint32_t>(picture.width), 24);
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.height);
    const std::uint32_t offBits = bmp::kFileHeaderSize + bmp::kInfoHeaderSize;
    // The string starts zero-filled, so row padding and every header field not written below stay
    // zero.
    std::string out(offBits + imageSize, '\0');
    auto* base = reinterpret_cast<unsigned char*>(out.data());
    plat::le::put16(base + bmp::kType, bmp::kMagic);
    plat::le::put32(base + bmp::kFileSize, offBits + imageSize);
    plat::le::put32(base + bmp::kOffBits, offBits);
    unsigned char* info = base + bmp::kFileHeaderSize;
    plat::le::put32(info + bmp::kInfoSize, bmp::kInfoHeaderSize);
    plat::le::put32(info + bmp::kWidth, static_cast<std::uint32_t>(picture.width));
    plat::le::put32(info + bmp::kHeight, static_cast<std::uint32_t>(picture.height));  // bottom-up
    plat::le::put16(info + bmp::kPlanes, 1);
    plat::le::put16(info + bmp::kBitCount, 24);
    plat::le::put32(info + bmp::kCompression, bmp::kRgb);
    plat::le::put32(info + bmp::kSizeImage, imageSize);
    plat::le::put32(info + bmp::kXPelsPerMeter, 2835);  // 72 dpi
    plat::le::put32(info + bmp::kYPelsPerMeter, 2835);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* src = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
        // A positive height means bottom-up rows, so picture row y goes to file row height - 1 -
        // y.
        unsigned char* dst = base + offBits + static_cast<std::size_t>(picture.height - 1 - y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            dst[3 * x + 0] = src[3 * x + 2];  // B G R on disk
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x + 0];
        }
    }
    return out;
}

}  // namespace tools
