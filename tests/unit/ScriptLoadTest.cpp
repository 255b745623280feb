// Loading a script into the line store, the limits the loader refuses, pairing if/else/endif
// blocks, splitting a line into its parse slots, and reading string arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClaimingPackage.h"
#include "ScriptFixture.h"

namespace {

// Collects the stored lines from the top until the first empty slot, so it depends on every slot
// past the last line being empty, which UnwrittenSlotsAreEmpty checks.
std::vector<std::string> storedLines(const CScript& s) {
    std::vector<std::string> lines;
    for (int i = 0; i < CScript::kLines && s.m_szLines[i][0]; ++i) lines.emplace_back(s.m_szLines[i]);
    return lines;
}

// The store keeps a line feed at the end of each line, as WhatItWritesLoadsAsWritten also shows
// with "exit\n"; the cases list lines without it, and this adds it back for the comparison.
std::vector<std::string> withLf(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) out.push_back(l + "\n");
    return out;
}

// The expected lines are compared only when loads is true; a refused text is checked by its result
// alone.
struct LoadCase {
    const char* what;
    std::string text;
    bool loads;
    std::vector<std::string> lines;  // as stored, without their line feed
};

// A command line of n bytes whose name and two arguments each fit their slots.
std::string LineOf(std::size_t n) {
    // Half the spare bytes go to each argument and the odd one to the second: for n = 248, a = 122
    // and the line is 2 + 122 + 1 + 122 + 1 = 248 bytes; for 249 the second argument gets 123.
    // Both arguments stay under 200 bytes, so only the line limit can refuse these lines.
    const std::size_t a = (n - 4) / 2;
    return "f(" + std::string(a, 'a') + "," + std::string(n - 4 - a, 'b') + ")";
}

// The cases show the rules. The 248-byte limit is measured before leading blanks and tabs are
// stripped. Only CR LF or a lone CR ends a line, so LF-only text is one long line. A lone CR also
// swallows the byte after it, which is how "abc\rdef\rghi" stores "abc", "ef" and "hi".
// Twenty-eight commas make 29 empty arguments, the most accepted.
TEST(ScriptLoad, LinesAreStoredAsTheLoaderRulesSay) {
    const std::string x248 = LineOf(248);
    // 150 lines is the most the store takes; the next case adds a 151st, which must make the load
    // fail.
    const std::vector<std::string> many(150, "exit");
    const LoadCase cases[] = {
        {"only comments and empty lines", "// a\r\n\r\n   \r\n\t// b\r\n", true, {}},
        {"248 bytes", x248 + "\r\n", true, {x248}},
        {"249 bytes", LineOf(249) + "\r\n", false, {}},
        {"a leading tab counts toward 248", "\t" + x248 + "\r\n", false, {}},
        {"a leading tab and 247 bytes", "\t" + LineOf(247) + "\r\nexit\r\n", true, {LineOf(247), "exit"}},
        {"a comment of 300 bytes is dropped", "//" + std::string(298, 'c') + "\r\nexit\r\n", true, {"exit"}},
        {"blanks then two slashes are a comment", "   // c\r\nexit", true, {"exit"}},
        {"one slash and another byte are stored", "/x\r\n/\r\n", true, {"/x", "/"}},
        {"blanks and tabs lead, trailing blanks stay", " \t \tSay(a)  \r\n", true, {"Say(a)  "}},
        {"two slashes behind a command stay", "exit // done\r\n", true, {"exit // done"}},
        {"line feeds alone make one line", "Say(a)\nexit\n", true, {"Say(a)\nexit\n"}},
        {"line feeds alone over 248 bytes", std::string(125, 'a') + "\n" + std::string(125, 'b') + "\n", false, {}},
        {"a bare carriage return eats a byte", "abc\rdef\rghi", true, {"abc", "ef", "hi"}},
        {"a text ending in a carriage return ends there", "exit\r", true, {"exit"}},
        {"the last line needs no line end", "Say(a)\r\nexit", true, {"Say(a)", "exit"}},
        {"the text ends at its first zero byte", std::string("Say(a)\r\n\0exit\r\n", 15), true, {"Say(a)"}},
        {"150 lines", crlf(many), true, many},
        {"151 lines", crlf(many) + "exit\r\n", false, {}},
        {"a name of 199 bytes", std::string(199, 'n') + "()\r\n", true, {std::string(199, 'n') + "()"}},
        {"a name of 200 bytes", std::string(200, 'n') + "\r\n", false, {}},
        {"an argument of 200 bytes", "f(a," + std::string(200, 'a') + ")\r\n", false, {}},
        {"29 arguments", "f(" + std::string(28, ',') + ")\r\n", true, {"f(" + std::string(28, ',') + ")"}},
        {"30 arguments", "f(" + std::string(29, ',') + ")\r\n", false, {}},
    };
    // A fresh bench per case gives each case its own folder, package and log.
    for (const LoadCase& c : cases) {
        ScriptBench bench;
        auto s = bench.load(c.text);
        // LoadScript is called on its own here, without Run, and reports success as a bool.
        EXPECT_EQ(s->LoadScript("t.gsp"), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(storedLines(*s), withLf(c.lines)) << c.what;
        }
    }
}

TEST(ScriptLoad, RefusalsAreLoggedWithTheStoredLineNumber) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"// first\r\nexit\r\n" + LineOf(249) + "\r\n", "script t.gsp: line 2 is longer than 248 bytes."},
        {crlf(std::vector<std::string>(151, "exit")), "script t.gsp holds more than 150 lines."},
        {"exit\r\n" + std::string(200, 'n'), "script t.gsp: line 2: the command name is longer than 199 bytes."},
        {"f(a,b," + std::string(200, 'c') + ")", "script t.gsp: line 1: argument 3 is longer than 199 bytes."},
        {"f(" + std::string(29, ',') + ")", "script t.gsp: line 1 has more than 29 arguments."},
    };
    for (const auto& c : cases) {
        ScriptBench bench;
        auto s = bench.load(c.text);
        // A failed load makes Run return 0; logged matches whole messages, so each text must agree
        // byte for byte.
        EXPECT_EQ(s->Run(), 0);
        EXPECT_TRUE(bench.logged(c.message)) << c.message;
    }
}

TEST(ScriptLoad, AMissingEntryOrPackageFailsTheRun) {
    ScriptBench bench;
    bench.pack({{"other.gsp", "exit"}});
    auto s = bench.make("t.gsp");
    // When the entry is absent, both the log line and a line in the headless host's trace output
    // are expected.
    EXPECT_EQ(s->Run(), 0);
    EXPECT_TRUE(bench.logged("can not find script file:t.gsp in qpk file."));
    EXPECT_NE(bench.host.allTraces().find("can not fine script:t.gsp\n"), std::string::npos);

    // No package at all: the reader's box, then the same failed load.
    auto none = bench.make("t.gsp", "missing.qpk");
    EXPECT_FALSE(bench.host.boxes.empty());
    EXPECT_EQ(none->Run(), 0);
}

// The entry states 1 GiB (1u << 30) but holds six bytes. runWithMemoryLimit runs the body with the
// address space held to 64 MB (64u << 20), and its status is expected to be 0, so the load must
// fail by reading rather than by allocating the stated size.
TEST(ScriptLoad, AnEntryClaimingMoreThanItHoldsFailsTheRunWithoutTakingTheMemory) {
    ScriptBench bench;
    // 1 GiB claimed by a script of one line, run where the address space can grow by 64 MB
    // only: the run fails as for an entry that cannot be read.
    testsupport::writeFile(bench.dir.file("script.qpk"), testsupport::packageClaiming("t.gsp", "exit\r\n", 1u << 30));
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [&] {
                  auto s = bench.make("t.gsp", "script.qpk");
                  EXPECT_EQ(s->Run(), 0);
                  EXPECT_TRUE(bench.logged("can not read script file:t.gsp in qpk file."));
              }),
              0);
}

// The limit in the message is 16777216 bytes, which is 1 << 24; the stated 1 << 30 is 64 times
// that, so the loader must refuse the entry before it makes a buffer of that size.
TEST(ScriptLoad, ACompressedEntryClaimingAGibibyteFailsTheRunWithoutTakingTheMemory) {
    ScriptBench bench;
    // About 90 KB of blocks claim 1 GiB: enough stored bytes that the reader lets the claim
    // through, so the loader's own bound must refuse it before it allocates.
    testsupport::writeFile(bench.dir.file("script.qpk"),
                           testsupport::compressedPackageClaiming("t.gsp", "exit\r\n", "//", 1u << 30));
    EXPECT_EQ(testsupport::runWithMemoryLimit(64u << 20, [&] {
                  auto s = bench.make("t.gsp", "script.qpk");
                  EXPECT_EQ(s->Run(), 0);
                  EXPECT_TRUE(bench.logged("script t.gsp is larger than 16777216 bytes."));
              }),
              0);
}

// Names are measured with their ".gsp": 95 + 4 = 99 bytes loads and runs to the end, while 96 + 4
// = 100 is refused.
TEST(ScriptLoad, AScriptNameOver99BytesIsRefused) {
    ScriptBench bench;
    const std::string name99 = std::string(95, 'a') + ".gsp";
    const std::string name100 = std::string(96, 'a') + ".gsp";
    bench.pack({{name99, "exit"}, {name100, "exit"}});
    auto fits = bench.make(name99);
    EXPECT_EQ(fits->Run(), 1);
    EXPECT_TRUE(fits->IsFinished());
    auto over = bench.make(name100);
    EXPECT_EQ(over->Run(), 0);
    EXPECT_TRUE(bench.logged("script name " + name100 + " is longer than 99 bytes."));
    // LoadScript itself refuses the long name, not only Run.
    EXPECT_FALSE(over->LoadScript(name100.c_str()));
}

// The slots are empty straight after construction, and after loading a one-line script every
// stored line after the first is empty.
TEST(ScriptLoad, UnwrittenSlotsAreEmpty) {
    ScriptBench bench;
    auto s = bench.load("exit\r\n");
    for (const auto& slot : s->m_szArgs) EXPECT_EQ(slot[0], 0);
    ASSERT_TRUE(s->LoadScript("t.gsp"));
    for (int i = 1; i < CScript::kLines; ++i) EXPECT_EQ(s->m_szLines[i][0], 0) << i;
}

// Popping an empty stack fails and leaves the target as it was. At this capacity 255 pushes
// succeed, the 256th fails and the count stays 255; the next pop gives back the last value pushed.
TEST(ScriptIntStack, HoldsUpToItsCapacity) {
    CIntStack stack(CScript::kStackCapacity);
    int value = 7;
    EXPECT_FALSE(stack.Pop(value));
    EXPECT_EQ(value, 7);
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(stack.Push(i));
    EXPECT_FALSE(stack.Push(255));
    EXPECT_EQ(stack.m_nCount, 255);
    ASSERT_TRUE(stack.Pop(value));
    EXPECT_EQ(value, 254);
}

// An elseLine of -1 means the block has no else; the defaulted equality lets vectors of blocks be
// compared directly.
struct Block {
    int ifLine, elseLine, endifLine;
    bool operator==(const Block&) const = default;
};

// result is what BuildIfTable returns: 2 when every block pairs (the value
// FindIfBlockLooksUpEachKindOfLine names kPairOk), 1 when an if or an else finds no partner, and 0
// when an endif closes nothing.
struct PairCase {
    const char* what;
    std::vector<std::string> lines;
    int result;
    std::vector<Block> blocks;  // in list order
};

// Blocks are listed in the order their endif closes them, so an inner block comes before the one
// around it. else, endif and end count only as the whole line: "else ", "else()", "endif // c" and
// "end " are none of them. "if (1)" is not taken as an if either. The scan stops at the first
// "end" line.
TEST(ScriptPairing, BlocksPairAsThePrePassSays) {
    const PairCase cases[] = {
        {"no blocks", {"Say(a,b,c)", "exit"}, 2, {}},
        {"one block", {"if(1)", "exit", "endif"}, 2, {{0, -1, 2}}},
        {"if, if, else, endif, endif", {"if(1)", "if(1)", "else", "endif", "endif"}, 2, {{1, 2, 3}, {0, -1, 4}}},
        {"if, else, if, endif, endif", {"if(1)", "else", "if(1)", "endif", "endif"}, 2, {{2, -1, 3}, {0, 1, 4}}},
        {"a lone endif", {"exit", "endif"}, 0, {}},
        {"an if without endif", {"if(1)", "exit"}, 1, {}},
        {"an if and an else without endif", {"if(1)", "else"}, 1, {}},
        {"an else outside any block", {"else", "exit"}, 1, {}},
        {"two else lines in one block", {"if(1)", "else", "else", "endif"}, 1, {{0, 2, 3}}},
        {"a blank before the parenthesis", {"if (1)", "endif"}, 0, {}},
        {"else with a trailing blank is no else", {"if(1)", "else ", "endif"}, 2, {{0, -1, 2}}},
        {"else() is no else", {"if(1)", "else()", "endif"}, 2, {{0, -1, 2}}},
        {"endif with a comment closes nothing", {"if(1)", "endif // c"}, 1, {}},
        {"the scan stops at end", {"if(1)", "end", "endif"}, 1, {}},
        {"lines after end are never scanned", {"exit", "end", "endif", "if(1)"}, 2, {}},
        {"end with a blank is no end", {"if(1)", "end ", "endif"}, 2, {{0, -1, 2}}},
    };
    for (const PairCase& c : cases) {
        ScriptBench bench;
        auto s = bench.load(crlf(c.lines));
        ASSERT_TRUE(s->LoadScript("t.gsp")) << c.what;
        EXPECT_EQ(s->BuildIfTable(), c.result) << c.what;
        std::vector<Block> blocks;
        // The head node is not itself a block; the list of blocks starts at its successor.
        for (SIfBlock* b = s->m_pIfHead->pNext; b; b = b->pNext) blocks.push_back({b->nIfLine, b->nElseLine, b->nEndifLine});
        EXPECT_EQ(blocks, c.blocks) << c.what;
    }
}

TEST(ScriptPairing, FindIfBlockLooksUpEachKindOfLine) {
    ScriptBench bench;
    auto s = bench.load(crlf({"if(1)", "if(1)", "else", "endif", "endif"}));
    ASSERT_TRUE(s->LoadScript("t.gsp"));
    ASSERT_EQ(s->BuildIfTable(), CScript::kPairOk);
    const SIfBlock* inner = s->m_pIfHead->pNext;
    const SIfBlock* outer = inner->pNext;
    EXPECT_EQ(s->FindIfBlock(1, CScript::kIfLine), inner);
    EXPECT_EQ(s->FindIfBlock(0, CScript::kIfLine), outer);
    EXPECT_EQ(s->FindIfBlock(2, CScript::kElseLine), inner);
    EXPECT_EQ(s->FindIfBlock(4, CScript::kEndifLine), outer);
    EXPECT_EQ(s->FindIfBlock(2, CScript::kIfLine), nullptr);
    EXPECT_EQ(s->FindIfBlock(3, CScript::kElseLine), nullptr);
}

TEST(ScriptPairing, FailuresAreLoggedAndNothingRuns) {
    const struct {
        std::vector<std::string> lines;
        const char* message;
    } cases[] = {
        {{"AddNote(ran)", "endif"},
         "ERROR:The counts of if/else/endif is out of the range of the stack,or there is an unwanted /'endif/'"},
        {{"AddNote(ran)", "if(1)"}, "ERROR:The counts of 'if'/'else' and 'endif' are not in pairs."},
    };
    for (const auto& c : cases) {
        ScriptBench bench;
        auto s = bench.load(crlf(c.lines));
        EXPECT_EQ(s->Run(), 0);
        EXPECT_TRUE(bench.logged(c.message)) << c.message;
        EXPECT_TRUE(bench.notes().empty());
    }
}

// The slot after the last expected one must be empty; with a fresh bench, that shows nothing
// further was written.
struct ParseCase {
    const char* line;
    bool open;                       // ParseLine reports a missing ")"
    std::vector<std::string> slots;  // slot 0 and the slots written
};

// The cases show the splitting rule. Each argument before a comma runs to that comma, even across
// a ")" or quotes. Only the argument after the last comma ends at its first ")". When that
// argument has no ")", ParseLine returns true and leaves it unwritten, as in "f(a) // note, more".
// Blanks stay where they were, in the name "if " and in " b".
TEST(ScriptParseLine, SplitsTheNameAndTheArgumentsWithoutQuotingOrTrimming) {
    const ParseCase cases[] = {
        {"exit", false, {"exit"}},
        {"exit()", false, {"exit", ""}},
        {"Say(a,b,c)", false, {"Say", "a", "b", "c"}},
        {"Say(a, b)", false, {"Say", "a", " b"}},
        {"Say(\"x,y\",z)", false, {"Say", "\"x", "y\"", "z"}},
        {"if (x)", false, {"if ", "x"}},
        {"f(a)b)", false, {"f", "a"}},
        {"f(a)b,c)", false, {"f", "a)b", "c"}},
        {"f(a) // note", false, {"f", "a"}},
        {"f(a) // note, more", true, {"f", "a) // note"}},
        {"Say(a", true, {"Say"}},
        {"\xC4\xE3(1)", false, {"\xC4\xE3", "1"}},
    };
    for (const ParseCase& c : cases) {
        ScriptBench bench;
        auto s = bench.load(c.line + std::string("\r\n"));
        ASSERT_TRUE(s->LoadScript("t.gsp")) << c.line;
        EXPECT_EQ(s->ParseLine(), c.open) << c.line;
        for (std::size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(s->m_szArgs[i], c.slots[i]) << c.line << " slot " << i;
        EXPECT_EQ(s->m_szArgs[c.slots.size()][0], 0) << c.line;
    }
}

// ParseLine writes only the slots the line has and clears none, and m_nCurLine picks the line it
// reads. "exit" writes only slot 0, so slot 1 still holds "d".
TEST(ScriptParseLine, SlotsPersistFromLineToLine) {
    ScriptBench bench;
    auto s = bench.load(crlf({"Say(a,b,c)", "Say(d,e)", "exit"}));
    ASSERT_TRUE(s->LoadScript("t.gsp"));
    ASSERT_FALSE(s->ParseLine());
    s->m_nCurLine = 1;
    ASSERT_FALSE(s->ParseLine());
    EXPECT_STREQ(s->m_szArgs[1], "d");
    EXPECT_STREQ(s->m_szArgs[2], "e");
    EXPECT_STREQ(s->m_szArgs[3], "c");  // as the earlier line left it
    s->m_nCurLine = 2;
    ASSERT_FALSE(s->ParseLine());
    EXPECT_STREQ(s->m_szArgs[0], "exit");
    EXPECT_STREQ(s->m_szArgs[1], "d");
}

TEST(ScriptParseLine, AMissingParenthesisLogsTheZeroBasedIndex) {
    ScriptBench bench;
    auto s = bench.load(crlf({"// comment", "AddNote(one)", "AddNote(two", "AddNote(three)"}));
    EXPECT_EQ(s->Run(), 1);
    EXPECT_TRUE(s->IsFinished());
    EXPECT_TRUE(bench.logged("error 1 line:script command error,a script command must contain ')'."));
    EXPECT_EQ(bench.notes(), std::vector<std::string>{"one"});
}

struct StringCase {
    const char* slot;
    const char* value;  // CScript::kStringError for the error value
};

// A slot that opens with a quote loses its first and its last byte, whatever that last byte is, so
// "\"x\" " gives x and a quote. Otherwise the cases accept a word opening with a letter as it
// stands, and give kStringError for one opening with a blank, a digit, a byte above 127 or
// nothing.
TEST(ScriptStringArg, QuotedTextsAndBareWords) {
    const StringCase cases[] = {
        {"\"Hello, traveller\"", "Hello, traveller"},
        {"\"a\"b\"", "a\"b"},
        {"\"x\" ", "x\""},             // the blank goes instead of the quote
        {"\"\xC4\xE3\xBA\xC3\"", "\xC4\xE3\xBA\xC3"},
        {"\"", ""},                    // a lone quote
        {"\"\"", ""},
        {"elder.bmp", "elder.bmp"},
        {"elder.bmp ", "elder.bmp "},  // a bare word keeps its trailing blank
        {"Z\"q", "Z\"q"},
        {" elder", CScript::kStringError},
        {"5", CScript::kStringError},
        {"\xC4\xE3", CScript::kStringError},
        {"", CScript::kStringError},
    };
    for (const StringCase& c : cases) {
        ScriptBench bench;
        auto s = bench.load("exit");
        // The slot is written directly, so no line is loaded or parsed for these cases.
        std::snprintf(s->m_szArgs[2], CScript::kArgBytes, "%s", c.slot);
        char out[CScript::kArgBytes];
        s->GetStringArg(2, out);
        EXPECT_STREQ(out, c.value) << c.slot;
    }
}

TEST(ScriptStringArg, AnArgumentThatIsNoStringLogsItsNumberAndLine) {
    ScriptBench bench;
    auto s = bench.load("exit");
    s->m_nCurLine = 4;
    std::snprintf(s->m_szArgs[3], CScript::kArgBytes, "%s", "12");
    char out[CScript::kArgBytes];
    s->GetStringArg(3, out);
    // "脚本第 5 行错误:第 3 个参数必须是字符串\n"
    EXPECT_TRUE(bench.logged("\xBD\xC5\xB1\xBE\xB5\xDA 5 \xD0\xD0\xB4\xED\xCE\xF3:\xB5\xDA 3 \xB8\xF6\xB2\xCE\xCA\xFD"
                             "\xB1\xD8\xD0\xEB\xCA\xC7\xD7\xD6\xB7\xFB\xB4\xAE\n"));
}

}  // namespace
