// The package reader on any file: Open, then every entry its directory names is looked up and
// read into a buffer of exactly its size.
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "FuzzKit.h"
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

// The package and the reader's log (/dev/null: its lines for refused entries) in a folder of
// their own.
fuzz::WorkFolder* g_folder = nullptr;
plat::headless::Host* g_host = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_host = &plat::headless::install();
    g_folder = new fuzz::WorkFolder("qpk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);  // the reader logs into the current folder
    fuzz::writeFile("fuzz.qpk", std::string_view(reinterpret_cast<const char*>(data), size));

    CQPK_File qpk;
    if (qpk.Open("fuzz.qpk")) {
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
    fuzz::clearRecords(*g_host);
    return 0;
}
