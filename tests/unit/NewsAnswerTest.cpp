// The news answer as the web server sends it: "id=" id "|" "text=" message "|" "url=" link "|",
// at most 512 bytes, 8-bit GBK.
#include <gtest/gtest.h>

#include <string>

#include "NewsAnswer.h"
#include "plat/gbk.h"

namespace {

using launcher::ParseNewsAnswer;

TEST(NewsAnswer, FieldsInTheirOrder) {
    struct Case {
        std::string answer;
        bool parsed;
        const char* id;
        bool hasText;
        const char* text;
        bool hasUrl;
        const char* url;
    };
    const Case cases[] = {
        {"id=7|text=Hello|url=http://h/n|", true, "7", true, "Hello", true, "http://h/n"},
        // Text before "id=" and after the last "|" is ignored.
        {"junk id=7|text=Hi|url=u|tail", true, "7", true, "Hi", true, "u"},
        // Values are neither trimmed nor unescaped.
        {"id= 7 |text= a%20b |url= u |", true, " 7 ", true, " a%20b ", true, " u "},
        // A link whose "|" is lost runs to the end.
        {"id=7|text=Hi|url=http://h/n", true, "7", true, "Hi", true, "http://h/n"},
        // No "|" after the id: the rest of the answer is the id, and no message follows.
        {"id=7 text=Hi url=u", true, "7 text=Hi url=u", false, "", false, ""},
        // "text=" is searched only after the id, "url=" only after the message.
        {"text=Hi|id=7|url=u|", true, "7", false, "", false, ""},
        {"id=7|url=u|text=Hi|", true, "7", true, "Hi", false, ""},
        {"id=7|text=Hi|", true, "7", true, "Hi", false, ""},
        {"id=|text=|url=|", true, "", true, "", true, ""},
        // Keys are substrings.
        {"xid=7|context=Hi|curl=u|", true, "7", true, "Hi", true, "u"},
        // The answer ends at its first zero byte.
        {std::string("id=7|te\0xt=Hi|url=u|", 20), true, "7", false, "", false, ""},
        {"", false, "", false, "", false, ""},
        {std::string("\0id=7|text=a|url=b|", 19), false, "", false, "", false, ""},
        {"ID=7|text=Hi|url=u|", false, "", false, "", false, ""},
        {"no news today", false, "", false, "", false, ""},
    };
    for (const Case& c : cases) {
        auto item = ParseNewsAnswer(c.answer);
        ASSERT_EQ(item.has_value(), c.parsed) << c.answer;
        if (!item) continue;
        EXPECT_EQ(item->id, c.id) << c.answer;
        EXPECT_EQ(item->hasText, c.hasText) << c.answer;
        EXPECT_EQ(item->text, c.text) << c.answer;
        EXPECT_EQ(item->hasUrl, c.hasUrl) << c.answer;
        EXPECT_EQ(item->url, c.url) << c.answer;
    }
}

TEST(NewsAnswer, OnlyTheFirst512BytesCount) {
    // A 600-byte answer: its link runs past byte 512 and arrives cut, its "|" lost.
    std::string head = "id=42|text=Long news|url=http://h/";
    std::string answer = head + std::string(600 - head.size() - 1, 'p') + "|";
    ASSERT_EQ(answer.size(), 600u);
    auto item = ParseNewsAnswer(answer);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "42");
    EXPECT_TRUE(item->hasUrl);
    EXPECT_EQ(item->url, "http://h/" + std::string(512 - head.size(), 'p'));

    // An id that starts past byte 512 is never seen.
    EXPECT_FALSE(ParseNewsAnswer(std::string(512, ' ') + "id=1|text=a|url=b|"));
    // Exactly 512 bytes: the last byte still counts.
    std::string full = "id=1|text=a|url=" + std::string(512 - 16 - 1, 'u') + "|";
    ASSERT_EQ(full.size(), 512u);
    auto item512 = ParseNewsAnswer(full);
    ASSERT_TRUE(item512);
    EXPECT_EQ(item512->url, std::string(512 - 16 - 1, 'u'));
}

TEST(NewsAnswer, GbkTextIsDecodedBeforeTheSeparatorsAreFound) {
    // 0x81 0x7C is one GBK character whose second byte is '|': it separates nothing.
    const std::string pair = "\x81\x7C";
    ASSERT_NE(plat::gbkToUtf8(pair), "?") << "the pair must be a GBK character";
    std::string news = "\xD0\xC2\xCE\xC5";  // "news" in Chinese
    auto item = ParseNewsAnswer("id=a" + pair + "b|text=" + news + "|url=http://h/|");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, "a" + plat::gbkToUtf8(pair) + "b");
    EXPECT_EQ(item->text, "\xE6\x96\xB0\xE9\x97\xBB");
    EXPECT_EQ(item->url, "http://h/");
    // A character cut by the 512-byte limit becomes one replacement character.
    std::string cut = "id=1|text=a|url=" + std::string(512 - 16 - 1, 'u') + "\xD0\xC2";
    auto item2 = ParseNewsAnswer(cut);
    ASSERT_TRUE(item2);
    EXPECT_EQ(item2->url, std::string(512 - 16 - 1, 'u') + "?");
}

}  // namespace
