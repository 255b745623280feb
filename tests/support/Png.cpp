/*
 * Writes and reads PNG files for tests with zlib, and turns 16-bit surface pixels into the same
 * RgbImage so a drawn frame can be written or compared. writePng puts a filter byte of 0 before
 * each row, deflates the whole image and wraps it in IHDR, IDAT and IEND chunks. readPng walks the
 * chunks, joins the IDAT data, inflates it and undoes the row filters, keeping only red, green and
 * blue. All chunk numbers are big-endian.
 */
#include "Png.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

namespace {

// Appends v big-endian, high byte first; e.g. 13 gives the bytes 0, 0, 0, 13.
void put32(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// A chunk is its data length, the four-letter type and the data, then a CRC-32 taken over type and
// data but not over the length.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::uint32_t get32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Picks whichever of left a, above b or upper-left c is nearest to a + b - c, with ties going to
// a, then b; e.g. a=10, b=20, c=15 gives p=15 and distances 5, 5 and 0, so c.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

bool writePng(const std::string& path, const RgbImage& image) {
    std::string raw;
    // Each row takes one filter byte plus three bytes per pixel.
    raw.reserve(static_cast<std::size_t>(image.height) * (static_cast<std::size_t>(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(image.rgb.data()) + static_cast<std::size_t>(y) * image.width * 3,
                   static_cast<std::size_t>(image.width) * 3);
    }
    // compressBound leaves room for the worst case; compress2 then sets size to the packed length,
    // and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(size);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, static_cast<std::uint32_t>(image.width));
    put32(ihdr, static_cast<std::uint32_t>(image.height));
    // These are the fields readPng checks: depth 8 at offset 8, colour type 2 at offset 9,
    // interlace 0 at offset 12.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << out;
    return static_cast<bool>(f);
}

bool readPng(const std::string& path, RgbImage& image) {
    std::ifstream f(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    std::size_t pos = 8;
    int width = 0, height = 0, channels = 0;
    std::string idat;
    // Each chunk needs 12 bytes besides its data (length, type and CRC); the CRC is not checked,
    // and chunks other than IHDR, IDAT and IEND are skipped.
    while (pos + 12 <= data.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + pos);
        std::uint32_t len = get32(p);
        if (pos + 12 + len > data.size()) return false;
        std::string type = data.substr(pos + 4, 4);
        const unsigned char* body = p + 8;
        if (type == "IHDR") {
            width = static_cast<int>(get32(body));
            height = static_cast<int>(get32(body + 4));
            // Only bit depth 8 without interlacing is accepted; colour type 2 gives three
            // channels, 6 gives four, and any other type fails.
            if (body[8] != 8 || body[12] != 0) return false;
            channels = body[9] == 2 ? 3 : body[9] == 6 ? 4 : 0;
            if (!channels) return false;
        } else if (type == "IDAT") {
            idat.append(reinterpret_cast<const char*>(body), len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    // This also fails when no IHDR came, because width and height are then still 0.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The inflated data must be exactly one filter byte plus stride for each row, neither shorter
    // nor longer.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) != Z_OK ||
        rawSize != raw.size())
        return false;
    // prev starts as zeros, so the bytes above the first row count as 0.
    std::vector<unsigned char> prev(stride, 0), cur(stride);
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* line = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
        int filter = line[0];
        for (std::size_t i = 0; i < stride; ++i) {
            // a is the same channel one pixel to the left and c the one above that; both are 0 for
            // the first pixel of a row.
            int a = i >= static_cast<std::size_t>(channels) ? cur[i - channels] : 0;
            int b = prev[i];
            int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
            int x = line[1 + i];
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: x += paeth(a, b, c); break;
            default: return false;
            }
            // The cast keeps the sum modulo 256; e.g. 200 + 100 stores 44.
            cur[i] = static_cast<unsigned char>(x);
        }
        // Only the first three channels are copied, so alpha is dropped when there are four.
        for (int px = 0; px < width; ++px)
            for (int k = 0; k < 3; ++k)
                image.rgb[(static_cast<std::size_t>(y) * width + px) * 3 + k] = cur[static_cast<std::size_t>(px) * channels + k];
        prev = cur;
    }
    return true;
}

// pitchBytes is the step from one row to the next in bytes, which may be more than width * 2.
RgbImage fromPixels16(const std::uint16_t* pixels, int width, int height, int pitchBytes, bool is555) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitchBytes);
        for (int x = 0; x < width; ++x) {
            unsigned v = row[x];
            unsigned r, g, b;
            if (is555) {
                r = (v >> 10) & 31; g = (v >> 5) & 31; b = v & 31;
                // Bit replication copies the top bits into the low ones, so the full range maps
                // onto 0..255: a 5-bit 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132.
                g = (g << 3) | (g >> 2);
            } else {
                r = (v >> 11) & 31; g = (v >> 5) & 63; b = v & 31;
                // Green has six bits here: 63 gives 252 | 3 = 255.
                g = (g << 2) | (g >> 4);
            }
            r = (r << 3) | (r >> 2);
            b = (b << 3) | (b >> 2);
            std::uint8_t* o = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            o[0] = static_cast<std::uint8_t>(r);
            o[1] = static_cast<std::uint8_t>(g);
            o[2] = static_cast<std::uint8_t>(b);
        }
    }
    return image;
}

}  // namespace testsupport
