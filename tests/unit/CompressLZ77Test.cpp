// The LZ77 codec: its bit operations, the exact streams of small blocks, the match choice
// (against a plain model of the chain search), round trips of every block size, streams the
// encoder never makes decoded as a plain model of the rules decodes them, and corrupt streams
// refused without touching memory outside the buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CompressLZ77.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Packs a text of '0' and '1' (other characters ignored) MSB-first, the rest of the last byte 0.
Bytes Bits(const std::string& text) {
    Bytes out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() = static_cast<unsigned char>(out.back() | (0x80 >> (n % 8)));
        ++n;
    }
    return out;
}

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Compresses into a zeroed buffer and returns the stream (empty when Compress gave 0).
Bytes Pack(CCompressLZ77& codec, const Bytes& src) {
    Bytes dst(src.size() + 6, 0);
    int n = codec.Compress(src.data(), static_cast<int>(src.size()), dst.data());
    if (n <= 0) return {};
    dst.resize(static_cast<std::size_t>(n));
    return dst;
}

// ---- a plain model of the encoder, written from the rules without any shortcut ---------------

Bytes ModelCompress(const Bytes& src) {
    struct Node {
        int position, runEnd, next;
    };
    std::vector<int> heads(65536, 0);
    std::vector<Node> nodes(1);
    std::string bits;
    auto put = [&](unsigned v, int width) {
        for (int k = width - 1; k >= 0; --k) bits += ((v >> k) & 1) ? '1' : '0';
    };
    int len = static_cast<int>(src.size());
    int window = 0;
    auto grow = [&](int count) {
        for (int k = 0; k < count; ++k) {
            ++window;
            if (window < 2) continue;
            int s = window - 2;
            int key = src[s] * 256 + src[s + 1];
            if (src[s] == src[s + 1] && heads[key] && nodes[heads[key]].runEnd + 1 == s) {
                nodes[heads[key]].runEnd = s;
                continue;
            }
            nodes.push_back({s, s, heads[key]});
            heads[key] = static_cast<int>(nodes.size() - 1);
        }
    };
    int i = 0;
    while (i < len) {
        if (static_cast<int>(bits.size() / 8) >= len) return {};
        int bestLen = 0, bestPos = 0;
        if (i < len - 1 && heads[src[i] * 256 + src[i + 1]]) {
            int head = heads[src[i] * 256 + src[i + 1]];
            bestLen = 2;
            bestPos = nodes[head].position;
            for (int n = head; n; n = nodes[n].next) {
                int p = nodes[n].position;
                int limit = std::min(window - p, len - i);
                int l = 2;
                while (l < limit && src[i + l] == src[p + l]) ++l;
                if (l > bestLen) bestLen = l, bestPos = p;
            }
        }
        if (bestLen) {
            int v = bestLen - 1, q = 0;
            while ((2 << q) <= v) ++q;
            put(1, 1);
            for (int k = 0; k < q; ++k) put(1, 1);
            put(0, 1);
            put(static_cast<unsigned>(v - (1 << q)), q);
            put(static_cast<unsigned>(bestPos), CCompress::UpperLog2(window));
            grow(bestLen);
            i += bestLen;
        } else {
            put(0, 1);
            put(src[i], 8);
            grow(1);
            i += 1;
        }
    }
    Bytes out = Bits(bits);
    if (out.size() >= src.size()) return {};
    return out;
}

// ---- test data ------------------------------------------------------------------------------

struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

Bytes RandomBytes(std::size_t n, std::uint32_t seed) {
    Lcg r{seed};
    Bytes out(n);
    for (auto& b : out) b = static_cast<unsigned char>(r.Next());
    return out;
}

Bytes TextBytes(std::size_t n, std::uint32_t seed) {
    static const char* words[] = {"[panel]", "x=", "120", "y=", "name", "Hello", "world", "\r\n", "talk ",
                                  "if ", "endif", "\xC4\xE3\xBA\xC3", " ", "=", "3", ";note", "gold", "npc"};
    Lcg r{seed};
    std::string s;
    while (s.size() < n) s += words[r.Next() % (sizeof words / sizeof *words)];
    s.resize(n);
    return FromText(s);
}

// Rows of 16-bit pixels: a magenta ground with shaded blobs, as the game's pictures look.
Bytes PictureBytes(std::size_t n, std::uint32_t seed) {
    Lcg r{seed};
    Bytes out(n);
    int width = 97;
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        int px = static_cast<int>(k / 2);
        int x = px % width, y = px / width;
        std::uint16_t c = 0xF81F;
        int dx = x - 48, dy = (y % 60) - 30;
        if (dx * dx + dy * dy < 700) c = static_cast<std::uint16_t>(((y * 3) & 0x1F) << 11 | ((x * 2) & 0x3F) << 5 | (r.Next() & 3));
        out[k] = static_cast<unsigned char>(c);
        out[k + 1] = static_cast<unsigned char>(c >> 8);
    }
    return out;
}

Bytes PeriodBytes(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    std::size_t period = 1 + seed % 13;
    for (std::size_t k = 0; k < n; ++k) out[k] = static_cast<unsigned char>('a' + (k % period) * 7);
    return out;
}

const std::vector<int> kSizes = {1, 2, 3, 4, 7, 8, 9, 16, 255, 256, 257, 1000, 4095, 4096, 32768,
                                 49151, 49152, 49153, 65535, 65536};

// ---- tests ----------------------------------------------------------------------------------

TEST(Lz77, BitOperations) {
    struct Log2Case {
        int n, upper, lower;
    };
    for (Log2Case c : std::vector<Log2Case>{{-5, -1, -1}, {0, -1, -1}, {1, 0, 0}, {2, 1, 1}, {3, 2, 1}, {4, 2, 2},
                                            {5, 3, 2}, {65535, 16, 15}, {65536, 16, 16}, {65537, 17, 16}}) {
        EXPECT_EQ(CCompress::UpperLog2(c.n), c.upper) << c.n;
        EXPECT_EQ(CCompress::LowerLog2(c.n), c.lower) << c.n;
    }
    int byte = 1, bit = 6;
    CCompress::MovePos(byte, bit, 11);
    EXPECT_EQ(byte, 3);
    EXPECT_EQ(bit, 1);
    EXPECT_EQ(CCompress::GetBit(0x80, 0), 1);
    EXPECT_EQ(CCompress::GetBit(0x80, 1), 0);
    EXPECT_EQ(CCompress::GetBit(0x01, 7), 1);
    EXPECT_EQ(CCompress::ReverseBytes(0x11223344u), 0x44332211u);

    // Five bits 10110 from bit 3 of the source to bit 6 of the target: the other bits stay.
    unsigned char src[2] = {0x16, 0x00};  // 000 10110
    unsigned char dst[2] = {0xFF, 0x00};
    CCompress::CopyBitsInByte(src, 3, dst, 6, 5);
    EXPECT_EQ(dst[0], 0xFE);  // 111111 10
    EXPECT_EQ(dst[1], 0xC0);  // 110 00000
}

TEST(Lz77, OneByteBlockIsNineBitsAndNotSmaller) {
    CCompressLZ77 codec;
    unsigned char src[1] = {0xAB};
    unsigned char dst[7];
    std::fill(dst, dst + 7, 0x3F);
    EXPECT_EQ(codec.Compress(src, 1, dst), 0);
    // 0 10101011, and the last byte's unused bits are left as the buffer held them.
    EXPECT_EQ(dst[0], 0x55);
    EXPECT_EQ(dst[1], 0xBF);

    Bytes big(65537, 1);
    EXPECT_EQ(codec.Compress(big.data(), 65537, dst), -1);
    EXPECT_EQ(codec.Compress(src, 0, dst), 0);
}

TEST(Lz77, EightEqualBytesGiveTheExactStream) {
    CCompressLZ77 codec;
    Bytes src(8, 'A');
    Bytes stream = Pack(codec, src);
    // Two literals; a match of 2 at 0 (1, length code 0, one position bit); a match of 4 at 0
    // (1, length code 101, two position bits): 27 bits.
    EXPECT_EQ(stream, Bits("0 01000001  0 01000001  1 0 0  1 101 00"));
    ASSERT_EQ(stream.size(), 4u);
    Bytes back(8, 0);
    EXPECT_TRUE(codec.Decompress(back.data(), 8, stream.data(), 4));
    EXPECT_EQ(back, src);
}

TEST(Lz77, TheNewestOfEquallyLongMatchesAndOnlyALongerOneReplacesIt) {
    CCompressLZ77 codec;
    // At 6, "ab" matches at 3 and at 0 equally: the newer node, 3, wins (three position bits).
    EXPECT_EQ(Pack(codec, FromText("abXabYab")),
              Bits("0 01100001  0 01100010  0 01011000  1 0 00  0 01011001  1 0 011"));
    // At 7, "abc" matches 3 bytes at 0 but only 2 at 4: the older, longer match wins.
    EXPECT_EQ(Pack(codec, FromText("abcXabYabc")),
              Bits("0 01100001  0 01100010  0 01100011  0 01011000  1 0 00  0 01011001  1 100 000"));
}

TEST(Lz77, DecoderLimitsAndOverlappingCopies) {
    CCompressLZ77 codec;
    Bytes dst(65537, 0x5A);
    Bytes stream = Bits("0 01000001");
    EXPECT_FALSE(codec.Decompress(dst.data(), 65537, stream.data(), 2));
    for (unsigned char b : dst) ASSERT_EQ(b, 0x5A);  // nothing written
    EXPECT_TRUE(codec.Decompress(dst.data(), 0, stream.data(), 2));
    EXPECT_TRUE(codec.Decompress(dst.data(), -3, nullptr, 0));

    // 'x', 'y', then a match at n - 1 = 1 of length 5: the source runs into the bytes being
    // produced, so 'y' repeats five times.
    Bytes overlap = Bits("0 01111000  0 01111001  1 11000 1");
    Bytes out(7, 0);
    EXPECT_TRUE(codec.Decompress(out.data(), 7, overlap.data(), static_cast<int>(overlap.size())));
    EXPECT_EQ(std::string(out.begin(), out.end()), "xyyyyyy");
}

// ---- a plain model of the decoder, read bit by bit from the rules -----------------------------

bool ModelDecompress(Bytes& dst, int len, const Bytes& src) {
    std::size_t bit = 0;
    bool ok = true;
    auto get = [&](int width) {
        std::uint32_t v = 0;
        for (int k = 0; k < width; ++k, ++bit) {
            if (bit >= src.size() * 8) ok = false;
            int b = ok ? (src[bit / 8] >> (7 - bit % 8)) & 1 : 0;
            v = (v << 1) | static_cast<std::uint32_t>(b);
        }
        return v;
    };
    int n = 0;
    while (n < len) {
        if (get(1) == 0) {
            std::uint32_t v = get(8);
            if (!ok) return false;
            dst[static_cast<std::size_t>(n++)] = static_cast<unsigned char>(v);
            continue;
        }
        int q = 0;
        while (get(1) == 1 && ok && q <= 16) ++q;
        if (!ok || q > 15) return false;
        int length = (1 << q) + static_cast<int>(get(q)) + 1;
        if (n == 0) return false;
        std::uint32_t p = get(CCompress::UpperLog2(n));
        if (!ok || p >= static_cast<std::uint32_t>(n) || length > len - n) return false;
        for (int k = 0; k < length; ++k) dst[static_cast<std::size_t>(n + k)] = dst[p + static_cast<std::size_t>(k)];
        n += length;
    }
    return true;
}

// Bit texts of tokens, for streams written by hand: a literal, and a match of a length at a
// distance back from n bytes produced.
std::string BitText(std::uint32_t v, int width) {
    std::string bits;
    for (int k = width - 1; k >= 0; --k) bits += ((v >> k) & 1) ? '1' : '0';
    return bits;
}

std::string LiteralBits(unsigned char byte) { return "0" + BitText(byte, 8); }

std::string MatchBits(int n, int length, int distance) {
    std::uint32_t v = static_cast<std::uint32_t>(length - 1);
    int q = CCompress::LowerLog2(static_cast<int>(v));
    return "1" + std::string(static_cast<std::size_t>(q), '1') + "0" + BitText(v - (1u << q), q) +
           BitText(static_cast<std::uint32_t>(n - distance), CCompress::UpperLog2(n));
}

// Literals 'a', 'b', ... one after the other.
std::string LiteralRun(int count) {
    std::string bits;
    for (int k = 0; k < count; ++k) bits += LiteralBits(static_cast<unsigned char>('a' + k % 26));
    return bits;
}

// Streams of tokens the encoder never makes (copies that overlap what they produce at every
// distance, matches of every length up to the block's end), whole and cut or damaged at some
// bit: the decoder gives the model's answer, and the model's bytes when the stream is valid.
TEST(Lz77, HandMadeStreamsDecodeAsThePlainModelDoes) {
    Lcg r{11};
    CCompressLZ77 codec;
    for (int round = 0; round < 400; ++round) {
        const int len = 1 + static_cast<int>(r.Next() % (round < 200 ? 300 : 49152));
        std::string bits;
        auto put = [&](std::uint32_t v, int width) {
            for (int k = width - 1; k >= 0; --k) bits += ((v >> k) & 1) ? '1' : '0';
        };
        for (int n = 0; n < len;) {
            if (n == 0 || r.Next() % 4 == 0) {
                put(r.Next() & 0xFF, 9);  // 0 and the byte
                ++n;
                continue;
            }
            // Mostly short copies close by, as pictures give; now and then a long one.
            int room = len - n;
            int length = 2 + static_cast<int>(r.Next() % (r.Next() % 8 == 0 ? 300u : 20u));
            if (length > room) length = room < 2 ? 2 : room;
            if (length > room) {  // one byte left: a literal
                put(r.Next() & 0xFF, 9);
                ++n;
                continue;
            }
            std::uint32_t distance = 1 + r.Next() % (r.Next() % 2 ? 24u : static_cast<std::uint32_t>(n));
            if (distance > static_cast<std::uint32_t>(n)) distance = static_cast<std::uint32_t>(n);
            std::uint32_t v = static_cast<std::uint32_t>(length - 1);
            int q = CCompress::LowerLog2(static_cast<int>(v));
            put(1, 1);
            put(((1u << q) - 1u) << 1, q + 1);
            put(v - (1u << q), q);
            put(static_cast<std::uint32_t>(n) - distance, CCompress::UpperLog2(n));
            n += length;
        }
        Bytes stream = Bits(bits);
        // Whole, cut short, or with one bit turned.
        int damage = round % 3;
        if (damage == 1 && stream.size() > 1) stream.resize(r.Next() % stream.size());
        if (damage == 2) stream[r.Next() % stream.size()] ^= static_cast<unsigned char>(0x80u >> (r.Next() % 8));

        Bytes want(static_cast<std::size_t>(len), 0);
        bool valid = ModelDecompress(want, len, stream);
        // Exactly sized heap buffers: a read or write past either end is caught.
        std::vector<unsigned char> src(stream.begin(), stream.end());
        Bytes got(static_cast<std::size_t>(len), 0);
        ASSERT_EQ(codec.Decompress(got.data(), len, src.data(), static_cast<int>(src.size())), valid)
            << "round " << round << " length " << len;
        if (valid) {
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
}

// Runs of 0 to 14 literals and of 53 to 55 (six to a step of the decoder's fast loop, and the
// step that holds no match) between matches short and long, near, far and overlapping, in
// blocks whose last tokens end at each place around the fast loop's limits (24 bytes before
// the block's end, 8 bytes before the stream's end), whole and cut at each of their last 12
// bytes: the decoder gives the model's answer, and the model's bytes when the stream is valid.
TEST(Lz77, LiteralRunsAtTheFastLoopsLimitsDecodeAsThePlainModelDoes) {
    struct Pattern {
        int length, distance;  // of the match after each run
    };
    const std::vector<Pattern> patterns = {{2, 1}, {3, 7}, {16, 40}, {17, 17}, {300, 290}, {16, 3}, {9, 64}};
    std::vector<int> runs;
    for (int k = 0; k <= 14; ++k) runs.push_back(k);
    runs.insert(runs.end(), {53, 54, 55});
    CCompressLZ77 codec;
    for (const Pattern& pattern : patterns) {
        for (int run : runs) {
            for (int tail = 0; tail < 30; ++tail) {
                // 300 literals for the matches to reach back into, three runs with a match
                // after each, then a tail of literals and one more match.
                std::string bits = LiteralRun(300);
                int n = 300;
                for (int k = 0; k < 3; ++k) {
                    bits += LiteralRun(run) + MatchBits(n + run, pattern.length, pattern.distance);
                    n += run + pattern.length;
                }
                bits += LiteralRun(tail) + MatchBits(n + tail, 2, 5);
                const int len = n + tail + 2;
                const Bytes whole = Bits(bits);
                for (std::size_t cut = whole.size() > 12 ? whole.size() - 12 : 0; cut <= whole.size(); ++cut) {
                    std::vector<unsigned char> src(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
                    Bytes want(static_cast<std::size_t>(len), 0);
                    const bool valid = ModelDecompress(want, len, Bytes(src.begin(), src.end()));
                    ASSERT_EQ(valid, cut == whole.size());
                    Bytes got(static_cast<std::size_t>(len), 0);
                    ASSERT_EQ(codec.Decompress(got.data(), len, src.data(), static_cast<int>(src.size())), valid)
                        << "match " << pattern.length << " run " << run << " tail " << tail << " cut " << cut;
                    if (valid) {
                        ASSERT_EQ(got, want) << "match " << pattern.length << " run " << run << " tail " << tail;
                    }
                }
            }
        }
    }
}

TEST(Lz77, CorruptStreamsAreRefusedInsideTheirBuffers) {
    struct Case {
        const char* what;
        std::string bits;
        int length;
    };
    const std::vector<Case> cases = {
        {"a match before any byte", "1 0", 4},
        {"a position at n", "0 01000001  0 01000010  0 01000011  1 0 11", 5},
        {"a length past the block's end", "0 01000001  0 01000010  1 100 0", 4},
        {"a length code longer than any block", "0 01000001  1 1111111111111111 0", 8},
        {"a stream that ends early", "0 01000001  0 01000010", 3},
        {"a literal cut by the stream's end", "0 0100", 1},
        {"a position cut by the stream's end",
         "0 01000001 0 01000010 0 01000011 0 01000100 0 01000101 0 01000110 1 0", 8},
        // The same faults after 37 or 40 literals, where the decoder takes six literals a step
        // from a buffer of 56 bits or more: a length code of 17 ones that the buffer holds after
        // a literal, one that it holds only from the step's start, 40 ones, a position at n, a
        // length past the block's end.
        {"17 ones after a literal of the step",
         LiteralRun(37) + "1" + std::string(17, '1') + "0" + std::string(23, '0') + LiteralRun(100), 200},
        {"17 ones at the step's start",
         LiteralRun(40) + "1" + std::string(17, '1') + "0" + std::string(23, '0') + LiteralRun(100), 200},
        {"40 ones", LiteralRun(40) + "1" + std::string(40, '1') + "0" + std::string(46, '0') + LiteralRun(100), 200},
        {"a position at n after literals", LiteralRun(40) + "1 0 101000" + LiteralRun(100), 200},
        {"a length past the block's end after literals", LiteralRun(40) + MatchBits(40, 61, 40) + LiteralRun(100), 100},
    };
    CCompressLZ77 codec;
    for (const Case& c : cases) {
        Bytes bits = Bits(c.bits);
        // Exactly sized heap copies, so that a read or write past either end is caught.
        std::vector<unsigned char> src(bits.begin(), bits.end());
        std::vector<unsigned char> dst(static_cast<std::size_t>(c.length));
        EXPECT_FALSE(codec.Decompress(dst.data(), c.length, src.data(), static_cast<int>(src.size()))) << c.what;
    }
}

TEST(Lz77, EncoderFollowsTheChainRulesExactly) {
    using Maker = Bytes (*)(std::size_t, std::uint32_t);
    CCompressLZ77 codec;
    for (Maker make : {&TextBytes, &PictureBytes, &PeriodBytes}) {
        for (std::size_t n : {3u, 64u, 700u, 5000u, 20000u}) {
            for (std::uint32_t seed = 1; seed <= 3; ++seed) {
                Bytes src = make(n, seed);
                ASSERT_EQ(Pack(codec, src), ModelCompress(src)) << "size " << n << " seed " << seed;
            }
        }
    }
    // Runs of equal bytes mixed with other bytes, where run nodes and plain nodes interleave.
    Lcg r{7};
    for (int round = 0; round < 40; ++round) {
        Bytes src;
        while (src.size() < 3000) {
            unsigned char b = static_cast<unsigned char>("aab\0c"[r.Next() % 5]);
            src.insert(src.end(), 1 + r.Next() % 9, b);
        }
        ASSERT_EQ(Pack(codec, src), ModelCompress(src)) << "round " << round;
    }
}

TEST(Lz77, RoundTripsOfEveryBlockSize) {
    using Maker = Bytes (*)(std::size_t, std::uint32_t);
    struct Kind {
        const char* name;
        Maker make;
        bool compressible;
    };
    const Kind kinds[] = {{"random", &RandomBytes, false},
                          {"text", &TextBytes, true},
                          {"picture", &PictureBytes, true},
                          {"period", &PeriodBytes, true}};
    CCompressLZ77 codec;
    for (const Kind& kind : kinds) {
        for (int size : kSizes) {
            Bytes src = kind.make(static_cast<std::size_t>(size), static_cast<std::uint32_t>(size));
            Bytes stream(src.size() + 6, 0);
            int packed = codec.Compress(src.data(), size, stream.data());
            ASSERT_GE(packed, 0);
            if (kind.compressible && size >= 64) {
                EXPECT_GT(packed, 0) << kind.name << " " << size;
            }
            if (!kind.compressible && size >= 16) {
                EXPECT_EQ(packed, 0) << kind.name << " " << size;
            }
            if (packed == 0) continue;
            EXPECT_LT(packed, size);
            std::vector<unsigned char> exact(stream.begin(), stream.begin() + packed);
            Bytes back(src.size(), 0);
            ASSERT_TRUE(codec.Decompress(back.data(), size, exact.data(), packed)) << kind.name << " " << size;
            ASSERT_EQ(back, src) << kind.name << " " << size;
        }
    }
}

}  // namespace
