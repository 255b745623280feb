// The animated cursor reader. Every size and offset in the file is checked against the chunk
// or image that holds it before it is used; any fault gives no cursor, and the window then
// shows the standard arrow.
#include <png.h>

#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "plat/AniFormat.h"
#include "plat/BmpFormat.h"
#include "plat/backend.h"
#include "plat/bytes.h"
#include "plat/cursor.h"
#include "plat/file.h"

namespace plat {

namespace {

using Bytes = std::span<const unsigned char>;

// No valid cursor comes near this: 256 frames of 256x256 32-bit images are about 70 MB.
constexpr long long kMaxFileSize = 128ll << 20;

std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Walks the chunks in a parent's data, handing each (id, data) to visit. False when a chunk
// header or a chunk's data runs past the parent, or when visit refuses a chunk. The pad byte
// after odd-sized data may be missing at the very end of the parent.
template <class Visit>
bool forEachChunk(Bytes parent, Visit&& visit) {
    std::size_t pos = 0;
    while (pos < parent.size()) {
        if (parent.size() - pos < static_cast<std::size_t>(ani::kChunkHeaderSize)) return false;
        std::uint32_t id = le::u32(parent.data() + pos + ani::kChunkId);
        std::uint32_t size = le::u32(parent.data() + pos + ani::kChunkSize);
        pos += ani::kChunkHeaderSize;
        if (size > parent.size() - pos) return false;
        if (!visit(id, parent.subspan(pos, size))) return false;
        pos += size;
        if ((size & 1) && pos < parent.size()) ++pos;
    }
    return true;
}

// The chunks of the "ACON" form that the cursor is made of; anything else is skipped. The
// first of each kind counts, in whatever order they come.
struct AconChunks {
    std::optional<Bytes> anih;
    std::optional<Bytes> rate;
    std::optional<Bytes> seq;
    bool haveFrames = false;
    std::vector<Bytes> icons;
};

bool collectAcon(Bytes form, AconChunks& out) {
    return forEachChunk(form, [&](std::uint32_t id, Bytes data) {
        if (id == ani::kAnih) {
            if (!out.anih) out.anih = data;
        } else if (id == ani::kRate) {
            if (!out.rate) out.rate = data;
        } else if (id == ani::kSeq) {
            if (!out.seq) out.seq = data;
        } else if (id == ani::kList) {
            if (data.size() < static_cast<std::size_t>(ani::kFormTypeSize)) return false;
            if (le::u32(data.data()) != ani::kFram || out.haveFrames) return true;  // INFO and others
            out.haveFrames = true;
            return forEachChunk(data.subspan(ani::kFormTypeSize), [&](std::uint32_t inner, Bytes icon) {
                if (inner == ani::kIcon) out.icons.push_back(icon);
                return true;
            });
        }
        return true;
    });
}

bool validSide(long long side) { return side >= 1 && side <= ani::kMaxSide; }

// A PNG stream as a frame image.
bool decodePng(Bytes image, CursorFrame& frame) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, image.data(), image.size())) return false;
    if (!validSide(png.width) || !validSide(png.height)) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    std::vector<unsigned char> bgra(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bgra.data(), static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png)),
                               nullptr)) {
        png_image_free(&png);
        return false;
    }
    frame.width = static_cast<int>(png.width);
    frame.height = static_cast<int>(png.height);
    frame.argb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    for (std::size_t i = 0; i < frame.argb.size(); ++i) {
        const unsigned char* p = bgra.data() + i * 4;
        frame.argb[i] = argb(p[3], p[2], p[1], p[0]);
    }
    png_image_free(&png);
    return true;
}

// A DIB image: info header, colour table for <= 8 bpp, XOR rows, AND mask rows, bottom-up.
bool decodeDib(Bytes image, CursorFrame& frame) {
    const unsigned char* p = image.data();
    if (image.size() < static_cast<std::size_t>(bmp::kInfoHeaderSize)) return false;
    std::uint32_t infoSize = le::u32(p + bmp::kInfoSize);
    std::int32_t width = le::i32(p + bmp::kWidth);
    std::int32_t doubleHeight = le::i32(p + bmp::kHeight);
    unsigned bitCount = le::u16(p + bmp::kBitCount);
    if (infoSize < static_cast<std::uint32_t>(bmp::kInfoHeaderSize) || infoSize > image.size()) return false;
    if (le::u32(p + bmp::kCompression) != bmp::kRgb) return false;
    if (!validSide(width) || doubleHeight <= 0 || !validSide(doubleHeight / 2)) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 32) return false;
    const int w = width;
    const int h = doubleHeight / 2;

    std::size_t tableEntries = 0;
    if (bitCount <= 8) {
        std::uint32_t used = le::u32(p + bmp::kClrUsed);
        std::size_t full = std::size_t{1} << bitCount;
        tableEntries = used == 0 ? full : used;
        if (tableEntries > full) return false;
    }
    const std::size_t xorStride = bmp::rowStride(static_cast<std::uint32_t>(w), bitCount);
    const std::size_t andStride = bmp::rowStride(static_cast<std::uint32_t>(w), 1);
    const std::size_t tableAt = infoSize;
    const std::size_t xorAt = tableAt + tableEntries * 4;
    const std::size_t andAt = xorAt + xorStride * static_cast<std::size_t>(h);
    if (andAt + andStride * static_cast<std::size_t>(h) > image.size()) return false;

    frame.width = w;
    frame.height = h;
    frame.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto masked = [&](int x, int fileRow) {
        return (p[andAt + static_cast<std::size_t>(fileRow) * andStride + static_cast<std::size_t>(x / 8)] >>
                (7 - x % 8)) & 1;
    };

    bool anyAlpha = false;
    for (int row = 0; row < h; ++row) {
        const unsigned char* src = p + xorAt + static_cast<std::size_t>(row) * xorStride;
        std::uint32_t* dst = frame.argb.data() + static_cast<std::size_t>(h - 1 - row) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            if (bitCount == 32) {
                const unsigned char* px = src + static_cast<std::size_t>(x) * 4;
                dst[x] = argb(px[3], px[2], px[1], px[0]);
                anyAlpha = anyAlpha || px[3] != 0;
                continue;
            }
            unsigned index = 0;
            if (bitCount == 8) index = src[x];
            else if (bitCount == 4) index = (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
            else index = (src[x / 8] >> (7 - x % 8)) & 1;
            if (index >= tableEntries) return false;
            if (masked(x, row)) continue;  // transparent
            const unsigned char* c = p + tableAt + index * 4;  // B, G, R, reserved
            dst[x] = argb(255, c[2], c[1], c[0]);
        }
    }
    // A 32-bit image whose alpha is all zero is an old-style one: the AND mask says what shows.
    if (bitCount == 32 && !anyAlpha) {
        for (int row = 0; row < h; ++row) {
            std::uint32_t* dst = frame.argb.data() + static_cast<std::size_t>(h - 1 - row) * static_cast<std::size_t>(w);
            for (int x = 0; x < w; ++x) dst[x] = masked(x, row) ? 0 : (dst[x] | 0xFF000000u);
        }
    }
    return true;
}

// One frame: a whole ICO or CUR file, of which the first image is used.
bool decodeIconFile(Bytes file, CursorFrame& frame) {
    const unsigned char* p = file.data();
    if (file.size() < static_cast<std::size_t>(ani::kDirHeaderSize + ani::kEntrySize)) return false;
    std::uint16_t type = le::u16(p + ani::kDirType);
    if (le::u16(p + ani::kDirReserved) != 0 || (type != ani::kTypeIcon && type != ani::kTypeCursor)) return false;
    if (le::u16(p + ani::kDirCount) == 0) return false;
    const unsigned char* entry = p + ani::kDirHeaderSize;
    std::uint32_t bytes = le::u32(entry + ani::kEntryBytes);
    std::uint32_t offset = le::u32(entry + ani::kEntryOffset);
    if (offset > file.size() || bytes > file.size() - offset) return false;
    Bytes image = file.subspan(offset, bytes);

    bool png = image.size() >= sizeof ani::kPngSignature &&
               std::memcmp(image.data(), ani::kPngSignature, sizeof ani::kPngSignature) == 0;
    if (!(png ? decodePng(image, frame) : decodeDib(image, frame))) return false;

    if (type == ani::kTypeCursor)
        frame.hotspot = Point{le::u16(entry + ani::kEntryHotX), le::u16(entry + ani::kEntryHotY)};
    else
        frame.hotspot = Point{frame.width / 2, frame.height / 2};
    return frame.hotspot.x < frame.width && frame.hotspot.y < frame.height;
}

std::unique_ptr<Cursor> parse(Bytes file) {
    if (file.size() < static_cast<std::size_t>(ani::kChunkHeaderSize + ani::kFormTypeSize)) return nullptr;
    if (le::u32(file.data() + ani::kChunkId) != ani::kRiff) return nullptr;
    std::uint32_t riffSize = le::u32(file.data() + ani::kChunkSize);
    if (riffSize < static_cast<std::uint32_t>(ani::kFormTypeSize) ||
        riffSize > file.size() - static_cast<std::size_t>(ani::kChunkHeaderSize))
        return nullptr;
    Bytes riff = file.subspan(ani::kChunkHeaderSize, riffSize);
    if (le::u32(riff.data()) != ani::kAcon) return nullptr;

    AconChunks chunks;
    if (!collectAcon(riff.subspan(ani::kFormTypeSize), chunks)) return nullptr;
    if (!chunks.anih || chunks.anih->size() < static_cast<std::size_t>(ani::kAnihSize)) return nullptr;
    const unsigned char* h = chunks.anih->data();
    if (le::u32(h + ani::kAnihCbSize) != static_cast<std::uint32_t>(ani::kAnihSize)) return nullptr;
    std::uint32_t nFrames = le::u32(h + ani::kAnihFrames);
    std::uint32_t nSteps = le::u32(h + ani::kAnihSteps);
    std::uint32_t jifRate = le::u32(h + ani::kAnihJifRate);
    // Frames stored as raw bitmaps (no AF_ICON) are not read.
    if (!(le::u32(h + ani::kAnihFlags) & ani::kFlagIcon)) return nullptr;
    if (nFrames == 0 || nFrames > ani::kMaxFrames || nSteps == 0 || nSteps > ani::kMaxSteps) return nullptr;
    if (!chunks.haveFrames || chunks.icons.size() < nFrames) return nullptr;

    auto cursor = std::make_unique<Cursor>();
    // Without a sequence the steps are the frames in order.
    std::size_t stepCount = chunks.seq ? nSteps : nFrames;
    if (chunks.seq) {
        if (chunks.seq->size() < stepCount * 4) return nullptr;
        for (std::size_t i = 0; i < stepCount; ++i) {
            std::uint32_t frame = le::u32(chunks.seq->data() + i * 4);
            if (frame >= nFrames) return nullptr;
            cursor->steps.push_back(static_cast<int>(frame));
        }
    } else {
        for (std::size_t i = 0; i < stepCount; ++i) cursor->steps.push_back(static_cast<int>(i));
    }
    if (chunks.rate && chunks.rate->size() < stepCount * 4) return nullptr;
    for (std::size_t i = 0; i < stepCount; ++i) {
        std::uint32_t jiffies = chunks.rate ? le::u32(chunks.rate->data() + i * 4) : jifRate;
        cursor->rates.push_back(jiffies == 0 ? 1 : jiffies);  // a step lasts at least one jiffy
    }

    cursor->frames.resize(nFrames);
    for (std::uint32_t i = 0; i < nFrames; ++i)
        if (!decodeIconFile(chunks.icons[i], cursor->frames[i])) return nullptr;
    return cursor;
}

}  // namespace

Cursor* readCursor(const unsigned char* data, std::size_t size) {
    if (!data) return nullptr;
    return parse(Bytes(data, size)).release();
}

Cursor* loadCursorFile(std::string_view gamePath) {
    if (hasBackend() && backend().failureInjected("cursor")) return nullptr;
    long long size = fileSize(gamePath);
    if (size < 0 || size > kMaxFileSize) return nullptr;
    auto bytes = readFile(gamePath, static_cast<std::size_t>(kMaxFileSize));
    if (!bytes) return nullptr;
    return readCursor(bytes->data(), bytes->size());
}

void destroyCursor(Cursor* cursor) { delete cursor; }

}  // namespace plat
