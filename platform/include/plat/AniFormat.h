// The layout of animated cursor files (data\cursor.ani): RIFF chunks of the "ACON" form, the
// 36-byte "anih" header, and the ICO/CUR files that hold each frame. Shared by the cursor
// reader in the platform layer and the cursor writer in tools/, so that the two cannot drift.
#pragma once

#include <cstdint>

namespace plat::ani {

// A chunk id as the four bytes stored in the file, read as a little-endian u32.
constexpr std::uint32_t fourcc(const char (&id)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24);
}

// Chunks: u32 id, u32 size, then size bytes of data padded to an even length. "RIFF" and
// "LIST" chunks begin their data with a u32 form type followed by chunks of their own.
inline constexpr int kChunkHeaderSize = 8;
inline constexpr int kChunkId = 0;    // u32
inline constexpr int kChunkSize = 4;  // u32
inline constexpr int kFormTypeSize = 4;

inline constexpr std::uint32_t kRiff = fourcc("RIFF");
inline constexpr std::uint32_t kList = fourcc("LIST");
inline constexpr std::uint32_t kAcon = fourcc("ACON");  // form of the file
inline constexpr std::uint32_t kInfo = fourcc("INFO");  // optional list of texts, skipped
inline constexpr std::uint32_t kFram = fourcc("fram");  // list of the frames
inline constexpr std::uint32_t kAnih = fourcc("anih");
inline constexpr std::uint32_t kRate = fourcc("rate");  // nSteps x u32, jiffies per step
inline constexpr std::uint32_t kSeq = fourcc("seq ");   // nSteps x u32, frame per step
inline constexpr std::uint32_t kIcon = fourcc("icon");  // one frame: a whole ICO/CUR file

// "anih" data, 36 bytes of u32 fields.
inline constexpr int kAnihSize = 36;
inline constexpr int kAnihCbSize = 0;     // 36
inline constexpr int kAnihFrames = 4;     // nFrames
inline constexpr int kAnihSteps = 8;      // nSteps
inline constexpr int kAnihCx = 12;        // 0 with AF_ICON
inline constexpr int kAnihCy = 16;        // 0 with AF_ICON
inline constexpr int kAnihBitCount = 20;  // 0 with AF_ICON
inline constexpr int kAnihPlanes = 24;    // 0 with AF_ICON
inline constexpr int kAnihJifRate = 28;   // default jiffies (1/60 s) per step
inline constexpr int kAnihFlags = 32;
inline constexpr std::uint32_t kFlagIcon = 1;      // AF_ICON: frames are ICO/CUR files
inline constexpr std::uint32_t kFlagSequence = 2;  // AF_SEQUENCE: a "seq " chunk orders the steps

// What the reader accepts.
inline constexpr std::uint32_t kMaxFrames = 256;
inline constexpr std::uint32_t kMaxSteps = 256;
inline constexpr int kMaxSide = 256;  // pixels, width and height

// ICO/CUR file: a 6-byte directory header, then 16-byte entries, then the images.
inline constexpr int kDirHeaderSize = 6;
inline constexpr int kDirReserved = 0;  // u16, 0
inline constexpr int kDirType = 2;      // u16
inline constexpr int kDirCount = 4;     // u16
inline constexpr std::uint16_t kTypeIcon = 1;
inline constexpr std::uint16_t kTypeCursor = 2;

inline constexpr int kEntrySize = 16;
inline constexpr int kEntryWidth = 0;    // u8, 0 = 256
inline constexpr int kEntryHeight = 1;   // u8, 0 = 256
inline constexpr int kEntryColours = 2;  // u8, 0 for more than 8 bpp
inline constexpr int kEntryReserved = 3; // u8
inline constexpr int kEntryHotX = 4;     // u16: planes in an icon, hotspot x in a cursor
inline constexpr int kEntryHotY = 6;     // u16: bit count in an icon, hotspot y in a cursor
inline constexpr int kEntryBytes = 8;    // u32: size of the image
inline constexpr int kEntryOffset = 12;  // u32: offset of the image from the file start

// An image is either a BMP info header (plat/BmpFormat.h) with biHeight = 2 x the height, a
// colour table for <= 8 bpp, the XOR rows and the 1-bpp AND mask rows, both bottom-up and
// padded to 4 bytes; or a PNG stream, which starts with these bytes.
inline constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace plat::ani
