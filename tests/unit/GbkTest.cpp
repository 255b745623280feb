// GBK character boundaries, decoding and conversion.
#include <gtest/gtest.h>

#include <iconv.h>

#include "plat/gbk.h"

namespace {

TEST(Gbk, CharacterLengthsAndCuts) {
    const std::string text = "a\xD6\xD0\xCE\xC4z";  // a, two Chinese characters, z
    EXPECT_EQ(plat::gbkCharLength(text, 0), 1u);
    EXPECT_EQ(plat::gbkCharLength(text, 1), 2u);
    EXPECT_EQ(plat::gbkCutLength(text, 2), 1u);  // would cut the first pair
    EXPECT_EQ(plat::gbkCutLength(text, 3), 3u);
    EXPECT_EQ(plat::gbkCutLength(text, 4), 3u);
    EXPECT_EQ(plat::gbkCutLength(text, 100), text.size());
    EXPECT_EQ(plat::gbkCharLength("\xD6", 0), 1u);  // a lead byte at the end stands alone
}

TEST(Gbk, DecodesPairsEuroAndRefusesUndefinedBytes) {
    std::size_t n = 0;
    EXPECT_EQ(plat::gbkDecodeAt("\xD6\xD0", 0, n), 0x4E2D);  // zhong
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(plat::gbkDecodeAt("\x80", 0, n), 0x20AC);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(plat::gbkDecodeAt("\xFF", 0, n), -1);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(plat::gbkDecodeAt("\xD6\x7F", 0, n), -1);  // 0x7F is no trail byte
    EXPECT_EQ(n, 1u);
}

TEST(Gbk, ConvertsBothWays) {
    EXPECT_EQ(plat::gbkToUtf8("Hi \xD6\xD0\xCE\xC4"), "Hi \xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(plat::gbkToUtf8("\xFFx"), "?x");
    EXPECT_EQ(plat::utf8ToGbk("\xE4\xB8\xAD"), "\xD6\xD0");
}

}  // namespace

namespace {

// The decoder's table against iconv asked pair by pair, for every lead and trail byte.
TEST(Gbk, EveryPairDecodesAsIconvDecodesItAlone) {
    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8] = {};
            char* ip = pair;
            char* op = reinterpret_cast<char*>(out);
            std::size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            int expected = -1;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0 && ol == 4)
                expected = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
            std::size_t n = 0;
            ASSERT_EQ(plat::gbkDecodeAt(std::string_view(pair, 2), 0, n), expected) << lead << " " << trail;
            ASSERT_EQ(n, expected >= 0 ? 2u : 1u);
            defined += expected >= 0;
        }
    }
    iconv_close(cd);
    EXPECT_GT(defined, 20000);
}

}  // namespace
