// The INI reader's own parsing rules, on disk files.
#include <gtest/gtest.h>

#include <memory>

#include "Ini.h"
#include "TestSupport.h"

namespace {

std::string Str(CIni& ini, const char* section, const char* key) {
    std::unique_ptr<char[]> v(ini.GetString(section, key));
    return v.get();
}

TEST(Ini, KeySearchRunsIntoLaterSectionsWithEitherLineEnd) {
    testsupport::TempDir dir;
    for (const char* eol : {"\r\n", "\n"}) {
        std::string text = std::string("[a]") + eol + "x=1" + eol + "[b]" + eol + "y=2" + eol;
        testsupport::writeFile("t.ini", text);
        CIni ini("t.ini", nullptr);
        EXPECT_FALSE(ini.IsFailed());
        EXPECT_EQ(ini.GetInt("a", "y"), 2);
        EXPECT_EQ(ini.GetInt("b", "x"), 0);
        EXPECT_EQ(ini.GetInt("c", "x"), 0);
        EXPECT_EQ(Str(ini, "a", "x"), "1");
    }
}

TEST(Ini, KeysAndValuesEndWhereTheRulesSay) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini",
                           "[s]\r\nkey = 5\r\nk2= 5\r\nv=abc;comment\r\nw=a]b\r\nt=x\ty\r\n;k3=9\r\n[S]\r\nonly=1\r\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(Str(ini, "s", "key"), "");      // the key is "key " with its blank
    EXPECT_EQ(Str(ini, "s", "key "), " 5");
    EXPECT_EQ(Str(ini, "s", "k2"), " 5");      // the blank stays in the value
    EXPECT_EQ(ini.GetInt("s", "k2"), 5);
    EXPECT_EQ(Str(ini, "s", "v"), "abc");
    EXPECT_EQ(Str(ini, "s", "w"), "a");
    EXPECT_EQ(Str(ini, "s", "t"), "x");
    EXPECT_EQ(Str(ini, "s", "k3"), "");        // a comment line has the empty key
    EXPECT_EQ(ini.GetInt("S", "only"), 1);     // section names are case-sensitive...
    EXPECT_EQ(ini.GetInt("s", "only"), 1);     // ...and the search runs on into [S]
    EXPECT_EQ(Str(ini, "missing", "only"), "");
}

TEST(Ini, TheFirstOfTwoEqualHeadersWinsButTheSearchRunsOn) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini", "[a]\nx=1\n[a]\nx=2\ny=3\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("a", "x"), 1);
    EXPECT_EQ(ini.GetInt("a", "y"), 3);
}

TEST(Ini, EmptyOrMissingFilesFailAndAnswerNothing) {
    testsupport::TempDir dir;
    testsupport::writeFile("empty.ini", "");
    for (const char* name : {"empty.ini", "missing.ini"}) {
        CIni ini;
        EXPECT_FALSE(ini.Open(name, nullptr)) << name;
        EXPECT_TRUE(ini.IsFailed()) << name;
        EXPECT_EQ(Str(ini, "a", "b"), "");
        EXPECT_EQ(ini.GetInt("a", "b"), 0);
    }
}

TEST(Ini, KeysOfSixtyFourBytesOrMoreMatchNothing) {
    testsupport::TempDir dir;
    std::string k63(63, 'k');
    std::string k64(64, 'k');
    testsupport::writeFile("t.ini", "[s]\n" + k64 + "=1\n" + k63 + "=2\n");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("s", k63.c_str()), 2);
    EXPECT_EQ(ini.GetInt("s", k64.c_str()), 0);
}

TEST(Ini, ValuesAtTheVeryEndAndReopening) {
    testsupport::TempDir dir;
    testsupport::writeFile("t.ini", "[s]\nx=42");
    CIni ini("t.ini", nullptr);
    EXPECT_EQ(ini.GetInt("s", "x"), 42);
    testsupport::writeFile("u.ini", "[s]\nx=7\n");
    EXPECT_TRUE(ini.Open("u.ini", nullptr));
    EXPECT_EQ(ini.GetInt("s", "x"), 7);
    ini.Close();
    EXPECT_EQ(ini.GetInt("s", "x"), 0);
}

}  // namespace
