// The script packer: the demo's scripts are written in UTF-8 with any line ends in
// content/script/; the game reads 8-bit GBK text with CR LF line ends from the script package.
// The packer converts them and refuses, naming the file and the line, any text that GBK
// cannot hold or that the game's script loader would not take as written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tools {

// The GBK bytes of a script source: a leading byte-order mark dropped, every line (ended by
// LF or CR LF, the last one possibly by nothing) converted and ended by CR LF. False, with the
// reason and its line in error, for invalid UTF-8, a character GBK lacks, a zero byte, a
// carriage return inside a line, and a text that breaks a limit of the script loader.
bool scriptToGbk(std::string_view utf8, std::string& gbk, std::string& error);

// Converts every file named *.gsp under the source folder into the same relative path under
// the output folder (made when missing), rewriting only files whose bytes changed, and removes
// every other file of the output folder. Other source files are passed over. A script's entry
// path (folders joined by backslashes) must be ASCII and fit the loader's 99 bytes. False with
// "<file>: <reason>" in error when a script is refused; the output folder is then unchanged.
bool convertScripts(const std::filesystem::path& source, const std::filesystem::path& out, std::string& error);

}  // namespace tools
