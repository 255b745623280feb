// Writes canonical 44-byte-header PCM WAV files, padded at the end with the silence that the
// game's effect loader leaves unfilled, so that every sample written is heard.
#pragma once

#include <string>
#include <string_view>

#include "plat/WavFormat.h"

namespace tools {

// The whole file: header, the sample bytes, then plat::wav::kUnheardTailBytes of silence
// (0x80 for 8-bit samples, 0 for 16-bit) inside the data chunk.
std::string writeWav(const plat::wav::Format& format, std::string_view sampleBytes);

}  // namespace tools
