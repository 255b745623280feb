// Loading a script into the line store, pairing its blocks, reading arguments and expressions,
// the variables, and the run loop.
#include "Script.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <string>

#include "CommandTable.h"
#include "Log.h"
#include "QPK_File.h"
#include "plat/system.h"

namespace {

// "第 %d 行错误：不存在脚本指令%s\n"
constexpr const char* kUnknownCommand =
    "\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB2\xBB\xB4\xE6\xD4\xDA\xBD\xC5\xB1\xBE\xD6\xB8\xC1\xEE%s\n";
// "脚本第 %d 行错误:第 %d 个参数必须是字符串\n"
constexpr const char* kNotAString =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3:\xB5\xDA %d \xB8\xF6\xB2\xCE\xCA\xFD\xB1\xD8\xD0\xEB"
    "\xCA\xC7\xD7\xD6\xB7\xFB\xB4\xAE\n";
// "脚本第 %d 行错误：变量名%s未定义"
constexpr const char* kNoSuchVariable =
    "\xBD\xC5\xB1\xBE\xB5\xDA %d \xD0\xD0\xB4\xED\xCE\xF3\xA3\xBA\xB1\xE4\xC1\xBF\xC3\xFB%s\xCE\xB4\xB6\xA8\xD2\xE5";

// Log texts for the two ways BuildIfTable can fail.
constexpr const char* kPairStackFaultText =
    "ERROR:The counts of if/else/endif is out of the range of the stack,or there is an unwanted /'endif/'";
constexpr const char* kPairOpenText = "ERROR:The counts of 'if'/'else' and 'endif' are not in pairs.";

// The operator characters in the order the integer reading looks for them.
constexpr std::string_view kOperatorChars = "*/%+-<>^|&=";

// These test ASCII only, so bytes of GBK text match neither.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies a text into a slot of `size` bytes, zero-filled behind it; the loader keeps every
// text within its slot, the cut only guards the slot.
void CopySlot(char* slot, std::size_t size, std::string_view text) {
    std::memset(slot, 0, size);
    // Cutting at size - 1 keeps a terminating zero, so size must be at least 1.
    if (!text.empty()) std::memcpy(slot, text.data(), std::min(text.size(), size - 1));
}

// The pattern with each "%d" or "%s" replaced by the next of the values, in order.
std::string Substitute(const char* pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (const char* p = pattern; *p; ++p) {
        // Only %d and %s are replaced, each by the next value as text. Any other % is copied as it
        // is, and a pattern running out of values gets nothing. For example, "a %d b %s" with
        // {"3", "x"} gives "a 3 b x".
        if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
            if (next != values.end()) out += *next++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void LogNameTooLong(CLog& log, const std::string& name) {
    log.Write("script name %s is longer than %zu bytes.", name.c_str(), scripttext::kMaxNameBytes);
}

}  // namespace

// A capacity of zero or less still allocates one int, but keeps the capacity as given, so every
// Push fails.
CIntStack::CIntStack(int capacity) : m_pData(new int[capacity > 0 ? capacity : 1]), m_nCapacity(capacity) {}

bool CIntStack::Push(int value) {
    // A full stack refuses the value rather than growing; BuildIfTable turns that into
    // kPairStackFault.
    if (m_nCount >= m_nCapacity) return false;
    m_pData[m_nCount++] = value;
    return true;
}

bool CIntStack::Pop(int& value) {
    if (m_nCount <= 0) return false;
    value = m_pData[--m_nCount];
    return true;
}

CScript::CScript(const char* name, CGame* game, const char* packageFile, std::span<const SScriptCommand> commands)
    : m_pPackage(std::make_unique<CQPK_File>()),
      m_pGame(game),
      m_pIfHead(std::make_unique<SIfBlock>()),
      m_pLog(std::make_unique<CLog>(CLog::kFileName, false)),
      m_pCommands(commands.data()),
      m_nCommands(commands.size()) {
    // Zeroed lines make an unloaded script's first line empty, so ExecuteLine treats it as
    // finished.
    std::memset(m_szLines, 0, sizeof m_szLines);
    std::memset(m_szArgs, 0, sizeof m_szArgs);
    const std::string given = name ? name : "";
    CopySlot(m_szName, sizeof m_szName, given);
    // An over-long name is flagged here, so Run later does nothing.
    if (given.size() > scripttext::kMaxNameBytes) {
        m_bNameTooLong = true;
        LogNameTooLong(*m_pLog, given);
    }
    // The package stays open for the script's lifetime and is closed in the destructor.
    m_pPackage->Open(packageFile ? packageFile : "");
}

CScript::~CScript() {
    // The head node is owned by its unique_ptr; the nodes after it are raw and freed here.
    SIfBlock* block = m_pIfHead->pNext;
    while (block) {
        SIfBlock* next = block->pNext;
        delete block;
        block = next;
    }
    m_pIfHead->pNext = nullptr;
    m_pPackage->Close();
}

void CScript::LogLine(const char* pattern, std::string_view text1, std::string_view text2) {
    // Line numbers in these messages are 1-based.
    const std::string line = std::to_string(m_nCurLine + 1);
    m_pLog->Write("%s", Substitute(pattern, {line, text1, text2}).c_str());
}

bool CScript::LoadScript(const char* path) {
    const std::string name = path ? path : "";
    if (name.size() > scripttext::kMaxNameBytes) {
        LogNameTooLong(*m_pLog, name);
        return false;
    }
    if (!m_pPackage->FindEntry(name.c_str())) {
        plat::trace(("can not fine script:" + name + "\n").c_str());
        m_pLog->Write("can not find script file:%s in qpk file.", name.c_str());
        return false;
    }
    const int size = m_pPackage->GetSize();
    if (size > scripttext::kMaxTextBytes) {
        m_pLog->Write("script %s is larger than %d bytes.", name.c_str(), scripttext::kMaxTextBytes);
        return false;
    }
    // The extra zero byte terminates the text once Read fills the first size bytes.
    std::vector<char> buffer(static_cast<std::size_t>(size < 0 ? 0 : size) + 1, 0);
    if (size < 0 || !m_pPackage->Read(buffer.data(), 0)) {
        m_pLog->Write("can not read script file:%s in qpk file.", name.c_str());
        return false;
    }
    // strlen stops at the first zero byte, so text after an embedded zero is ignored.
    const std::string_view text(buffer.data(), std::strlen(buffer.data()));

    // A script that breaks a limit of the line store or of the parse slots is refused whole,
    // with its line in the log, rather than cut where it would overflow.
    std::vector<scripttext::Line> lines;
    const scripttext::Result result = scripttext::splitLines(text, lines);
    switch (result.fault) {
    case scripttext::Fault::None:
        break;
    case scripttext::Fault::LineTooLong:
        m_pLog->Write("script %s: line %d is longer than %zu bytes.", name.c_str(), result.line,
                      scripttext::kMaxLineBytes);
        return false;
    case scripttext::Fault::TooManyLines:
        m_pLog->Write("script %s holds more than %d lines.", name.c_str(), scripttext::kMaxLines);
        return false;
    case scripttext::Fault::NameTooLong:
        m_pLog->Write("script %s: line %d: the command name is longer than %zu bytes.", name.c_str(), result.line,
                      scripttext::kMaxPartBytes);
        return false;
    case scripttext::Fault::ArgTooLong:
        m_pLog->Write("script %s: line %d: argument %d is longer than %zu bytes.", name.c_str(), result.line,
                      result.arg, scripttext::kMaxPartBytes);
        return false;
    case scripttext::Fault::TooManyArgs:
        m_pLog->Write("script %s: line %d has more than %d arguments.", name.c_str(), result.line,
                      scripttext::kMaxArgs);
        return false;
    }

    // Cleared again so that no line from an earlier load survives behind the new last line. Each
    // line is stored with a '\n', which the exact compares in BuildIfTable rely on.
    std::memset(m_szLines, 0, sizeof m_szLines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string stored(lines[i].text);
        stored += '\n';
        CopySlot(m_szLines[i], kLineBytes, stored);
    }
    return true;
}

int CScript::BuildIfTable() {
    // ifs holds the lines of open ifs, elses holds their else lines, and flags saves each
    // enclosing block's elseFlag across a nested if.
    CIntStack ifs(kStackCapacity), elses(kStackCapacity), flags(kStackCapacity);
    int elseFlag = 0;
    SIfBlock* tail = m_pIfHead.get();
    while (tail->pNext) tail = tail->pNext;

    for (int i = 0; i < kLines; ++i) {
        const char* line = m_szLines[i];
        if (std::strncmp(line, "if(", 3) == 0) {
            if (!ifs.Push(i) || !flags.Push(elseFlag)) return kPairStackFault;
            elseFlag = 0;
        } else if (std::strcmp(line, "else\n") == 0) {
            if (!elses.Push(i)) return kPairStackFault;
            elseFlag = 1;
        } else if (std::strcmp(line, "endif\n") == 0) {
            auto block = std::make_unique<SIfBlock>();
            block->nElseLine = -1;
            if (!ifs.Pop(block->nIfLine)) return kPairStackFault;
            // An if block without an else pops no else line, so nElseLine stays -1.
            if (elseFlag == 1 && !elses.Pop(block->nElseLine)) return kPairStackFault;
            if (!flags.Pop(elseFlag)) return kPairStackFault;
            block->nEndifLine = i;
            tail->pNext = block.release();
            tail = tail->pNext;
        } else if (std::strcmp(line, "end\n") == 0) {
            // Pairing stops at the first "end" line; lines after it are never paired.
            break;
        }
    }
    // Ifs or elses left open give kPairOpen. An endif with no open if has already failed its Pop
    // and returned kPairStackFault.
    return ifs.m_nCount > 0 || elses.m_nCount > 0 ? kPairOpen : kPairOk;
}

SIfBlock* CScript::FindIfBlock(int line, int kind) {
    for (SIfBlock* block = m_pIfHead->pNext; block; block = block->pNext) {
        // Any kind other than the if or else kind searches endif lines; the first block that
        // matches wins.
        const int at = kind == kIfLine ? block->nIfLine : kind == kElseLine ? block->nElseLine : block->nEndifLine;
        if (at == line) return block;
    }
    return nullptr;
}

bool CScript::ParseLine() {
    // A line index out of range counts as a parse failure.
    if (m_nCurLine < 0 || m_nCurLine >= kLines) return true;
    std::string_view line(m_szLines[m_nCurLine]);
    // The stored newline is dropped before splitting.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const scripttext::Command command = scripttext::splitCommand(line);
    CopySlot(m_szArgs[0], kArgBytes, command.name);
    // The loader keeps lines to 29 arguments; the bound only guards the slots.
    for (std::size_t i = 0; i < command.args.size() && i + 1 < kArgSlots; ++i)
        CopySlot(m_szArgs[i + 1], kArgBytes, command.args[i]);
    if (command.parenthesis && !command.closed) {
        m_pLog->Write("error %d line:script command error,a script command must contain ')'.", m_nCurLine);
        return true;
    }
    return false;
}

void CScript::GetStringArg(int n, char (&out)[kArgBytes]) {
    // Slot 0 holds the command name, so n must be in 1..kArgSlots-1.
    const std::string_view slot = n >= 1 && n < kArgSlots ? std::string_view(m_szArgs[n]) : std::string_view();
    if (!slot.empty() && slot.front() == '"') {
        // The first and the last byte go, whatever the last is; a lone quote leaves nothing.
        CopySlot(out, kArgBytes, slot.size() >= 2 ? slot.substr(1, slot.size() - 2) : std::string_view());
    } else if (!slot.empty() && IsLetter(slot.front())) {
        // An unquoted argument starting with a letter is taken whole, as a variable name.
        CopySlot(out, kArgBytes, slot);
    } else {
        LogLine(kNotAString, std::to_string(n));
        // kStringError marks the failure for ExecuteLine to detect.
        CopySlot(out, kArgBytes, kStringError);
    }
}

int CScript::GetIntArg(int n) {
    const std::string_view s = n >= 1 && n < kArgSlots ? std::string_view(m_szArgs[n]) : std::string_view();

    // An operand: the leading decimal digits (capped at INT_MAX), else a variable's value.
    auto operand = [this](std::string_view text) -> int {
        // An empty or non-digit operand is looked up as a variable, which logs and gives -1 when
        // it is missing.
        if (text.empty() || !IsDigit(text.front())) return GetVar(text, true);
        std::int64_t value = 0;
        for (char c : text) {
            if (!IsDigit(c)) break;
            value = value * 10 + (c - '0');
            // For example, "99999999999" gives INT_MAX, and "12ab" gives 12.
            if (value > INT_MAX) return INT_MAX;
        }
        return static_cast<int>(value);
    };

    // The first operator character of the list that occurs in the text, at its first
    // occurrence: the list's order decides, not the position in the text.
    std::size_t first = std::string_view::npos;
    // Example "x<=5": '<' is the first character of the list found, at 1, and the backward scan
    // finds '=' at 2, so the token is "<=" (193), left is "x" and right is "5".
    for (char c : kOperatorChars) {
        first = s.find(c);
        if (first != std::string_view::npos) break;
    }
    if (first == std::string_view::npos) return operand(s);

    // The last operator character of the list, scanning it backwards, at its last occurrence.
    std::size_t last = std::string_view::npos;
    for (auto it = kOperatorChars.rbegin(); it != kOperatorChars.rend(); ++it) {
        last = s.rfind(*it);
        if (last != std::string_view::npos) break;
    }
    // When the last position comes before the first, the token runs from first to the end. A token
    // not in the table gives code -1 and falls to the default branch.
    const std::string_view token = last >= first ? s.substr(first, last - first + 1) : s.substr(first);
    const int code = ParseOperator(token);
    const int left = operand(s.substr(0, first));
    // A -1 operand ends the expression with -1, including a variable that holds -1.
    if (left == -1) return -1;
    const int right = operand(s.substr(last + 1));
    if (right == -1) return -1;
    return ApplyOperator(left, code, right);
}

int CScript::ParseOperator(std::string_view token) {
    static constexpr struct {
        std::string_view token;
        int code;
    } kOperators[] = {
        {"*", 240},   {"/", 241},   {"%", 242},   {"+", 224},   {"-", 225},   {"<<", 208}, {">>", 209},
        {"<", 192},   {"<=", 193},  {">", 194},   {">=", 195},  {"==", 176},  {"<>", 177}, {"&", 160},
        {"^", 144},   {"|", 128},   {"&&", 112},  {"||", 96},   {"=", 80},    {"+=", 81},  {"-=", 82},
        {"*=", 83},   {"/=", 84},   {"%=", 85},   {">>=", 86},  {"<<=", 87},  {"&=", 88},  {"^=", 89},
        {"|=", 90},
    };
    // An exact match is required; a token not in the table gives -1.
    for (const auto& op : kOperators)
        if (op.token == token) return op.code;
    return -1;
}

int CScript::ApplyOperator(int left, int code, int right) {
    // The compound assignments give the result of their operator and assign nothing.
    static constexpr int kCompound[] = {224, 225, 240, 241, 242, 209, 208, 160, 144, 128};
    // The compound codes 81..90 map in order, so "+=" (81) becomes 224, addition, and "|=" (90)
    // becomes 128.
    if (code >= 81 && code <= 90) code = kCompound[code - 81];

    // Unsigned arithmetic wraps modulo 2^32 instead of overflowing signed ints, so INT_MAX + 1
    // gives INT_MIN.
    const auto l = static_cast<std::uint32_t>(left);
    const auto r = static_cast<std::uint32_t>(right);
    switch (code) {
    case 240:
        return static_cast<int>(l * r);
    case 241:
    case 242:
        // No quotient exists for these; they give the error value.
        if (right == 0 || (left == INT_MIN && right == -1)) return -1;
        return code == 241 ? left / right : left % right;
    case 224:
        return static_cast<int>(l + r);
    case 225:
        return static_cast<int>(l - r);
    case 208:
        // The shift count is masked to 0..31.
        return static_cast<int>(l << (r & 31));
    case 209:
        return left >> (r & 31);
    case 192:
        return left < right;
    case 193:
        return left <= right;
    case 194:
        return left > right;
    case 195:
        return left >= right;
    case 176:
        return left == right;
    case 177:
        return left != right;
    case 160:
        return left & right;
    case 144:
        return left ^ right;
    case 128:
        return left | right;
    case 112:
        return left != 0 && right != 0;
    case 96:
        return left != 0 || right != 0;
    default:
        return right;  // "=" and every token not in the table
    }
}

SScriptVar* CScript::FindVar(std::string_view name) {
    // Returns the first variable with the name; names are compared exactly.
    for (SScriptVar& var : m_vecVars)
        if (var.strName == name) return &var;
    return nullptr;
}

int CScript::GetVar(std::string_view name, bool report) {
    if (const SScriptVar* var = FindVar(name)) return var->nValue;
    if (report) LogLine(kNoSuchVariable, name);
    // The same -1 is returned for a missing variable and for one that holds -1.
    return -1;
}

bool CScript::SetVar(std::string_view name, int value) {
    SScriptVar* var = FindVar(name);
    // Never creates a variable; a missing one gives false.
    if (!var) return false;
    var->nValue = value;
    return true;
}

int CScript::Run() {
    // Returns 0 on any load or pairing failure; otherwise Continue decides, and it returns 1.
    if (m_bNameTooLong || !LoadScript(m_szName)) return 0;
    const int paired = BuildIfTable();
    if (paired == kPairStackFault) {
        m_pLog->Write("%s", kPairStackFaultText);
        return 0;
    }
    if (paired == kPairOpen) {
        m_pLog->Write("%s", kPairOpenText);
        return 0;
    }
    return Continue();
}

int CScript::Continue() {
    // A finished script returns 1 without running another line.
    if (m_bFinished) return 1;
    for (;;) {
        if (ExecuteLine()) {
            m_bFinished = 1;
            return 1;
        }
        // If and Else set m_nCurLine to an else or endif line, so this step moves past that line.
        ++m_nCurLine;
        // The pause is tested after advancing, so resuming starts on the next line. Continue never
        // clears m_bPaused.
        if (m_bPaused) return 1;
    }
}

bool CScript::ExecuteLine() {
    // Behind the last stored line the script has finished.
    if (m_nCurLine < 0 || m_nCurLine >= kLines || m_szLines[m_nCurLine][0] == 0) return true;
    if (ParseLine()) return true;

    // The language's rows are searched first, so a handed-over row with the same name is never
    // reached.
    const SScriptCommand* command = FindScriptCommand(m_szArgs[0], {m_pCommands, m_nCommands});
    if (!command) {
        LogLine(kUnknownCommand, m_szArgs[0]);
        return true;
    }

    // Every argument is read, each logging its own fault, before any is tested.
    char strings[kArgSlots][kArgBytes];
    SScriptCall call{*this, m_pGame};
    bool bad = false;
    int result = 0;
    // The loop stops at the end of szArgs; kinds beyond kArgSlots - 1 are ignored.
    for (int i = 1; i < kArgSlots && command->szArgs[i - 1]; ++i) {
        const char kind = command->szArgs[i - 1];
        if (kind == 'n' || kind == 'd') {
            call.n[i] = GetIntArg(i);
            // -1 is an error only for 'n'; a 'd' argument passes -1 on.
            bad |= kind == 'n' && call.n[i] == -1;
        } else {
            GetStringArg(i, strings[i]);
            call.s[i] = strings[i];
            bad |= std::strcmp(strings[i], kStringError) == 0;
        }
    }
    if (bad) return true;
    for (int i = 1; i < kArgSlots && command->szArgs[i - 1]; ++i) {
        const char kind = command->szArgs[i - 1];
        // A 'v' or 'w' variable must exist and must not hold -1; only 'v' logs when it is missing.
        if ((kind == 'v' || kind == 'w') && GetVar(call.s[i], kind == 'v') == -1) return true;
    }

    result = command->pfnBody(call);
    // A body that stops the script skips the result store and the after-action.
    if (call.bStop) return true;
    for (int i = 1; i < kArgSlots && command->szArgs[i - 1]; ++i)
        if (command->szArgs[i - 1] == 'v') SetVar(call.s[i], result);

    // A pause returns false, so Continue still advances before it returns.
    switch (command->nAfter) {
    case SA_PAUSE:
        m_bPaused = 1;
        return false;
    case SA_PAUSE_IF:
        if (result != 0) m_bPaused = 1;
        return false;
    case SA_STOP:
        m_bFinished = 1;
        return true;
    default:
        return false;
    }
}
