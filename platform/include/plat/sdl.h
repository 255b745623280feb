// The SDL2 backend of the real programs. install() must run before any other platform call.
#pragma once

#include <cstdint>
#include <vector>

#include "plat/WavFormat.h"

namespace plat::sdl {
void install();

// The most a voice of the real device may take once converted to the device's format.
inline constexpr std::uint64_t kMaxVoiceBytes = 64ull << 20;

// The real device's conversion of an effect's samples to the format it opens with (48 kHz,
// 16-bit stereo), as it makes it when a voice is loaded; for the effect loader's fuzz target,
// which reaches it so without a device. Starts SDL on first use: call it first before any
// other thread runs. False when SDL cannot convert the format, or, before converting, when the
// result would take more than kMaxVoiceBytes.
bool convertEffect(const wav::Format& format, const unsigned char* bytes, std::uint32_t size,
                   std::vector<unsigned char>& out);
}  // namespace plat::sdl
