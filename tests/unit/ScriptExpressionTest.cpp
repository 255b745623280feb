// Integer arguments: decimal numbers, variables and one operation between two of them, the
// operator table, and the variables.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ScriptFixture.h"

namespace {

struct ExprCase {
    const char* text;
    int value;
};

TEST(ScriptExpression, IntegerArgumentsWithAVariableHpOf30) {
    const ExprCase cases[] = {
        {"7", 7},
        {"0", 0},
        {"hp", 30},
        {"hp+5", 35},
        {"hp-30", 0},
        {"30-31", -1},
        {"hp>=30", 1},
        {"hp<>30", 0},
        {"hp<<1", 60},
        {"hp>>1", 15},
        {"hp=99", 99},
        {"hp+=5", 35},
        {"hp>>=1", 15},
        {"12ab", 12},
        {"-1", -1},         // the left operand is empty
        {"2*3+1", 1},       // the token *3+ is no operator: the right operand
        {"hp+-1", 1},       // the token +- likewise
        {"0-7>>1", 1},      // the token -7>> likewise
        {"1=2*3", 2},       // the last operator lies before the first: the token runs to the end
        {"hp + 5", -1},     // a variable named "hp "
        {"hp!=30", -1},     // the left operand "hp!" names no variable
        {"7/0", -1},
        {"7%0", -1},
        {"hp/7", 4},
        {"hp%7", 2},
        {"hp*3", 90},
        {"99999999999", INT_MAX},
        {"2147483647+1", INT_MIN},
        {"hp&&0", 0},
        {"hp||0", 1},
        {"6&3", 2},
        {"6^3", 5},
        {"6|3", 7},
        {"hp<31", 1},
        {"hp<=29", 0},
        {"hp>29", 1},
        {"hp==30", 1},
        {"\"hp\"", -1},     // looked up as a variable named "hp" in quotes
        {"", -1},
        {"nothing", -1},
    };
    for (const ExprCase& c : cases) {
        ScriptBench bench;
        auto s = bench.load("exit");
        s->m_vecVars.push_back({30, "hp"});
        std::snprintf(s->m_szArgs[1], CScript::kArgBytes, "%s", c.text);
        EXPECT_EQ(s->GetIntArg(1), c.value) << c.text;
        EXPECT_EQ(s->GetVar("hp", false), 30) << c.text;  // no operator assigns
    }
}

TEST(ScriptExpression, AFailingLeftOperandStopsBeforeTheRight) {
    ScriptBench bench;
    auto s = bench.load("exit");
    std::snprintf(s->m_szArgs[1], CScript::kArgBytes, "%s", "left+right");
    EXPECT_EQ(s->GetIntArg(1), -1);
    // "脚本第 1 行错误：变量名left未定义", and no word of the right operand.
    const auto messages = bench.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "\xBD\xC5\xB1\xBE\xB5\xDA 1 \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB1\xE4\xC1\xBF\xC3\xFB"
                           "left\xCE\xB4\xB6\xA8\xD2\xE5");
}

TEST(ScriptExpression, OperatorCodes) {
    const struct {
        const char* token;
        int code;
    } cases[] = {
        {"*", 240},  {"/", 241},   {"%", 242},   {"+", 224},  {"-", 225},  {"<<", 208}, {">>", 209}, {"<", 192},
        {"<=", 193}, {">", 194},   {">=", 195},  {"==", 176}, {"<>", 177}, {"&", 160},  {"^", 144},  {"|", 128},
        {"&&", 112}, {"||", 96},   {"=", 80},    {"+=", 81},  {"-=", 82},  {"*=", 83},  {"/=", 84},  {"%=", 85},
        {">>=", 86}, {"<<=", 87},  {"&=", 88},   {"^=", 89},  {"|=", 90},  {"!=", -1},  {"", -1},    {"**", -1},
        {"=<", -1},  {"<<<", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CScript::ParseOperator(c.token), c.code) << c.token;
}

TEST(ScriptExpression, ApplyOperatorWrapsAndGivesTheErrorValueForNoQuotient) {
    const struct {
        int left, code, right, result;
    } cases[] = {
        {INT_MAX, 224, 1, INT_MIN},
        {INT_MIN, 225, 1, INT_MAX},
        {65536, 240, 65536, 0},
        {-7, 241, 2, -3},      // truncated toward zero
        {-7, 242, 2, -1},      // the sign of the left value
        {7, 241, 0, -1},
        {7, 242, 0, -1},
        {INT_MIN, 241, -1, -1},
        {INT_MIN, 242, -1, -1},
        {7, 84, 0, -1},        // "/=" like "/"
        {1, 208, 33, 2},       // only the low five bits of the shift count
        {-8, 209, 1, -4},      // the sign bit is copied in
        {-8, 86, 1, -4},
        {3, 80, 9, 9},
        {3, -1, 9, 9},
        {3, 999, 9, 9},
        {-1, 192, 0, 1},       // signed comparison
        {5, 177, 5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CScript::ApplyOperator(c.left, c.code, c.right), c.result) << c.left << " " << c.code << " " << c.right;
}

TEST(ScriptVariables, NamesMatchExactlyAndOnlyExistingOnesAreSet) {
    ScriptBench bench;
    auto s = bench.load("exit");
    s->m_vecVars.push_back({1, "a"});
    s->m_vecVars.push_back({2, "a "});
    s->m_vecVars.push_back({3, "A"});
    EXPECT_EQ(s->GetVar("a", true), 1);
    EXPECT_EQ(s->GetVar("a ", true), 2);
    EXPECT_EQ(s->GetVar("A", true), 3);
    EXPECT_EQ(s->GetVar("b", false), -1);
    EXPECT_TRUE(s->SetVar("a ", 7));
    EXPECT_EQ(s->GetVar("a ", true), 7);
    EXPECT_EQ(s->GetVar("a", true), 1);
    EXPECT_FALSE(s->SetVar("b", 7));
    EXPECT_EQ(s->m_vecVars.size(), 3u);
    EXPECT_TRUE(bench.messages().empty());  // the lookup of "b" did not report
}

}  // namespace
