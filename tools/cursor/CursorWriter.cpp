// The cursor writer: the layouts come from plat/AniFormat.h and plat/BmpFormat.h, which the
// game's reader uses too.
#include "CursorWriter.h"

#include "plat/AniFormat.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/file.h"

namespace tools {

namespace {

namespace ani = plat::ani;
namespace bmp = plat::bmp;
namespace le = plat::le;

bool validImage(const CursorImage& image) {
    return image.width >= 1 && image.width <= ani::kMaxSide && image.height >= 1 && image.height <= ani::kMaxSide &&
           image.hotX >= 0 && image.hotX < image.width && image.hotY >= 0 && image.hotY < image.height &&
           image.argb.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
}

void appendChunk(std::string& out, std::uint32_t id, const std::string& data) {
    le::append32(out, id);
    le::append32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() & 1) out += '\0';
}

}  // namespace

// Builds a CUR file in three parts: the directory header with one entry, a BMP info header, then
// the pixel rows followed by the AND mask. Returns empty when validImage rejects the image, and
// aniFile treats that empty result as failure.
std::string curFile(const CursorImage& image) {
    if (!validImage(image)) return {};
    const auto w = static_cast<std::uint32_t>(image.width);
    const auto h = static_cast<std::uint32_t>(image.height);
    const std::uint32_t xorStride = bmp::rowStride(w, 32);
    const std::uint32_t andStride = bmp::rowStride(w, 1);
    // The entry's byte count covers the info header plus h rows of both the 32-bit colour data and
    // the 1-bit mask, each at its own padded row stride.
    const std::uint32_t imageBytes = bmp::kInfoHeaderSize + (xorStride + andStride) * h;

    std::string out;
    le::append16(out, 0);
    le::append16(out, ani::kTypeCursor);
    le::append16(out, 1);
    // The one directory entry.
    out += static_cast<char>(w == 256 ? 0 : w);
    out += static_cast<char>(h == 256 ? 0 : h);
    out += '\0';  // colours
    out += '\0';  // reserved
    // In a cursor entry these two fields hold the hotspot instead of planes and bit count.
    le::append16(out, static_cast<std::uint16_t>(image.hotX));
    le::append16(out, static_cast<std::uint16_t>(image.hotY));
    le::append32(out, imageBytes);
    // The image starts right after the directory header and its single entry.
    le::append32(out, ani::kDirHeaderSize + ani::kEntrySize);

    std::string info(bmp::kInfoHeaderSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(info.data());
    le::put32(p + bmp::kInfoSize, bmp::kInfoHeaderSize);
    le::put32(p + bmp::kWidth, w);
    // The height is doubled because the colour image and the AND mask are stacked under one
    // header.
    le::put32(p + bmp::kHeight, 2 * h);
    le::put16(p + bmp::kPlanes, 1);
    le::put16(p + bmp::kBitCount, 32);
    le::put32(p + bmp::kCompression, bmp::kRgb);
    le::put32(p + bmp::kSizeImage, (xorStride + andStride) * h);
    out += info;

    std::string mask;
    // Rows go out bottom-up: output row 0 reads source row h-1, the bottom row of the image.
    for (std::uint32_t row = 0; row < h; ++row) {  // bottom-up
        const std::uint32_t* src = image.argb.data() + static_cast<std::size_t>(h - 1 - row) * w;
        std::string maskRow(andStride, '\0');
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t c = src[x];
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>((c >> 8) & 0xFF);
            out += static_cast<char>((c >> 16) & 0xFF);
            out += static_cast<char>(c >> 24);
            // Only fully transparent pixels set a mask bit, most significant bit first; for
            // example, x=9 sets 0x40 in byte 1.
            if ((c >> 24) == 0) maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        mask += maskRow;
    }
    out += mask;
    return out;
}

std::string aniFile(const std::vector<CursorImage>& frames, std::uint32_t jifRate,
                    const std::vector<std::uint32_t>& rates) {
    // Returns empty unless there are 1..kMaxFrames frames and rates is either empty or has exactly
    // one entry per frame.
    if (frames.empty() || frames.size() > ani::kMaxFrames) return {};
    if (!rates.empty() && rates.size() != frames.size()) return {};
    const auto count = static_cast<std::uint32_t>(frames.size());

    std::string anih(ani::kAnihSize, '\0');
    auto* h = reinterpret_cast<unsigned char*>(anih.data());
    le::put32(h + ani::kAnihCbSize, ani::kAnihSize);
    le::put32(h + ani::kAnihFrames, count);
    // Steps equal frames and no sequence chunk is written, so the frames play once each, in order.
    le::put32(h + ani::kAnihSteps, count);
    le::put32(h + ani::kAnihJifRate, jifRate);
    le::put32(h + ani::kAnihFlags, ani::kFlagIcon);

    std::string body;
    le::append32(body, ani::kAcon);
    appendChunk(body, ani::kAnih, anih);
    // The rate chunk is written only when per-step rates are given; otherwise every step uses
    // jifRate.
    if (!rates.empty()) {
        std::string rate;
        for (std::uint32_t r : rates) le::append32(rate, r);
        appendChunk(body, ani::kRate, rate);
    }
    std::string list;
    le::append32(list, ani::kFram);
    for (const CursorImage& frame : frames) {
        std::string cur = curFile(frame);
        // One invalid frame makes the whole file empty.
        if (cur.empty()) return {};
        appendChunk(list, ani::kIcon, cur);
    }
    appendChunk(body, ani::kList, list);

    std::string out;
    le::append32(out, ani::kRiff);
    // The RIFF size counts the ACON form type and every chunk after it, but not the 8-byte RIFF
    // header.
    le::append32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    return out;
}

bool writeAniFile(std::string_view path, const std::vector<CursorImage>& frames, std::uint32_t jifRate,
                  const std::vector<std::uint32_t>& rates) {
    std::string bytes = aniFile(frames, jifRate, rates);
    // An empty result means the input did not fit the form, and then nothing is written.
    return !bytes.empty() && plat::writeFileAtomic(path, bytes);
}

}  // namespace tools
