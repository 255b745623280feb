// The package reader on any file: Open, then every entry its directory names is looked up and
// read into a buffer of exactly its size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "QPK_File.h"
#include "QpkFormat.h"
#include "plat/headless.h"

namespace {

// The entry paths the directory names, walked as the format says, as far as the bytes reach.
std::vector<std::string> EntryPaths(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> paths;
    if (size < qpk::kHeaderSize) return paths;
    std::deque<std::pair<std::uint32_t, std::string>> pending{{plat::le::u32(data + qpk::kHeaderRootCount), ""}};
    std::size_t at = qpk::kHeaderSize;
    while (!pending.empty() && paths.size() < 4096) {
        auto [count, parent] = pending.front();
        pending.pop_front();
        for (std::uint32_t k = 0; k < count; ++k) {
            if (size - at < qpk::kRecordSize) return paths;
            SQPKRecord r = SQPKRecord::Parse(data + at);
            at += qpk::kRecordSize;
            if (size - at < static_cast<std::size_t>(r.dwNameLength) + 1) return paths;
            std::string name(reinterpret_cast<const char*>(data + at), r.dwNameLength);
            at += r.dwNameLength + 1;
            std::string path = parent.empty() ? name.c_str() : parent + "\\" + name.c_str();
            paths.push_back(path);
            if (r.IsDirectory()) pending.emplace_back(r.dwSize, path);
        }
    }
    return paths;
}

std::string g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file = "/tmp/fuzz_qpk_" + std::to_string(getpid()) + ".qpk";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& host = plat::headless::install();
    std::FILE* f = std::fopen(g_file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CQPK_File qpk;
    if (qpk.Open(g_file.c_str())) {
        for (const std::string& path : EntryPaths(data, size)) {
            if (!qpk.FindEntry(path.c_str())) continue;
            int n = qpk.GetSize();
            // A claimed size far beyond what the file can unpack to is only refused by Read;
            // the harness does not allocate it.
            if (n < 0 || static_cast<std::size_t>(n) > size * 8192 + 65536) continue;
            std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<std::size_t>(n) + 1]);
            qpk.Read(out.get(), 0);
        }
        qpk.FindEntry("a\\b");
        qpk.FindEntry("");
    }
    host.boxes.clear();
    std::remove("GameEngine.log");  // the reader's log lines for refused entries
    return 0;
}
