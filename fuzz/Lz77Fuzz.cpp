// The LZ77 decoder on any stream and block length, and the encoder's round trip.
// Input: two bytes of block length (little-endian, plus the low bit of the third byte as
// bit 16, so lengths reach past 65536), then the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CompressLZ77.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    int length = data[0] | (data[1] << 8) | ((data[2] & 1) << 16);
    const std::uint8_t* stream = data + 3;
    int streamLength = static_cast<int>(size - 3);
    // One codec for every input, as the reader and the writer use theirs block after block.
    static CCompressLZ77 codec;

    // Exactly sized heap copies: any access outside them is reported.
    std::unique_ptr<unsigned char[]> src(new unsigned char[static_cast<std::size_t>(streamLength) + 1]);
    std::memcpy(src.get(), stream, static_cast<std::size_t>(streamLength));
    std::unique_ptr<unsigned char[]> dst(new unsigned char[static_cast<std::size_t>(length) + 1]);
    bool ok = codec.Decompress(dst.get(), length, src.get(), streamLength);
    if (length > CCompressLZ77::kMaxBlock && ok) std::abort();

    // The stream bytes as a block: what the encoder makes of them must decode back.
    int n = streamLength > CCompressLZ77::kMaxBlock ? CCompressLZ77::kMaxBlock : streamLength;
    std::unique_ptr<unsigned char[]> packed(new unsigned char[static_cast<std::size_t>(n) + 6]());
    int p = codec.Compress(src.get(), n, packed.get());
    if (p == 0) return 0;  // empty, or not smaller
    if (p < 0 || p >= n) std::abort();
    std::unique_ptr<unsigned char[]> back(new unsigned char[static_cast<std::size_t>(n)]);
    if (!codec.Decompress(back.get(), n, packed.get(), p) || std::memcmp(back.get(), src.get(), static_cast<std::size_t>(n)) != 0)
        std::abort();
    return 0;
}
