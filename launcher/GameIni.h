// The launcher's part of game.ini: [MDfile] NewsId, read and written the way profile strings
// are (sections and keys in any letter case, blanks around keys and values ignored), with
// every other line of the file left byte for byte as it was. The file holds 8-bit text (GBK);
// the functions that take and give ids work in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace launcher {

// The value of key in the first section named section, blanks trimmed and one pair of
// enclosing quotes removed; empty when either is missing.
std::string GetProfileValue(std::string_view iniText, std::string_view section, std::string_view key);

// The file text with key set to value in the first section named section: the key's line
// replaced, or a new line after the section's last entry, or a new section at the end. Line
// ends follow the file's own (CR LF when it has none). value must hold no CR or LF.
std::string SetProfileValue(std::string_view iniText, std::string_view section, std::string_view key,
                            std::string_view value);

// Reads [MDfile] NewsId from the file (at most 255 characters, as the value was always read);
// empty when the file or the key is missing.
std::string ReadNewsId(const std::string& iniPath);

// Stores the id as [MDfile] NewsId: the whole file is rewritten through a temporary file, so
// it is either complete or untouched. False, leaving the file as it was, when the id holds a
// CR or LF (it would add lines), when the file exists but cannot be read, or when the write
// fails.
bool WriteNewsId(const std::string& iniPath, std::string_view idUtf8);

}  // namespace launcher
