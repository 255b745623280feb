// The layout of the game's WAV files (sound effects and music): the canonical 44-byte RIFF
// header with its 16-byte PCM format record, as the effect loader reads it and the WAV writer
// in tools/ writes it. Shared by both so that the two cannot drift apart.
#pragma once

#include <cstdint>

#include "plat/bytes.h"

namespace plat::wav {

// Canonical header, 44 bytes, then the sample bytes.
inline constexpr int kRiffTag = 0;      // "RIFF"
inline constexpr int kRiffSize = 4;     // u32: file length - 8
inline constexpr int kWaveTag = 8;      // "WAVE"
inline constexpr int kFmtTag = 12;      // "fmt "
inline constexpr int kFmtSize = 16;     // u32: 16 for PCM
inline constexpr int kFormat = 20;      // the format record below
inline constexpr int kDataTag = 36;     // "data"
inline constexpr int kDataSize = 40;    // u32: sample bytes
inline constexpr int kHeaderSize = 44;  // first sample byte

// Format record ("WAVEFORMAT" + bits), 16 bytes, at kFormat.
inline constexpr int kFormatRecordSize = 16;
inline constexpr int kFormatTag = 0;       // u16: 1 = PCM
inline constexpr int kChannels = 2;        // u16
inline constexpr int kSamplesPerSec = 4;   // u32
inline constexpr int kAvgBytesPerSec = 8;  // u32
inline constexpr int kBlockAlign = 12;     // u16: bytes per frame
inline constexpr int kBitsPerSample = 14;  // u16: 8 (unsigned) or 16 (signed)

inline constexpr std::uint16_t kPcm = 1;

// The effect loader fills its buffer (RIFF size bytes) only up to 800 bytes before its end,
// so the last 800 - 36 = 764 sample bytes of a canonical file are never heard. Writers pad
// every file with that much silence after the real samples.
inline constexpr std::uint32_t kLoaderUnfilledBytes = 800;
inline constexpr std::uint32_t kUnheardTailBytes = kLoaderUnfilledBytes - (kHeaderSize - 8);

struct Format {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    friend bool operator==(const Format&, const Format&) = default;
};

inline Format readFormat(const unsigned char* record) {
    Format f;
    f.formatTag = le::u16(record + kFormatTag);
    f.channels = le::u16(record + kChannels);
    f.samplesPerSec = le::u32(record + kSamplesPerSec);
    f.avgBytesPerSec = le::u32(record + kAvgBytesPerSec);
    f.blockAlign = le::u16(record + kBlockAlign);
    f.bitsPerSample = le::u16(record + kBitsPerSample);
    return f;
}

inline void writeFormat(const Format& f, unsigned char* record) {
    le::put16(record + kFormatTag, f.formatTag);
    le::put16(record + kChannels, f.channels);
    le::put32(record + kSamplesPerSec, f.samplesPerSec);
    le::put32(record + kAvgBytesPerSec, f.avgBytesPerSec);
    le::put16(record + kBlockAlign, f.blockAlign);
    le::put16(record + kBitsPerSample, f.bitsPerSample);
}

// A PCM format with the derived fields filled in.
inline Format pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    Format f;
    f.formatTag = kPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = bits;
    return f;
}

}  // namespace plat::wav
