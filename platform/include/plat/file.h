// Files as the game names them: relative Windows-style paths ("data\items.itm") turned into
// host paths, text-mode line ends (each LF written as CR LF), whole-file reads and writes that
// either succeed entirely or leave the old file, and the check that keeps data-given names in
// their folder.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A game path (relative, GBK) with its backslash separators made slashes; a backslash that is
// the second byte of a GBK character stays. A path that begins with '/' is the host's already
// (a folder the system gave, the program's names joined to it with '/') and is kept as it is.
std::string hostPath(std::string_view gamePath);

// fopen of a game path. Mode as the C library's; text mode is the caller's business (see
// textModeLines), so "w" and "wb" open the same way here. A file opened for reading (a mode
// beginning with 'r') must be a regular file: a folder, a FIFO, a device or a socket, also
// behind a symbolic link, is not opened and counts as missing (null). The open itself cannot
// block, as an open of a FIFO without a writer would.
std::FILE* openFile(std::string_view gamePath, const char* mode);

// What a Windows text-mode stream writes for these bytes: every LF becomes CR LF. The second
// form appends them to out.
std::string textModeLines(std::string_view bytes);
void appendTextModeLines(std::string& out, std::string_view bytes);

// Appends bytes to a file (creating it); false when it cannot be opened or written.
bool appendFile(std::string_view gamePath, std::string_view bytes);

// The most that readFile takes unless its caller says otherwise: more than any file the game
// or the launcher reads whole (INI files, saves, the cursor), far less than a file of holes
// that claims gigabytes.
inline constexpr std::size_t kMaxReadFileBytes = std::size_t{64} << 20;

// What a whole-file read came to.
enum class ReadStatus {
    ok,
    missing,     // no such file, or no such folder on its way (a dangling link as well)
    notRegular,  // a folder, a FIFO, a device or a socket, also behind a link: never opened
    tooLarge,    // longer than the caller takes: refused before it is read, or as soon as it grows past
    unreadable,  // anything else: no permission, a loop of links, a read that fails
};
struct FileRead {
    ReadStatus status = ReadStatus::missing;
    std::vector<unsigned char> bytes;  // the whole file when status is ok, else empty
};

// Reads a whole regular file of at most maxBytes bytes, and says why when it cannot: for a
// reader that answers each case in its own way (a missing file is created, an unreadable one
// is left alone).
FileRead readWholeFile(std::string_view gamePath, std::size_t maxBytes = kMaxReadFileBytes);

// readWholeFile for the readers to which every failure is the same: nothing unless ok.
std::optional<std::vector<unsigned char>> readFile(std::string_view gamePath,
                                                   std::size_t maxBytes = kMaxReadFileBytes);

// Size of a file in bytes, -1 when it is missing or not a regular file.
long long fileSize(std::string_view gamePath);

// Writes the whole file through a temporary file in the same folder: write, fsync, rename over
// the old file, fsync of the folder. True once the new content is in place under its name.
// Any failure before the rename gives false with the old file untouched and the temporary
// file removed. folderSynced, when given, tells whether the folder's sync after the rename
// worked: when it failed the new content is in place but may not outlast a power cut. The
// folder must exist. The headless backend can make the write fail at a byte offset
// (writeFailOffset) and the steps "atomicWrite.fsync", "atomicWrite.rename" and
// "atomicWrite.syncFolder" fail (failureInjected).
bool writeFileAtomic(std::string_view gamePath, std::string_view bytes, bool* folderSynced = nullptr);

// Writes a file under a name that must not exist yet, whole or not at all: written; exists
// (nothing changed, nothing left behind); failed (likewise).
enum class NewFileResult { written, exists, failed };
NewFileResult writeNewFile(std::string_view gamePath, std::string_view bytes);

// True for a plain file name or a relative path that stays inside its folder: not empty, no
// leading separator or drive, no "." or ".." component, no control characters.
bool isContainedName(std::string_view name);
// True for a file directly inside its folder: a contained name without any folder part.
bool isPlainFileName(std::string_view name);

}  // namespace plat
