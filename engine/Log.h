// The engine log "GameEngine.log": every engine and game object keeps its own CLog on the same
// file and appends time-stamped lines to it, opening and closing the file for each line.
#pragma once

#include <string>
#include <string_view>

class CLog {
public:
    // The log's file name: every owner but the game object and the mission book opens it by
    // this relative name, so that all lines land in the current directory's one file.
    static constexpr const char* kFileName = "GameEngine.log";

    // The log's path in a folder the system gave (the current directory at start-up): the
    // folder, a slash unless it already ends in one (a root), and kFileName. Joined with a
    // slash, so that a backslash in a folder's name stays part of that name.
    static std::string PathIn(std::string_view folder);

    // Keeps the path whole (a Linux path may run to 4096 bytes, so a fixed field would send
    // the lines elsewhere); with truncate, create or empty the file and write the banner line.
    CLog(const char* path, bool truncate);

    // Formats printf-style into 1024 bytes and appends one line
    // "(y/m/d  h:m:s:ms)----->message" with the UTC date and the UTC hour plus 8 (not wrapped).
    // A file that cannot be opened loses the line.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* GetPath() const { return m_strPath.c_str(); }

private:
    std::string m_strPath;
};
