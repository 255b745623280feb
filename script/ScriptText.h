// How a script's text becomes its stored lines, and how one stored line splits into a command
// name and its arguments. CScript loads and parses with these, and the script packer in
// tools/scriptpack checks the demo's scripts with the same code, so that every script the
// packer accepts is one the game loads.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace scripttext {

inline constexpr int kMaxLines = 150;               // stored lines of one script
inline constexpr std::size_t kMaxLineBytes = 248;   // a stored line as it stood, leading blanks included
inline constexpr std::size_t kMaxPartBytes = 199;   // a command name or one argument
inline constexpr int kMaxArgs = 29;                 // arguments of one command
inline constexpr std::size_t kMaxNameBytes = 99;    // the entry path of a script
// The text of one script as its package holds it, comments and all: far above what 150 lines
// can use, and a bound on what an entry can make the loader allocate by claiming a size its
// blocks only pretend to hold.
inline constexpr int kMaxTextBytes = 16 * 1024 * 1024;

// A stored line: its text without leading blanks and tabs and without a line end, and the
// number of the file line it came from (carriage returns before it, plus 1).
struct Line {
    std::string_view text;
    int fileLine = 0;
};

enum class Fault {
    None,
    LineTooLong,  // a stored line over kMaxLineBytes
    TooManyLines,  // more than kMaxLines stored lines
    NameTooLong,   // a command name over kMaxPartBytes
    ArgTooLong,    // an argument over kMaxPartBytes
    TooManyArgs,   // more than kMaxArgs arguments
};

struct Result {
    Fault fault = Fault::None;
    int line = 0;      // the stored line at fault, counted from 1 as script messages count
    int fileLine = 0;  // the file line at fault
    int arg = 0;       // ArgTooLong: the argument's number, from 1
};

// Splits a script text (up to its first zero byte, which the caller has found) into stored
// lines. A line ends at a carriage return, and the byte after it is skipped whatever it is;
// a text without one is a single line, and a text that ends in a carriage return ends there.
// Leading blanks and tabs go; empty lines and lines beginning with "//" are dropped. Every
// stored line is then checked against the limits above; the first fault ends the split.
Result splitLines(std::string_view text, std::vector<Line>& lines);

// A stored line split as the interpreter reads it: the name before the first "(" (or the
// whole line), then the text between "(" and each following comma, anywhere on the line, and
// the last argument up to the first ")" behind the last comma. No quoting, no trimming.
struct Command {
    std::string_view name;
    std::vector<std::string_view> args;
    bool parenthesis = false;  // the line has a "("
    bool closed = false;       // ... and a ")" behind its last comma; args then holds the last one too
};
Command splitCommand(std::string_view line);

}  // namespace scripttext
