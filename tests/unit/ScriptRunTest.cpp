// Running a script: blocks, variables, stopping and finishing, pauses, unknown commands, the
// reading and testing of arguments, and the commands that act on the script itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mission.h"
#include "Random.h"
#include "ScriptFixture.h"

namespace {

// "第 %d 行错误：不存在脚本指令%s\n"
std::string UnknownCommand(int line, const std::string& name) {
    // The line number and the command name are joined into fixed bytes, so the result compares
    // byte for byte with a logged message. The name is taken exactly as the case gives it,
    // trailing blank included.
    return "\xB5\xDA " + std::to_string(line) + " \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB2\xBB\xB4\xE6\xD4\xDA\xBD\xC5\xB1\xBE"
           "\xD6\xB8\xC1\xEE" + name + "\n";
}
// "脚本第 %d 行错误：%s没有配对的if/else/endif块"
std::string NoBlock(int line, const std::string& command) {
    // Unlike the other two helpers, this text ends without a newline, so a case using it matches
    // only a message built the same way.
    return "\xBD\xC5\xB1\xBE\xB5\xDA " + std::to_string(line) + " \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA" + command +
           "\xC3\xBB\xD3\xD0\xC5\xE4\xB6\xD4\xB5\xC4if/else/endif\xBF\xE9";
}
// "脚本第 %d 行错误：第 3 个参数的取值应在0与2之间\n"
std::string BadKind(int line) {
    // The digits are split into separate literals so that a hex escape cannot absorb them, since
    // an escape reads every hex digit that follows. Adjacent literals are then joined into one
    // string.
    return "\xBD\xC5\xB1\xBE\xB5\xDA " + std::to_string(line) + " \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB5\xDA 3 \xB8\xF6"
           "\xB2\xCE\xCA\xFD\xB5\xC4\xC8\xA1\xD6\xB5\xD3\xA6\xD4\xDA" "0" "\xD3\xEB" "2" "\xD6\xAE\xBC\xE4\n";
}

// Runs a script of these lines to its end and gives the notes it left, oldest first.
struct Outcome {
    // Starts at -1 and is overwritten by the result of Run.
    int run = -1;
    bool finished = false;
    // Each note with its two-character prefix removed, oldest first.
    std::vector<std::string> notes;
};
// Loads the lines through crlf on a bench that should be fresh, runs the script once from its
// first line, and records the result of Run, whether the script finished, and the notes.
Outcome RunLines(ScriptBench& bench, const std::vector<std::string>& lines) {
    auto s = bench.load(crlf(lines));
    Outcome o;
    o.run = s->Run();
    o.finished = s->IsFinished();
    // New notes go to the front of m_vecNotes, so reading it backwards gives them in the order
    // they ran. substr(2) drops the "* " prefix that the other tests show on each note.
    for (auto it = bench.game->m_vecNotes.rbegin(); it != bench.game->m_vecNotes.rend(); ++it)
        o.notes.push_back(it->substr(2));
    return o;
}

struct FlowCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> notes;  // AddNote's texts in the order they ran
};

// Every case, including those stopped by an error, expects Run to return 1 and the script to be
// finished. Only the notes tell the cases apart.
TEST(ScriptRun, BlocksChooseTheirPart) {
    const FlowCase cases[] = {
        {"a true if runs its part", {"if(1)", "AddNote(a)", "else", "AddNote(b)", "endif", "AddNote(c)"}, {"a", "c"}},
        {"0 runs the else part", {"if(0)", "AddNote(a)", "else", "AddNote(b)", "endif", "AddNote(c)"}, {"b", "c"}},
        {"0 without else goes behind endif", {"if(0)", "AddNote(a)", "endif", "AddNote(c)"}, {"c"}},
        {"5 counts as true", {"if(5)", "AddNote(a)", "endif"}, {"a"}},
        {"a condition of -1 stops", {"if(0-1)", "AddNote(a)", "endif", "AddNote(c)"}, {}},
        {"nested blocks", {"SetInt(x,2)", "if(x>1)", "if(x>5)", "AddNote(big)", "else", "AddNote(mid)", "endif",
                           "AddNote(in)", "else", "AddNote(small)", "endif", "AddNote(out)"},
         {"mid", "in", "out"}},
        {"an else part holding a block", {"if(0)", "AddNote(a)", "else", "if(1)", "AddNote(b)", "endif", "endif"}, {"b"}},
        {"exit finishes", {"AddNote(a)", "exit", "AddNote(b)"}, {"a"}},
        {"end finishes", {"AddNote(a)", "end", "AddNote(b)"}, {"a"}},
        {"exit inside a block", {"if(1)", "AddNote(a)", "exit", "endif", "AddNote(b)"}, {"a"}},
        {"off the last line the script has finished", {"AddNote(a)", "AddNote(b)"}, {"a", "b"}},
        {"an unknown command stops", {"AddNote(a)", "Fly(high)", "AddNote(b)"}, {"a"}},
        {"a blank before the parenthesis is part of the name", {"AddNote (a)", "AddNote(b)"}, {}},
        {"a bad argument stops before the command", {"AddNote(a)", "AddNote(5)", "AddNote(b)"}, {"a"}},
        {"a bare if has no block and stops", {"SetInt(one,1)", "if", "AddNote(a)", "exit"}, {}},
        {"else() has no block and stops", {"if(1)", "AddNote(a)", "else()", "AddNote(b)", "endif"}, {"a"}},
    };
    for (const FlowCase& c : cases) {
        // A new bench for each case keeps notes and variables from leaking between cases.
        ScriptBench bench;
        const Outcome o = RunLines(bench, c.lines);
        EXPECT_EQ(o.run, 1) << c.what;
        EXPECT_TRUE(o.finished) << c.what;
        EXPECT_EQ(o.notes, c.notes) << c.what;
    }
}

TEST(ScriptRun, StopsAreLoggedWithTheirLineNumbers) {
    const struct {
        std::vector<std::string> lines;
        std::string message;
        bool logged;  // false: the script stops without this message
    } cases[] = {
        {{"// a comment is no stored line", "AddNote(a)", "Fly(high)"}, UnknownCommand(2, "Fly"), true},
        {{"Say (a,b,c)"}, UnknownCommand(1, "Say "), true},
        {{"else "}, UnknownCommand(1, "else "), true},
        {{"SetInt(x,1)", "if"}, NoBlock(2, "if"), true},
        {{"if(1)", "else()", "endif"}, NoBlock(2, "else"), true},
        {{"SetInt(k,3)", "AddMission(m,t,k,x,1,0,0)"}, BadKind(2), true},
        // A kind of -1 is a bad argument: the command stops before its range is tested.
        {{"AddMission(m,t,0-1,x,1,0,0)"}, BadKind(1), false},
        {{"AddMission(m,t,3,x,1,0,0)"}, BadKind(1), true},
    };
    // Each case ends with a finished script and no mission added, whether or not its message is
    // expected.
    for (const auto& c : cases) {
        ScriptBench bench;
        auto s = bench.load(crlf(c.lines));
        EXPECT_EQ(s->Run(), 1);
        EXPECT_TRUE(s->IsFinished());
        // The command name in the message is everything before the parenthesis. For example, "Say
        // (a,b,c)" reports "Say " with its blank.
        EXPECT_EQ(bench.logged(c.message), c.logged) << c.lines.back();
        EXPECT_EQ(bench.game->m_pMissionSystem->GetMissionCount(), 0);
    }
}

TEST(ScriptRun, AMissionKindOfMinus2IsOutOfRange) {
    ScriptBench bench;
    // -2 is no literal: 1-3 computes it.
    auto s = bench.load(crlf({"AddMission(m,t,1-3,x,1,0,0)"}));
    // 1-3 evaluates to -2, which gets past the argument reading that stops at -1, so the range
    // test reports it.
    s->Run();
    EXPECT_TRUE(bench.logged(BadKind(1)));
}

// Arguments 1 and 4 are numbers where strings are expected, and k is not defined. All three are
// reported, so reading carries on past the first failure.
TEST(ScriptRun, EveryArgumentIsReadBeforeAnyIsTested) {
    ScriptBench bench;
    auto s = bench.load(crlf({"AddMission(1,t,k,2,5,0,0)"}));
    s->Run();
    // "脚本第 1 行错误:第 N 个参数必须是字符串\n" for arguments 1 and 4, the missing variable k
    // between them, in the order of the arguments.
    const std::string prefix = "\xBD\xC5\xB1\xBE\xB5\xDA 1 \xD0\xD0\xB4\xED\xCE\xF3:\xB5\xDA ";
    const std::string suffix = " \xB8\xF6\xB2\xCE\xCA\xFD\xB1\xD8\xD0\xEB\xCA\xC7\xD7\xD6\xB7\xFB\xB4\xAE\n";
    const std::vector<std::string> expected = {
        prefix + "1" + suffix,
        "\xBD\xC5\xB1\xBE\xB5\xDA 1 \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB1\xE4\xC1\xBF\xC3\xFBk\xCE\xB4\xB6\xA8\xD2\xE5",
        prefix + "4" + suffix,
    };
    // Exactly these three messages, in argument order. No range message follows, because the
    // failed reading stops the command.
    EXPECT_EQ(bench.messages(), expected);
}

TEST(ScriptRun, SetIntCreatesOrSets) {
    ScriptBench bench;
    // The right side is evaluated before the store: b takes 5+1 = 6, then a becomes 5*10 = 50.
    // SetInt(c,0-1) evaluates to -1 and stops the script.
    auto s = bench.load(crlf({"SetInt(a,5)", "SetInt(b,a+1)", "SetInt(a,a*10)", "SetInt(c,0-1)", "AddNote(never)"}));
    EXPECT_EQ(s->Run(), 1);
    ASSERT_EQ(s->m_vecVars.size(), 2u);  // c = -1 stopped and made nothing
    EXPECT_EQ(s->GetVar("a", false), 50);
    EXPECT_EQ(s->GetVar("b", false), 6);
    // AddNote(never) is never reached, because the failing SetInt stopped the script.
    EXPECT_TRUE(bench.game->m_vecNotes.empty());
}

TEST(ScriptRun, SetIntOnAVariableHoldingMinus1SetsIt) {
    ScriptBench bench;
    auto s = bench.load(crlf({"SetInt(x,7)", "if(x==7)", "AddNote(seven)", "endif"}));
    // A variable holding -1 is planted directly, before Run.
    s->m_vecVars.push_back({-1, "x"});
    s->Run();
    // One variable only: SetInt overwrote the planted x instead of adding a second one.
    ASSERT_EQ(s->m_vecVars.size(), 1u);
    EXPECT_EQ(s->m_vecVars[0].nValue, 7);
    EXPECT_EQ(bench.game->m_vecNotes, std::vector<std::string>{"* seven"});
}

TEST(ScriptRun, AResultVariableMustExistAndNotHoldMinus1) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        bool stored;
    } cases[] = {
        {"an existing variable", {"SetInt(st,9)", "CheckMission(none,st)", "if(st==4)", "AddNote(four)", "endif"}, true},
        {"a missing variable", {"CheckMission(none,st)", "AddNote(after)"}, false},
        {"a quoted name of an existing variable", {"SetInt(st,9)", "CheckMission(none,\"st\")", "if(st==4)",
                                                    "AddNote(four)", "endif"}, true},
    };
    // CheckMission on the unknown mission "none" stores 4 into st. For example, 9 becomes 4, and
    // the if then adds a note. A missing variable stops the script before its AddNote.
    for (const auto& c : cases) {
        ScriptBench bench;
        const Outcome o = RunLines(bench, c.lines);
        EXPECT_EQ(o.notes.empty(), !c.stored) << c.what;
    }

    // A variable holding -1 stops the command that would store into it.
    ScriptBench bench;
    auto s = bench.load(crlf({"CheckMission(none,st)", "AddNote(after)"}));
    // The planted -1 makes CheckMission stop, leaving st unchanged and skipping the note.
    s->m_vecVars.push_back({-1, "st"});
    s->Run();
    EXPECT_EQ(s->GetVar("st", false), -1);
    EXPECT_TRUE(bench.game->m_vecNotes.empty());
}

TEST(ScriptRun, SayPausesAfterItsLineAndContinueRunsTheNext) {
    ScriptBench bench;
    auto s = bench.load(crlf({"Say(Elder,\"Welcome.\",NULL)", "AddNote(after)", "Say(Elder,again,NULL)", "AddNote(end)"}));
    // Run returns 1 but pauses after the first Say, with m_nCurLine already on the next line.
    EXPECT_EQ(s->Run(), 1);
    EXPECT_TRUE(s->m_bPaused);
    EXPECT_FALSE(s->IsFinished());
    EXPECT_EQ(s->m_nCurLine, 1);
    EXPECT_TRUE(bench.game->m_vecNotes.empty());
    // The pause is cleared before Continue. Continue then runs AddNote and stops again at the
    // second Say.
    s->SetPaused(0);
    EXPECT_EQ(s->Continue(), 1);
    EXPECT_EQ(bench.game->m_vecNotes, std::vector<std::string>{"* after"});
    EXPECT_TRUE(s->m_bPaused);
    s->SetPaused(0);
    s->Continue();
    EXPECT_TRUE(s->IsFinished());
    // front() holds the newest note.
    EXPECT_EQ(bench.game->m_vecNotes.front(), "* end");
    // A finished script is never run on.
    s->Continue();
    EXPECT_EQ(bench.game->m_vecNotes.size(), 2u);
}

TEST(ScriptRun, ASayWithTwoArgumentsReadsItsPortraitFromAnEarlierLine) {
    ScriptBench bench;
    auto s = bench.load(crlf({"Say(Elder,Hello,elder.bmp)", "Say(Elder,Again)", "AddNote(after)"}));
    s->Run();
    s->SetPaused(0);
    s->Continue();
    // The second Say has only two arguments, so slot 3 still holds the portrait that the first Say
    // wrote.
    EXPECT_TRUE(s->m_bPaused);  // the second Say ran, with slot 3 as the first left it
    EXPECT_STREQ(s->m_szArgs[3], "elder.bmp");

    // As the first line, the same Say finds slot 3 empty, which is no string.
    ScriptBench first;
    auto t = first.load(crlf({"Say(Elder,Again)", "AddNote(after)"}));
    // Here no earlier line filled slot 3, so the Say fails its string test and stops the script.
    t->Run();
    EXPECT_TRUE(t->IsFinished());
    EXPECT_TRUE(first.game->m_vecNotes.empty());
}

TEST(ScriptRun, AskWithoutItsVariableStopsBeforeTheTalkBox) {
    ScriptBench bench;
    auto s = bench.load(crlf({"Ask(Elder,\"Help us?\",NULL,answer)", "AddNote(after)"}));
    EXPECT_EQ(s->Run(), 1);
    EXPECT_TRUE(s->IsFinished());
    // No talk box is created and the state is not switched to talking, which shows Ask stopped
    // before either step.
    EXPECT_EQ(bench.game->m_pTalk, nullptr);
    EXPECT_NE(bench.game->m_nState, GS_TALK);
    EXPECT_TRUE(bench.messages().empty());  // Ask looks its variable up without a word
}

TEST(ScriptRun, GetRandomNumKeepsTheSecondDrawOfAGeneratorSeededFromTheClock) {
    ScriptBench bench;
    bench.host.seconds = 1301418309;
    // A reference generator seeded with 0 and drawn twice with the same bound of 100. The test
    // expects GetRandomNum to give this second draw at the set clock value.
    CRandom expected;
    expected.Seed(0);
    expected.Random(100);
    const int second = expected.Random(100);
    auto s = bench.load(crlf({"SetInt(r1,0)", "SetInt(r2,0)", "SetInt(z,5)", "GetRandomNum(100,r1)",
                              "GetRandomNum(100,r2)", "GetRandomNum(0,z)"}));
    s->Run();
    EXPECT_EQ(s->GetVar("r1", false), second);
    // Both calls run within the same clock second, so r2 equals r1.
    EXPECT_EQ(s->GetVar("r2", false), second);  // the same second of the clock
    // A bound of 0 stores 0, replacing the earlier 5.
    EXPECT_EQ(s->GetVar("z", false), 0);
    bench.host.seconds += 1;
    auto t = bench.load(crlf({"SetInt(r,0)", "GetRandomNum(1000000,r)"}));
    t->Run();
    CRandom later;
    later.Seed(0);
    later.Random(1000000);
    // One second later, with a much larger bound, the result is again expected to equal the second
    // draw of a generator seeded with 0.
    EXPECT_EQ(t->GetVar("r", false), later.Random(1000000));
}

}  // namespace
