// The layout of a game package file, shared by the package reader (CQPK_File) and the package
// writer in tools/, so that the two cannot drift apart. All integers are little-endian and
// nothing is padded.
//
//   header      "QPK1", u32 data base, u32 root record count
//   directory   records in breadth-first order: the root's records, then for each directory
//               record in the order met, its children (as many as its child count)
//   entry data  at data base + data offset: raw bytes, or blocks of u16 packed length L and
//               L bytes of LZ77 stream, each unpacking to kBlockSize bytes but the last
#pragma once

#include <cstdint>

#include "plat/bytes.h"

namespace qpk {

inline constexpr unsigned char kMagic[4] = {'Q', 'P', 'K', '1'};
inline constexpr int kHeaderSize = 12;
inline constexpr int kHeaderMagic = 0;      // 4 bytes
inline constexpr int kHeaderDataBase = 4;   // u32
inline constexpr int kHeaderRootCount = 8;  // u32

inline constexpr int kRecordSize = 24;  // followed by the name and one terminator byte
inline constexpr int kRecordSize0 = 0;        // u32: stored size; directory: child count
inline constexpr int kRecordUnpacked = 4;     // u32: unpacked size
inline constexpr int kRecordOffset = 8;       // u32: data offset from the data base
inline constexpr int kRecordType = 12;        // u8: kTypeDirectory or a file
inline constexpr int kRecordCompressed = 13;  // u8: 0 raw, else LZ77 blocks
inline constexpr int kRecordReserved = 14;    // 2 bytes
inline constexpr int kRecordNameLength = 16;  // u32: name bytes without the terminator
inline constexpr int kRecordReserved2 = 20;   // u32

inline constexpr std::uint8_t kTypeFile = 0;
inline constexpr std::uint8_t kTypeDirectory = 1;

// Unpacked bytes per compressed block (the last block holds the rest, 1 to kBlockSize).
inline constexpr int kBlockSize = 49152;
inline constexpr int kBlockHeaderSize = 2;  // u16 packed length

}  // namespace qpk

// One directory record as stored.
struct SQPKRecord {
    std::uint32_t dwSize = 0;        // file: stored size; directory: number of child records
    std::uint32_t dwUnpacked = 0;    // file: unpacked size
    std::uint32_t dwOffset = 0;      // file: data offset from the data base
    std::uint8_t byType = 0;         // qpk::kTypeDirectory, anything else is a file
    std::uint8_t byCompressed = 0;   // 0 raw, else LZ77 blocks
    std::uint16_t wReserved = 0;
    std::uint32_t dwNameLength = 0;  // name bytes without the terminator
    std::uint32_t dwReserved = 0;

    bool IsDirectory() const { return byType == qpk::kTypeDirectory; }

    static SQPKRecord Parse(const unsigned char* p) {
        SQPKRecord r;
        r.dwSize = plat::le::u32(p + qpk::kRecordSize0);
        r.dwUnpacked = plat::le::u32(p + qpk::kRecordUnpacked);
        r.dwOffset = plat::le::u32(p + qpk::kRecordOffset);
        r.byType = p[qpk::kRecordType];
        r.byCompressed = p[qpk::kRecordCompressed];
        r.wReserved = plat::le::u16(p + qpk::kRecordReserved);
        r.dwNameLength = plat::le::u32(p + qpk::kRecordNameLength);
        r.dwReserved = plat::le::u32(p + qpk::kRecordReserved2);
        return r;
    }

    void Store(unsigned char* p) const {
        plat::le::put32(p + qpk::kRecordSize0, dwSize);
        plat::le::put32(p + qpk::kRecordUnpacked, dwUnpacked);
        plat::le::put32(p + qpk::kRecordOffset, dwOffset);
        p[qpk::kRecordType] = byType;
        p[qpk::kRecordCompressed] = byCompressed;
        plat::le::put16(p + qpk::kRecordReserved, wReserved);
        plat::le::put32(p + qpk::kRecordNameLength, dwNameLength);
        plat::le::put32(p + qpk::kRecordReserved2, dwReserved);
    }
};
