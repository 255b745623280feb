/*
 * Splits a script's text into checked stored lines, using splitCommand on each kept line to check
 * its name and argument sizes. Stored texts are views into the caller's text, which must outlive
 * them.
 */
#include "ScriptText.h"

namespace scripttext {

Result splitLines(std::string_view text, std::vector<Line>& lines) {
    // On a fault the vector keeps the lines stored before the faulting one.
    lines.clear();
    Result result;
    std::size_t start = 0;
    int fileLine = 1;
    while (start < text.size()) {
        const std::size_t cr = text.find('\r', start);
        const bool last = cr == std::string_view::npos;
        const std::size_t end = last ? text.size() : cr;
        const std::string_view raw = text.substr(start, end - start);
        const std::size_t lead = raw.find_first_not_of(" \t");
        // A line of only blanks and tabs has no lead and is dropped like a comment line.
        if (lead != std::string_view::npos && raw.compare(lead, 2, "//") != 0) {
            const int number = static_cast<int>(lines.size()) + 1;
            // Length is checked before count, so a 151st stored line that is also too long reports
            // LineTooLong.
            if (raw.size() > kMaxLineBytes) return {Fault::LineTooLong, number, fileLine, 0};
            if (number > kMaxLines) return {Fault::TooManyLines, number, fileLine, 0};
            const Line line{raw.substr(lead), fileLine};
            const Command command = splitCommand(line.text);
            if (command.name.size() > kMaxPartBytes) return {Fault::NameTooLong, number, fileLine, 0};
            if (command.args.size() > static_cast<std::size_t>(kMaxArgs)) return {Fault::TooManyArgs, number, fileLine, 0};
            for (std::size_t i = 0; i < command.args.size(); ++i)
                if (command.args[i].size() > kMaxPartBytes)
                    return {Fault::ArgTooLong, number, fileLine, static_cast<int>(i) + 1};
            lines.push_back(line);
        }
        if (last) break;
        // The byte after the carriage return is skipped, whatever it is; a text that ends in
        // a carriage return ends there.
        start = cr + 2;
        ++fileLine;
    }
    return result;
}

Command splitCommand(std::string_view line) {
    Command command;
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) {
        command.name = line;
        return command;
    }
    command.name = line.substr(0, open);
    command.parenthesis = true;
    std::size_t from = open + 1;
    // Commas count even after a ")": "Say(a,b)c,d)" gives args "a", "b)c" and "d".
    for (std::size_t comma = line.find(',', from); comma != std::string_view::npos; comma = line.find(',', from)) {
        command.args.push_back(line.substr(from, comma - from));
        from = comma + 1;
    }
    const std::size_t close = line.find(')', from);
    // Unclosed, the text behind the last comma is not kept as an argument.
    if (close == std::string_view::npos) return command;
    command.args.push_back(line.substr(from, close - from));
    command.closed = true;
    return command;
}

}  // namespace scripttext
