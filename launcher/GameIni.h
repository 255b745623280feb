// The launcher's part of game.ini: [MDfile] NewsId, read and written the way profile strings
// are (sections and keys in any letter case, blanks around keys and values ignored), with
// every other line of the file left byte for byte as it was. The file holds 8-bit text (GBK);
// the functions that take and give ids work in UTF-8.
#pragma once

#include <cstddef>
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

// The largest game.ini the launcher reads or writes, far above any the game or the launcher
// writes; a larger one is left as it is.
inline constexpr std::size_t kIniFileMax = std::size_t{1} << 20;

// [MDfile] NewsId of game.ini text as ReadNewsId gives it: at most 255 characters (as the value
// was always read), decoded from GBK.
std::string NewsIdInText(std::string_view iniText);
// True when the id, stored as [MDfile] NewsId, reads back exactly as it is: not when it holds
// a CR or LF (it would add lines), starts or ends with a blank or tab or is enclosed in quotes
// (the reader takes those off), runs past 255 characters or has a character GBK lacks.
bool IsStorableNewsId(std::string_view idUtf8);
// The text with [MDfile] NewsId set to the id (in GBK), as WriteNewsId stores it; for an id
// IsStorableNewsId accepts.
std::string TextWithNewsId(std::string_view iniText, std::string_view idUtf8);

// Reads [MDfile] NewsId from the file; empty when the file or the key is missing. A path that
// is not a regular file (a FIFO, a device) counts as missing and is never read; a file larger
// than kIniFileMax is not read either (a line on standard error says so).
std::string ReadNewsId(const std::string& iniPath);

// Stores the id as [MDfile] NewsId: the whole file is rewritten through a temporary file, so
// it is either complete or untouched. False, leaving the file as it was, when the id is not
// storable (IsStorableNewsId), when the file exists but cannot be read, when it is or would
// become larger than kIniFileMax (with a line on standard error), or when the write fails.
// What is not a regular file counts as missing and is replaced by a new file.
bool WriteNewsId(const std::string& iniPath, std::string_view idUtf8);

}  // namespace launcher
