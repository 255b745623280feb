/*
 * Builds a whole WAV file in memory. A zeroed header of the platform's fixed size gets the RIFF,
 * WAVE, fmt and data tags, the sizes and the format record. The sample bytes and a silent tail
 * follow.
 */
#include "WavWriter.h"

#include "plat/bytes.h"

namespace tools {

std::string writeWav(const plat::wav::Format& format, std::string_view sampleBytes) {
    namespace wav = plat::wav;
    // Silence is the midpoint of the sample range: 0x80 for unsigned 8-bit, 0 for signed 16-bit.
    std::string tail(wav::kUnheardTailBytes, format.bitsPerSample == 8 ? '\x80' : '\0');
    auto dataSize = static_cast<std::uint32_t>(sampleBytes.size() + tail.size());

    std::string out(wav::kHeaderSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    out.replace(wav::kRiffTag, 4, "RIFF");
    // The RIFF size leaves out its own tag and size field, the first 8 bytes.
    plat::le::put32(p + wav::kRiffSize, dataSize + wav::kHeaderSize - 8);
    out.replace(wav::kWaveTag, 4, "WAVE");
    out.replace(wav::kFmtTag, 4, "fmt ");
    plat::le::put32(p + wav::kFmtSize, wav::kFormatRecordSize);
    wav::writeFormat(format, p + wav::kFormat);
    out.replace(wav::kDataTag, 4, "data");
    plat::le::put32(p + wav::kDataSize, dataSize);
    out.append(sampleBytes);
    out.append(tail);
    return out;
}

}  // namespace tools
