// Game paths on the host file system: separators become slashes, writes are whole or nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/file.h"
#include "plat/backend.h"

namespace plat {

std::string hostPath(std::string_view gamePath) {
    std::string out(gamePath);
    // An absolute path comes from the system (the current directory, the program's folder)
    // with the program's own names joined to it by slashes; a backslash in it is part of a
    // folder's name.
    if (!out.empty() && out.front() == '/') return out;
    // The names are GBK: a backslash that is the second byte of a character (a lead byte
    // 0x81-0xFE, then 0x40-0xFE but 0x7F) is no separator.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x40 && next <= 0xFE && next != 0x7F) {
                ++i;
                continue;
            }
        }
        if (c == '\\') out[i] = '/';
    }
    return out;
}

namespace {

// A failed stat or open: missing when a part of the name is not there, else unreadable.
ReadStatus failedLookup() { return errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable; }

// Opens a file for reading only when it is a regular file. Anything else would make the reader
// wait or read without end: the open of a FIFO waits for a writer and its reads for data, and
// a device such as /dev/zero never ends. The name is looked at first, so that no device is
// opened at all, and the open descriptor again, in case the name changed in between; the open
// does not block meanwhile (O_NONBLOCK, taken off again once the file is known to be regular).
// fd is -1 unless the result is ok; errno tells the C library's callers what failed.
ReadStatus openRegular(const std::string& path, int access, int& fd) {
    fd = -1;
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return failedLookup();
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return ReadStatus::notRegular;
    }
    const int opened = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return failedLookup();
    const bool examined = ::fstat(opened, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        ::close(opened);
        errno = ENXIO;
        return examined ? ReadStatus::notRegular : ReadStatus::unreadable;
    }
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(opened);
        return ReadStatus::unreadable;
    }
    fd = opened;
    return ReadStatus::ok;
}

}  // namespace

std::FILE* openFile(std::string_view gamePath, const char* mode) {
    std::string path = hostPath(gamePath);
    if (!mode || mode[0] != 'r') return std::fopen(path.c_str(), mode);
    int fd = -1;
    if (openRegular(path, std::strchr(mode, '+') ? O_RDWR : O_RDONLY, fd) != ReadStatus::ok) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

void appendTextModeLines(std::string& out, std::string_view bytes) {
    // The text between line feeds is copied whole.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t feed = bytes.find('\n', at);
        if (feed == std::string_view::npos) {
            out.append(bytes.substr(at));
            break;
        }
        out.append(bytes.substr(at, feed - at));
        out += "\r\n";
        at = feed + 1;
    }
}

std::string textModeLines(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16 + 2);
    appendTextModeLines(out, bytes);
    return out;
}

bool appendFile(std::string_view gamePath, std::string_view bytes) {
    // A plain descriptor in append mode, as fopen's "ab" opens it (created with the same
    // permissions), without a stream's buffer: the game's log appends every line this way.
    const std::string path = hostPath(gamePath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    return ok;
}

FileRead readWholeFile(std::string_view gamePath, std::size_t maxBytes) {
    FileRead result;
    int fd = -1;
    result.status = openRegular(hostPath(gamePath), O_RDONLY, fd);
    if (result.status != ReadStatus::ok) return result;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    auto failed = [](ReadStatus why) { return FileRead{why, {}}; };
    // The reads go into the result itself, sized once from the file's length (one more byte,
    // to see the end in the same read). A file may hold more than its length says (a file of
    // /proc gives 0) or grow while it is read: it is read to its end, but never past one byte
    // more than the most the caller takes.
    struct stat st{};
    if (::fstat(fd, &st) != 0) return failed(ReadStatus::unreadable);
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return failed(ReadStatus::tooLarge);
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::vector<unsigned char>& data = result.bytes;
    data.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, limit));
    for (;;) {
        const std::size_t at = data.size();
        if (at >= limit) break;
        const std::size_t room = std::min(data.capacity() > at ? data.capacity() - at : std::size_t{65536}, limit - at);
        data.resize(at + room);
        const ssize_t n = ::read(fd, data.data() + at, room);
        if (n < 0) {
            data.resize(at);
            if (errno == EINTR) continue;
            return failed(ReadStatus::unreadable);
        }
        data.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    if (data.size() > maxBytes) return failed(ReadStatus::tooLarge);
    return result;
}

std::optional<std::vector<unsigned char>> readFile(std::string_view gamePath, std::size_t maxBytes) {
    FileRead file = readWholeFile(gamePath, maxBytes);
    if (file.status != ReadStatus::ok) return std::nullopt;
    return std::move(file.bytes);
}

long long fileSize(std::string_view gamePath) {
    struct stat st{};
    std::string path = hostPath(gamePath);
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

namespace {

bool injected(const char* step) { return hasBackend() && backend().failureInjected(step); }

// Writes all bytes to fd; false on the first error (or where a test makes the write fail).
bool writeAll(int fd, std::string_view bytes) {
    long long limit = hasBackend() ? backend().writeFailOffset() : -1;
    std::size_t allowed = bytes.size();
    if (limit >= 0 && static_cast<unsigned long long>(limit) < bytes.size()) allowed = static_cast<std::size_t>(limit);
    const char* p = bytes.data();
    std::size_t left = allowed;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return allowed == bytes.size();
}

// Creates temp (which must not exist yet), writes all bytes and flushes them to the disk;
// removes it again on failure.
bool writeSynced(const std::string& temp, std::string_view bytes) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    if (ok && (injected("atomicWrite.fsync") || ::fsync(fd) != 0)) ok = false;
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Beside the target, so that the rename or link stays within one file system.
std::string tempPathFor(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

// Makes a rename in the folder of path durable. A file system that cannot sync a folder
// (EINVAL) has nothing more to do.
bool syncFolder(const std::string& path) {
    if (injected("atomicWrite.syncFolder")) return false;
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

}  // namespace

bool writeFileAtomic(std::string_view gamePath, std::string_view bytes, bool* folderSynced) {
    if (folderSynced) *folderSynced = false;
    std::string path = hostPath(gamePath);
    std::string temp = tempPathFor(path);
    ::unlink(temp.c_str());  // a leftover of this process id from an earlier crash
    if (!writeSynced(temp, bytes)) return false;
    if (injected("atomicWrite.rename") || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new content is in place under its name from here on, whatever the folder's sync says.
    const bool synced = syncFolder(path);
    if (folderSynced) *folderSynced = synced;
    return true;
}

NewFileResult writeNewFile(std::string_view gamePath, std::string_view bytes) {
    std::string path = hostPath(gamePath);
    std::string temp = tempPathFor(path);
    ::unlink(temp.c_str());
    if (!writeSynced(temp, bytes)) return NewFileResult::failed;
    // A hard link, unlike a rename, refuses a name that is taken, so an existing file is never
    // replaced and the new one appears whole.
    const int linked = ::link(temp.c_str(), path.c_str());
    const int error = errno;
    ::unlink(temp.c_str());
    if (linked != 0) return error == EEXIST ? NewFileResult::exists : NewFileResult::failed;
    // The file is whole under its name by now; a folder that cannot be synced only makes it
    // less durable, which is no reason to report a picture that is there as missing.
    syncFolder(path);
    return NewFileResult::written;
}

bool isContainedName(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool isPlainFileName(std::string_view name) {
    return isContainedName(name) && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace plat
