// The role animation file (.pmg) under data\: a 2532-byte header, then the animation records,
// then the frame records, integers signed 32-bit little-endian. CRole reads it and the writer
// in tools/pmg makes it, both through the field tables below, so the two cannot disagree about
// a layout. The fields the game does not read are padding here (written as zeros).
//
// Frames of one animation lie direction after direction (8 directions, 1 up, clockwise), each
// with frames-per-direction steps: the frame of direction d (1..8) and step s (0-based) is
// first frame + (d - 1) x frames per direction + s.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "RecordLayout.h"

struct SPmgHeader {
    std::int32_t m_nMagic;           // kMagic
    std::int32_t m_nFrameCount;      // F, the frame records that follow the animations
    std::int32_t m_nAnimationCount;  // A, the animation records that follow the header

    static constexpr std::size_t kFileSize = 2532;
    static constexpr std::int32_t kMagic = 8077;
};

struct SPmgAnimation {
    static constexpr std::size_t kNameWidth = 52;

    char m_szName[kNameWidth];         // "stand", "walk", "run", "fight", "die": the state names
    std::int32_t m_nFramesPerDirection;
    std::int32_t m_nFirstFrame;        // index of the animation's first frame in the frame table

    static constexpr std::size_t kFileSize = 3188;
};

struct SPmgFrame {
    static constexpr std::size_t kNameWidth = 32;

    std::int32_t m_nWidth;
    std::int32_t m_nHeight;
    char m_szBitmap[kNameWidth];  // picture in the role graphics package, "<folder>\<name>.bmp"

    static constexpr std::size_t kFileSize = 44;
};

namespace records {

inline constexpr std::array<Field, 5> kPmgHeaderFields = {{
    integer("magic", 0, offsetof(SPmgHeader, m_nMagic)),
    pad(4, 20),
    integer("frames", 24, offsetof(SPmgHeader, m_nFrameCount)),
    integer("animations", 28, offsetof(SPmgHeader, m_nAnimationCount)),
    pad(32, 2500),
}};
static_assert(tiles(kPmgHeaderFields, SPmgHeader::kFileSize));

inline constexpr std::array<Field, 5> kPmgAnimationFields = {{
    pad(0, 4),
    text("name", 4, SPmgAnimation::kNameWidth, offsetof(SPmgAnimation, m_szName)),
    integer("framesperdirection", 56, offsetof(SPmgAnimation, m_nFramesPerDirection)),
    pad(60, 3124),
    integer("firstframe", 3184, offsetof(SPmgAnimation, m_nFirstFrame)),
}};
static_assert(tiles(kPmgAnimationFields, SPmgAnimation::kFileSize));

inline constexpr std::array<Field, 4> kPmgFrameFields = {{
    pad(0, 4),
    integer("width", 4, offsetof(SPmgFrame, m_nWidth)),
    integer("height", 8, offsetof(SPmgFrame, m_nHeight)),
    text("bitmap", 12, SPmgFrame::kNameWidth, offsetof(SPmgFrame, m_szBitmap)),
}};
static_assert(tiles(kPmgFrameFields, SPmgFrame::kFileSize));

template <>
struct Layout<SPmgHeader> {
    static constexpr const auto& fields = kPmgHeaderFields;
};
template <>
struct Layout<SPmgAnimation> {
    static constexpr const auto& fields = kPmgAnimationFields;
};
template <>
struct Layout<SPmgFrame> {
    static constexpr const auto& fields = kPmgFrameFields;
};

}  // namespace records
