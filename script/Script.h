// CScript: the interpreter of one run of one script, a small text program stored as an entry
// of the script package. The game object creates it for a script name, runs it, holds it while
// it waits for a talk box or a map change, and deletes it once it has finished or could not
// start. Each stored line is one command: one of the language's own (CommandTable.cpp) or one
// of the rows that the game hands to the script when it creates it, which call the game
// object's operations; if/else/endif blocks are paired into SIfBlock records before the run.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ScriptText.h"

class CGame;
class CLog;
class CQPK_File;
struct SScriptCommand;

// One paired block: the line indices of its if, else (-1 when it has none) and endif lines.
struct SIfBlock {
    int nIfLine = 0;
    int nElseLine = -1;
    int nEndifLine = 0;
    SIfBlock* pNext = nullptr;
};

// A stack of ints of a capacity fixed at construction.
class CIntStack {
public:
    explicit CIntStack(int capacity);
    // False, changing nothing, when the stack is full.
    bool Push(int value);
    // False, changing nothing, when the stack is empty.
    bool Pop(int& value);

    std::unique_ptr<int[]> m_pData;
    int m_nCount = 0;
    int m_nCapacity = 0;
};

// A script variable, made by the command SetInt and never removed.
struct SScriptVar {
    int nValue = 0;
    std::string strName;
};

class CScript {
public:
    // The stores are as large as the loader's limits ask: each text and the NUL behind it.
    static constexpr int kLines = scripttext::kMaxLines;  // slots of the line store
    static constexpr int kLineBytes = static_cast<int>(scripttext::kMaxLineBytes) + 2;  // a line and its line feed
    static constexpr int kArgSlots = scripttext::kMaxArgs + 1;  // slot 0 the command name, then the arguments
    static constexpr int kArgBytes = static_cast<int>(scripttext::kMaxPartBytes) + 1;
    static constexpr int kNameBytes = static_cast<int>(scripttext::kMaxNameBytes) + 1;
    static constexpr int kStackCapacity = 255;

    // Results of BuildIfTable.
    static constexpr int kPairStackFault = 0;  // a stack overflowed, or an endif without an open block
    static constexpr int kPairOpen = 1;        // a block or an else line left open
    static constexpr int kPairOk = 2;

    // Kinds of FindIfBlock.
    static constexpr int kIfLine = 0;
    static constexpr int kElseLine = 1;
    static constexpr int kEndifLine = 2;

    // The error value of a string argument: one line feed.
    static constexpr const char* kStringError = "\n";

    // Opens its own reader on the script package; a package that cannot be opened shows up
    // as a failed load. The commands are the language's own and the rows handed over, which
    // stay the caller's and must outlive the script; their bodies get the game object.
    CScript(const char* name, CGame* game, const char* packageFile, std::span<const SScriptCommand> commands);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reads the entry into the line store. False, with a log line, when the entry is missing
    // or unreadable, or when the script breaks a limit of the line store (ScriptText.h).
    bool LoadScript(const char* path);
    // Pairs the if, else and endif lines into block records (kPair... results).
    int BuildIfTable();
    // The first block whose if, else or endif line (by kind) is the line index; null for none.
    SIfBlock* FindIfBlock(int line, int kind);

    // Splits the current line into the parse slots; true when it has a "(" without a ")"
    // behind its last comma (logged).
    bool ParseLine();
    // The string value of argument n (1 to 29): a quoted text without its first and last
    // byte, or a bare word beginning with an ASCII letter; else the error value, logged.
    void GetStringArg(int n, char (&out)[kArgBytes]);
    // The integer value of argument n: a decimal number, a variable, or one operation between
    // two of them; -1 for an error.
    int GetIntArg(int n);
    // The code of an operator token; -1 for a token not in the table.
    static int ParseOperator(std::string_view token);
    // The result of an operator code on two values (32-bit with wrap-around); an unknown code
    // gives the right value, a division or remainder by 0 and INT_MIN / -1 give -1.
    static int ApplyOperator(int left, int code, int right);
    // The value of the variable with exactly that name, -1 when there is none (logged when
    // report is set).
    int GetVar(std::string_view name, bool report);
    // Stores the value into the variable with exactly that name; false when there is none.
    bool SetVar(std::string_view name, int value);

    // Loads, pairs and runs until the first pause or stop: 0 when loading or pairing failed
    // (nothing ran), else 1.
    int Run();
    // Runs on from the current line until the next pause or stop. Always 1.
    int Continue();
    // Executes the current line: false to go on, true to stop.
    bool ExecuteLine();
    int IsFinished() const { return m_bFinished; }
    void SetPaused(int paused) { m_bPaused = paused ? 1 : 0; }

    // A message about the current line: each "%d" of the pattern takes the line number
    // (index plus 1), each "%s" the next text; the texts are never read as a pattern.
    void LogLine(const char* pattern, std::string_view text1 = {}, std::string_view text2 = {});
    // The variable named exactly so, or null.
    SScriptVar* FindVar(std::string_view name);

    std::unique_ptr<CQPK_File> m_pPackage;
    std::vector<SScriptVar> m_vecVars;
    CGame* m_pGame = nullptr;
    std::unique_ptr<SIfBlock> m_pIfHead;  // a placeholder; the records follow through pNext
    int m_nCurLine = 0;
    std::unique_ptr<CLog> m_pLog;
    char m_szLines[kLines][kLineBytes];  // empty behind the last stored line
    char m_szArgs[kArgSlots][kArgBytes];  // empty until a line writes them; kept from line to line
    int m_bFinished = 0;
    int m_bPaused = 0;
    char m_szName[kNameBytes];
    // The rows handed over, beside the language's own; a pointer and a count, since the row
    // type is only declared here.
    const SScriptCommand* m_pCommands = nullptr;
    std::size_t m_nCommands = 0;

private:
    bool m_bNameTooLong = false;  // the name given did not fit m_szName; Run refuses it
};
