#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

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

void CLog::Write(const char* format, ...) {
    char message[1024];
    std::memset(message, 0, sizeof message);
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    plat::SystemTime t = plat::systemTimeUtc();
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "(%d/%d/%d  %d:%d:%d:%d)----->", t.year, t.month, t.day, t.hour + 8,
                  t.minute, t.second, t.milliseconds);
    std::string line = stamp;
    line += message;
    line += '\n';
    plat::appendFile(m_strPath, plat::textModeLines(line));
}
