// GBK character boundaries, decoding and conversion.
#include <gtest/gtest.h>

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
