// The LZ77 codec of the game packages: one block of at most 65536 bytes becomes an MSB-first
// bit stream of literals (0 + 8 bits) and matches (1 + length code + position) and back. The
// package reader uses the decoder; the package writer in tools/ uses the encoder, whose match
// choice is fixed so that the same block always gives the same stream.
#pragma once

#include <cstdint>
#include <memory>

// Base of the block codecs, with the bit operations they share.
class CCompress {
public:
    virtual ~CCompress() = default;

    // Encodes len bytes of src into dst (which must hold len + 6 bytes). Returns -1 when len is
    // above the codec's block limit, 0 when the block is empty or the stream would not be
    // shorter than the block, else the stream length in bytes.
    virtual int Compress(const unsigned char* src, int len, unsigned char* dst) = 0;
    // Decodes a block of exactly len bytes into dst from a stream of srcLen bytes. False for a
    // block length above the limit (nothing written) and for a stream that is not valid for
    // that length; nothing outside dst[0, len) and src[0, srcLen) is touched either way.
    virtual bool Decompress(unsigned char* dst, int len, const unsigned char* src, int srcLen) = 0;

    // Smallest k with 2^k >= n (0 for n = 1, -1 for n < 1).
    static int UpperLog2(int n);
    // Largest k with 2^k <= n (-1 for n < 1).
    static int LowerLog2(int n);
    // Advances a cursor (byte position, bit position 0..7) by n bits.
    static void MovePos(int& bytePos, int& bitPos, int n);
    // Bit i of a byte, counted from the most significant bit (i = 0 is the 0x80 bit).
    static int GetBit(unsigned char byte, int i);
    // The value with its four bytes in the opposite order (little- to big-endian).
    static std::uint32_t ReverseBytes(std::uint32_t value);
    // Copies count bits (1..8) that start at bit srcBit of *src (MSB-first, may run into
    // src[1]) to bit dstBit of *dst onward (may run into dst[1]), leaving every other bit of
    // the target bytes as it was.
    static void CopyBitsInByte(const unsigned char* src, int srcBit, unsigned char* dst, int dstBit, int count);
};

class CCompressLZ77 : public CCompress {
public:
    static constexpr int kMaxBlock = 65536;

    CCompressLZ77();
    ~CCompressLZ77() override;

    CCompressLZ77(const CCompressLZ77&) = delete;
    CCompressLZ77& operator=(const CCompressLZ77&) = delete;

    int Compress(const unsigned char* src, int len, unsigned char* dst) override;
    bool Decompress(unsigned char* dst, int len, const unsigned char* src, int srcLen) override;

private:
    // One chain node: a position where a byte pair starts, the end of the run it stands for
    // (pairs of equal bytes in a row share one node) and the next, older node of its chain.
    struct SNode {
        std::uint16_t position;
        std::uint16_t runEnd;
        std::uint16_t next;
    };

    void GrowWindow(int bytes);
    void IndexPair(int s);
    // The longest match for the bytes at i (length 0 when there is none); among equally long
    // matches the newest node's.
    int FindMatch(int i, int len, int& position) const;

    const unsigned char* m_pWindow = nullptr;
    int m_nWindowSize = 0;
    std::unique_ptr<std::uint16_t[]> m_pChainHeads;  // 65536 heads, 0 = empty chain
    std::unique_ptr<SNode[]> m_pNodes;                // 65536 nodes, node 0 unused
    int m_nNextNode = 1;
    int m_nBytePos = 0;
    int m_nBitPos = 0;
};
