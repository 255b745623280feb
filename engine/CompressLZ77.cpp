#include "CompressLZ77.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "plat/cpu.h"

// ---- bit operations -------------------------------------------------------------------------

int CCompress::UpperLog2(int n) {
    if (n < 1) return -1;
    if (n == 1) return 0;
    return 32 - std::countl_zero(static_cast<std::uint32_t>(n - 1));
}

int CCompress::LowerLog2(int n) {
    if (n < 1) return -1;
    return 31 - std::countl_zero(static_cast<std::uint32_t>(n));
}

void CCompress::MovePos(int& bytePos, int& bitPos, int n) {
    int total = bitPos + n;
    bytePos += total / 8;
    bitPos = total % 8;
}

int CCompress::GetBit(unsigned char byte, int i) { return (byte >> (7 - i)) & 1; }

std::uint32_t CCompress::ReverseBytes(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

void CCompress::CopyBitsInByte(const unsigned char* src, int srcBit, unsigned char* dst, int dstBit, int count) {
    for (int k = 0; k < count; ++k) {
        int s = srcBit + k;
        int d = dstBit + k;
        int bit = GetBit(src[s / 8], s % 8);
        unsigned char mask = static_cast<unsigned char>(0x80u >> (d % 8));
        if (bit)
            dst[d / 8] = static_cast<unsigned char>(dst[d / 8] | mask);
        else
            dst[d / 8] = static_cast<unsigned char>(dst[d / 8] & ~mask);
    }
}

// ---- codec ----------------------------------------------------------------------------------

// The encoder's tables are made on the first Compress: the package reader creates a codec per
// read and only decodes.
CCompressLZ77::CCompressLZ77() = default;

CCompressLZ77::~CCompressLZ77() = default;

namespace {

// MSB-first bit writer over the stream buffer. Whole bytes are stored as they fill up; the
// last, partly filled byte keeps its unused low bits as the buffer held them.
struct BitWriter {
    unsigned char* dst;
    int bytePos = 0;
    std::uint64_t pending = 0;  // the low `count` bits are not yet stored
    int count = 0;

    void Put(std::uint32_t value, int bits) {
        pending = (pending << bits) | (value & ((1u << bits) - 1u));
        count += bits;
        while (count >= 8) {
            count -= 8;
            dst[bytePos++] = static_cast<unsigned char>(pending >> count);
        }
    }
    void Finish() {
        if (count == 0) return;
        unsigned keep = (1u << (8 - count)) - 1u;
        unsigned top = static_cast<unsigned>(pending << (8 - count)) & 0xFFu;
        dst[bytePos] = static_cast<unsigned char>((dst[bytePos] & keep) | (top & ~keep));
    }
};

inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

void CCompressLZ77::IndexPair(int s) {
    const unsigned char* w = m_pWindow;
    unsigned key = (static_cast<unsigned>(w[s]) << 8) | w[s + 1];
    std::uint16_t head = m_pChainHeads[key];
    if (w[s] == w[s + 1] && head != 0 && m_pNodes[head].runEnd + 1 == s) {
        // The run goes on: its one node keeps the run's first pair as its position.
        m_pNodes[head].runEnd = static_cast<std::uint16_t>(s);
        return;
    }
    auto node = static_cast<std::uint16_t>(m_nNextNode++);
    m_pNodes[node] = SNode{static_cast<std::uint16_t>(s), static_cast<std::uint16_t>(s), head};
    m_pChainHeads[key] = node;
}

void CCompressLZ77::GrowWindow(int bytes) {
    for (int k = 0; k < bytes; ++k) {
        ++m_nWindowSize;
        if (m_nWindowSize > 1) IndexPair(m_nWindowSize - 2);
    }
}

int CCompressLZ77::FindMatch(int i, int len, int& position) const {
    if (i >= len - 1) return 0;
    const unsigned char* w = m_pWindow;
    unsigned key = (static_cast<unsigned>(w[i]) << 8) | w[i + 1];
    std::uint16_t node = m_pChainHeads[key];
    if (node == 0) return 0;

    // The whole chain is considered, newest node first; a node wins only with a strictly
    // longer match. A node can only win when its limit leaves room for a longer match and it
    // agrees with the current best one byte further, so those two tests come first; the search
    // ends early once no match can be longer.
    int best = 2;
    int bestPos = m_pNodes[node].position;
    const int maxLen = len - i;
    const unsigned char* cur = w + i;
    for (; node != 0; node = m_pNodes[node].next) {
        const int p = m_pNodes[node].position;
        int limit = i - p;  // the window ends at i: a match never overlaps what it produces
        if (limit > maxLen) limit = maxLen;
        if (limit <= best) continue;
        const unsigned char* cand = w + p;
        if (cand[best] != cur[best]) continue;
        int length = 2;
        while (length + 8 <= limit) {
            std::uint64_t diff = Load64(cur + length) ^ Load64(cand + length);
            if (diff != 0) {
                length += std::countr_zero(diff) / 8;
                goto measured;
            }
            length += 8;
        }
        while (length < limit && cur[length] == cand[length]) ++length;
    measured:
        if (length > best) {
            best = length;
            bestPos = p;
            if (best == maxLen) break;
        }
    }
    position = bestPos;
    return best;
}

int CCompressLZ77::Compress(const unsigned char* src, int len, unsigned char* dst) {
    if (len > kMaxBlock) return -1;
    m_nBytePos = 0;
    m_nBitPos = 0;
    if (len <= 0) return 0;
    if (!m_pChainHeads) {
        m_pChainHeads = std::make_unique_for_overwrite<std::uint16_t[]>(65536);
        m_pNodes = std::make_unique_for_overwrite<SNode[]>(65536);
    }
    std::memset(m_pChainHeads.get(), 0, 65536 * sizeof(std::uint16_t));
    m_pWindow = src;
    m_nWindowSize = 0;
    m_nNextNode = 1;

    BitWriter out{dst};
    int i = 0;
    while (i < len) {
        if (out.bytePos >= len) {
            m_nBytePos = out.bytePos;
            m_nBitPos = out.count;
            return 0;
        }
        int position = 0;
        int length = FindMatch(i, len, position);
        if (length >= 2) {
            // Match: 1, the length code of L (q ones, a zero, the q low bits of L - 1 - 2^q),
            // and the position in UpperLog2(window size) bits.
            unsigned v = static_cast<unsigned>(length - 1);
            int q = LowerLog2(static_cast<int>(v));
            out.Put(1, 1);
            out.Put(((1u << q) - 1u) << 1, q + 1);
            if (q > 0) out.Put(v - (1u << q), q);
            int width = UpperLog2(m_nWindowSize);
            if (width > 0) out.Put(static_cast<std::uint32_t>(position), width);
            GrowWindow(length);
            i += length;
        } else {
            out.Put(src[i], 9);  // 0 and the byte
            GrowWindow(1);
            i += 1;
        }
    }
    out.Finish();
    m_nBytePos = out.bytePos;
    m_nBitPos = out.count;
    int size = out.bytePos + (out.count != 0 ? 1 : 0);
    return size < len ? size : 0;
}

namespace {

// Copies 16 bytes through a register: the load is done before the store, so the two ranges
// may overlap.
inline void Copy16(unsigned char* to, const unsigned char* from) {
    unsigned char v[16];
    std::memcpy(v, from, 16);
    std::memcpy(to, v, 16);
}

// The match flags of six literals in a row at the top of a 64-bit window: bits 63, 54, ... 18.
constexpr std::uint64_t kLiteralFlags = 0x8040201008040000ull;
// The bytes of those six literals.
constexpr std::uint64_t kLiteralBytes = 0x7FBFDFEFF7FBFC00ull;
// The number of literals before a match flag at bit 63 - k of the window, by k.
constexpr auto kLiterals = [] {
    std::array<unsigned char, 64> t{};
    for (int k = 0; k < 64; ++k) t[static_cast<std::size_t>(k)] = static_cast<unsigned char>(k / 9);
    return t;
}();
// 2^q + 1 by the q + 1 ones that begin a match: a match's length less the q bits after the
// ones. Up to 31 ones fit in a buffer of 63 bits.
constexpr auto kLengthBase = [] {
    std::array<std::uint32_t, 32> t{};
    for (int ones = 1; ones < 32; ++ones) t[static_cast<std::size_t>(ones)] = (1u << (ones - 1)) + 1;
    return t;
}();

// The bytes of up to six literals at the top of the window, the first in the lowest byte (the
// two highest bytes are zero).
template <bool kPext>
[[gnu::always_inline]] inline std::uint64_t LiteralBytes(std::uint64_t window) {
    if constexpr (kPext) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        std::uint64_t packed;
        asm("pextq %2, %1, %0" : "=r"(packed) : "r"(window), "r"(kLiteralBytes));
        return __builtin_bswap64(packed << 16);
#endif
    }
    // Six groups of 9 bits (a flag and a byte), the last at the bottom; the byte of group k
    // from the bottom moves k bits down, in steps of 1, 2 and 4 bits.
    std::uint64_t v = window >> 10;
    v = (v & 0x00000FF003FC00FFull) | ((v >> 1) & 0x000FF003FC00FF00ull);
    v = (v & 0xFFFFull) | ((v >> 2) & 0xFFFF0000ull) | ((v >> 4) & 0xFFFF00000000ull);
    return __builtin_bswap64(v << 16);
}

// The fast loop of the decoder: runs while 8 stream bytes can be read for the next refill and
// 24 bytes of room are left in the block, so that neither needs a test per token. The stream
// bits wait MSB-aligned in a 64-bit buffer, refilled at each step to 56 or more bits from the
// next 8 bytes; since the place of those bytes is known a step ahead, the load is out of the way
// of the count of bits. Each step takes the literals at the buffer's top (up to six, stored with
// one 8-byte store whatever their number) and the match after them when the buffer holds it
// whole, so that a literal and a match cost no branch between them. It stops at the first
// token that is not valid, which the careful loop then refuses, and returns the stream position
// in bits. The caller makes sure that srcLen >= 8 and len > 24.
template <bool kPext>
[[gnu::always_inline]] inline void FastLoop(unsigned char* dst, int len, const unsigned char* src, int srcLen,
                                            std::uint64_t& bitOut, int& nOut) {
    unsigned char* out = dst;  // the next byte to produce
    unsigned char* const roomEnd = dst + (len - 24);
    unsigned char* const blockEnd = dst + len;
    const unsigned char* next = src;  // the bytes of the next refill
    const unsigned char* const lastRefill = src + (srcLen - 8);
    std::uint64_t buffer = 0;  // the stream bits from the position on, then zeros
    unsigned count = 0;        // of which the buffer counts this many as held
    // UpperLog2(n), the width of a match position, kept up to date as n passes powers of
    // two rather than computed for each match: the next token's place in the stream then
    // does not wait for this one's length.
    unsigned width = 0;
    unsigned char* widthEnd = dst + 1;

    while (out <= roomEnd && next <= lastRefill) {
        // The refill: the bits below those held are the next bytes' (the bytes already held
        // in part give the same bits again), and the buffer then holds 56 to 63 bits.
        buffer |= __builtin_bswap64(Load64(next)) >> count;
        next += (63 - count) >> 3;
        count |= 56;

        // Up to six literals at 9 bits each, then the first match flag: 9 x literals, or 64
        // after six literals.
        const auto matchAt = static_cast<unsigned>(std::countl_zero(buffer & kLiteralFlags));
        std::uint64_t bytes = LiteralBytes<kPext>(buffer);
        std::memcpy(out, &bytes, 8);
        if (matchAt == 64) {
            out += 6;
            buffer <<= 54;
            count -= 54;
            continue;
        }
        out += kLiterals[matchAt];

        // 1, q ones and a zero, q bits r: L = 2^q + r + 1; then the position in as many bits
        // as UpperLog2(n). Counted on the inverted buffer, the ones run on into the zeros that
        // fill it from below, so a match that the buffer does not hold whole ends past it.
        const auto ones = static_cast<unsigned>(std::countl_zero(~buffer << matchAt));  // 1 + q
        if (out > widthEnd) [[unlikely]] {
            width = static_cast<unsigned>(std::bit_width(static_cast<std::uint32_t>(out - dst - 1)));
            // Past the block's end n never gets in this loop.
            widthEnd = dst + std::min(std::size_t{1} << width, static_cast<std::size_t>(len));
        }
        // The bits before the length code's ones are summed while they are counted.
        unsigned before = matchAt + width;
        asm("" : "+r"(before));
        const unsigned used = before + 2 * ones;
        if (used > count) [[unlikely]] {
            // A match that the buffer does not hold whole: the next step starts at it. With no
            // literals before it, it is not valid (16 or more ones, since 56 bits hold any
            // valid match), and the careful loop refuses it.
            buffer <<= matchAt;
            count -= matchAt;
            if (matchAt == 0) break;
            continue;
        }
        // The token turned to the bottom: ... 1, 0, r (q bits), the position (width bits).
        const std::uint64_t token = std::rotl(buffer, static_cast<int>(used));
        const std::size_t p = token & ((std::uint64_t{1} << width) - 1);
        const std::size_t length = ((token >> width) & ((std::uint64_t{1} << ones) - 1)) + kLengthBase[ones];
        const auto produced = static_cast<std::size_t>(out - dst);

        if (length <= 16 && p + length <= produced) [[likely]] {
            // One chunk, which may run past the match into room that later tokens overwrite
            // (24 bytes of room were left before the literals); the bytes it takes for the
            // places the match covers were all produced before.
            Copy16(out, dst + p);
        } else {
            // A position at or past n (so also any match before the first byte), a copy past
            // the block's end (so also a length code of 16 or more ones, which fits in the
            // buffer only with fewer than 32).
            if ((p >= produced) | (length > static_cast<std::size_t>(blockEnd - out))) [[unlikely]] {
                buffer <<= matchAt;
                count -= matchAt;
                break;
            }
            const unsigned char* from = dst + p;
            if (length <= produced - p) {
                // No overlap, as in every stream the encoder makes: whole chunks again.
                if (length + 32 <= static_cast<std::size_t>(blockEnd - out)) {
                    unsigned char* to = out;
                    unsigned char* end = out + length;
                    do {
                        Copy16(to, from);
                        Copy16(to + 16, from + 16);
                        to += 32;
                        from += 32;
                    } while (to < end);
                } else {
                    std::memcpy(out, from, length);
                }
            } else {
                // The source reaches into the bytes being produced: byte by byte, so that
                // they repeat.
                for (std::size_t k = 0; k < length; ++k) out[k] = from[k];
            }
        }
        buffer <<= used;
        count -= used;
        out += length;
    }
    // The buffer's top is the stream position.
    bitOut = static_cast<std::uint64_t>(next - src) * 8 - count;
    nOut = static_cast<int>(out - dst);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same loop where the processor counts leading zeros in one step (LZCNT), shifts by a
// register without flags (BMI2) and loads and stores big-endian words (MOVBE): the length code
// and the next step's place come sooner. PEXT gathers the literals where it is fast.
__attribute__((target("lzcnt,bmi,bmi2,movbe"))) void FastLoopPext(unsigned char* dst, int len, const unsigned char* src,
                                                                   int srcLen, std::uint64_t& bit, int& n) {
    FastLoop<true>(dst, len, src, srcLen, bit, n);
}
__attribute__((target("lzcnt,bmi,bmi2,movbe"))) void FastLoopBmi2(unsigned char* dst, int len, const unsigned char* src,
                                                                   int srcLen, std::uint64_t& bit, int& n) {
    FastLoop<false>(dst, len, src, srcLen, bit, n);
}

enum class ELoop { Generic, Bmi2, Pext };

// The loop this processor runs, as VORN_CPU leaves its paths.
ELoop PickLoop() {
    static const ELoop loop = plat::cpu().pext ? ELoop::Pext : plat::cpu().bmi2 ? ELoop::Bmi2 : ELoop::Generic;
    return loop;
}
#endif

void FastLoopGeneric(unsigned char* dst, int len, const unsigned char* src, int srcLen, std::uint64_t& bit, int& n) {
    FastLoop<false>(dst, len, src, srcLen, bit, n);
}

}  // namespace

bool CCompressLZ77::Decompress(unsigned char* dst, int len, const unsigned char* src, int srcLen) {
    m_nBytePos = 0;
    m_nBitPos = 0;
    m_pWindow = dst;
    if (len > kMaxBlock) return false;
    if (len < 1) return true;
    if (!dst) return false;
    if (!src || srcLen < 0) srcLen = 0;

    std::uint64_t bit = 0;  // stream position in bits
    int n = 0;              // bytes produced

    if (srcLen >= 8 && len > 24) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        switch (PickLoop()) {
            case ELoop::Pext: FastLoopPext(dst, len, src, srcLen, bit, n); break;
            case ELoop::Bmi2: FastLoopBmi2(dst, len, src, srcLen, bit, n); break;
            case ELoop::Generic: FastLoopGeneric(dst, len, src, srcLen, bit, n); break;
        }
#else
        FastLoopGeneric(dst, len, src, srcLen, bit, n);
#endif
    }

    const std::uint64_t endBit = static_cast<std::uint64_t>(srcLen) * 8;
    while (n < len) {
        // The next 57 or more stream bits, MSB-aligned; past the stream's end they read as zero,
        // and a token that used any of them is refused below. No token is longer than 48 bits.
        std::uint64_t window;
        std::uint64_t at = bit >> 3;
        if (at + 8 <= static_cast<std::uint64_t>(srcLen)) {
            window = __builtin_bswap64(Load64(src + at));
        } else {
            window = 0;
            for (int k = 0; k < 8; ++k) {
                window <<= 8;
                if (at + static_cast<std::uint64_t>(k) < static_cast<std::uint64_t>(srcLen)) window |= src[at + k];
            }
        }
        window <<= (bit & 7);

        if ((window >> 63) == 0) {
            bit += 9;
            if (bit > endBit) break;
            dst[n++] = static_cast<unsigned char>(window >> 55);
            continue;
        }
        int q = std::countl_one(window << 1);
        if (q > 15) break;  // a length above any block
        int used = 2 + q;
        std::uint32_t r = q ? static_cast<std::uint32_t>((window << used) >> (64 - q)) : 0;
        used += q;
        int length = (1 << q) + static_cast<int>(r) + 1;
        if (n == 0) break;  // a match before any byte
        int width = UpperLog2(n);
        std::uint32_t p = width ? static_cast<std::uint32_t>((window << used) >> (64 - width)) : 0;
        bit += static_cast<std::uint64_t>(used + width);
        if (bit > endBit || p >= static_cast<std::uint32_t>(n) || length > len - n) break;

        // Exactly the match's bytes near the block's end; byte by byte where the source
        // reaches into the bytes being produced, so that they repeat.
        unsigned char* to = dst + n;
        const unsigned char* from = dst + p;
        if (length <= n - static_cast<int>(p))
            std::memcpy(to, from, static_cast<std::size_t>(length));
        else
            for (int k = 0; k < length; ++k) to[k] = from[k];
        n += length;
    }
    m_nBytePos = static_cast<int>(std::min<std::uint64_t>(bit >> 3, 0x7FFFFFFF));
    m_nBitPos = static_cast<int>(bit & 7);
    return n == len;
}
