/*
 * Appends time-stamped text lines to one log file, opening and closing it through the platform
 * layer on each Write. The constructor only stores the path, and with truncate rewrites the file
 * to hold just the banner. Each Write formats the message, prefixes the stamp, converts line ends
 * and appends the result in one call.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/file.h"
#include "plat/system.h"

CLog::CLog(const char* path, bool truncate) : m_strPath(path ? path : "") {
    if (truncate) {
        std::FILE* f = plat::openFile(m_strPath, "wb");
        if (f) {
            std::string banner = plat::textModeLines("\t\t..::Game Log::..\n");
            std::fwrite(banner.data(), 1, banner.size(), f);
            std::fclose(f);
        }
    }
}

std::string CLog::PathIn(std::string_view folder) {
    std::string path(folder);
    // For example, "/home/x" gives "/home/x/GameEngine.log", while an empty folder gives
    // "/GameEngine.log".
    if (path.empty() || path.back() != '/') path += '/';
    path += kFileName;
    return path;
}

void CLog::Write(const char* format, ...) {
    char message[1024];
    std::memset(message, 0, sizeof message);
    va_list args;
    va_start(args, format);
    // A longer message is cut to 1023 bytes, and the zeroed buffer keeps it terminated.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    plat::SystemTime t = plat::systemTimeUtc();
    char stamp[96];
    const int stampLength = std::snprintf(stamp, sizeof stamp, "(%d/%d/%d  %d:%d:%d:%d)----->", t.year, t.month, t.day,
                                          t.hour + 8, t.minute, t.second, t.milliseconds);
    // The line in text mode, built in one buffer: room for every LF of the message as CR LF.
    const std::string_view text(message, std::strlen(message));
    std::string line;
    line.reserve(static_cast<std::size_t>(stampLength) + 2 * text.size() + 2);
    plat::appendTextModeLines(line, stamp);
    plat::appendTextModeLines(line, text);
    line += "\r\n";
    plat::appendFile(m_strPath, line);
}
