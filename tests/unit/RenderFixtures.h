// BMP files made in memory for the renderer's tests: any depth, row order, table and masks,
// and 24-bit pictures from a pixel function.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "plat/BmpFormat.h"
#include "plat/base.h"
#include "plat/bytes.h"

namespace {

// A BMP file: header, optional bit-field masks and colour table, rows as given (each row's
// bytes, padded here to 4).
inline std::string makeBmp(int width, int height, int bits, const std::vector<std::string>& rows,
                    const std::vector<plat::Colour>& table = {}, std::uint32_t compression = 0,
                    std::vector<std::uint32_t> masks = {}) {
    std::string info(40, '\0');
    auto* p = reinterpret_cast<unsigned char*>(info.data());
    plat::le::put32(p + plat::bmp::kInfoSize, 40);
    plat::le::put32(p + plat::bmp::kWidth, static_cast<std::uint32_t>(width));
    plat::le::put32(p + plat::bmp::kHeight, static_cast<std::uint32_t>(height));
    plat::le::put16(p + plat::bmp::kPlanes, 1);
    plat::le::put16(p + plat::bmp::kBitCount, static_cast<std::uint16_t>(bits));
    plat::le::put32(p + plat::bmp::kCompression, compression);
    plat::le::put32(p + plat::bmp::kClrUsed, static_cast<std::uint32_t>(table.size()));
    std::string extra;
    for (auto m : masks) plat::le::append32(extra, m);
    for (auto c : table) {
        extra += static_cast<char>(plat::blueOf(c));
        extra += static_cast<char>(plat::greenOf(c));
        extra += static_cast<char>(plat::redOf(c));
        extra += '\0';
    }
    std::string data;
    std::size_t stride = plat::bmp::rowStride(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(bits));
    for (const auto& r : rows) {
        std::string row = r;
        row.resize(stride, '\0');
        data += row;
    }
    std::string file(14, '\0');
    auto* f = reinterpret_cast<unsigned char*>(file.data());
    plat::le::put16(f + plat::bmp::kType, plat::bmp::kMagic);
    std::uint32_t off = static_cast<std::uint32_t>(14 + info.size() + extra.size());
    plat::le::put32(f + plat::bmp::kOffBits, off);
    plat::le::put32(f + plat::bmp::kFileSize, static_cast<std::uint32_t>(off + data.size()));
    return file + info + extra + data;
}

inline std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}

// A 24-bit bottom-up picture whose pixel (x, y) is colour(x, y).
inline std::string pictureBmp(int width, int height, const std::function<plat::Colour(int, int)>& colour) {
    std::vector<std::string> rows;
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            plat::Colour c = colour(x, y);
            row += static_cast<char>(plat::blueOf(c));
            row += static_cast<char>(plat::greenOf(c));
            row += static_cast<char>(plat::redOf(c));
        }
        rows.push_back(row);
    }
    return makeBmp(width, height, 24, rows);
}

}  // namespace
