// Arbitrary bytes as the NPC file "data\npc.npc": opened through the reader, every record from
// 1 to the count read and one past it refused, each record's name found again by name, and
// every record's texts ending inside their fields with a direction the roles can face.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "NpcFile.h"
#include "plat/headless.h"

namespace {

char g_workDir[64];
int g_home = -1;  // the fuzzer's own directory, where its corpus and crash files are

void checkRecord(const SNpcRecord& r) {
    for (const records::Field& f : records::kNpcFields)
        if (f.kind == records::Kind::Text && ::strnlen(records::textMember(r, f), f.width) >= f.width) std::abort();
    if (r.m_nDirection < 0 || r.m_nDirection > 7) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    // The reader's log goes to a folder of its own, where it is only /dev/null.
    std::strcpy(g_workDir, "/tmp/fuzz-npc-XXXXXX");
    g_home = ::open(".", O_RDONLY | O_DIRECTORY);
    if (g_home < 0 || !::mkdtemp(g_workDir) || ::chdir(g_workDir) != 0) std::abort();
    if (::symlink("/dev/null", "GameEngine.log") != 0 || ::mkdir("data", 0700) != 0) std::abort();
    if (::fchdir(g_home) != 0) std::abort();
    std::atexit([] {
        const std::string dir = g_workDir;
        ::unlink((dir + "/GameEngine.log").c_str());
        ::unlink((dir + "/data/npc.npc").c_str());
        ::rmdir((dir + "/data").c_str());
        ::rmdir(dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::chdir(g_workDir) != 0) std::abort();
    {
        std::ofstream out("data/npc.npc", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CNpcFile file;
    if (file.Open("data\\npc.npc")) {
        const long long whole = (static_cast<long long>(size) - 8) / static_cast<long long>(SNpcRecord::kFileSize);
        if (file.Count() != whole) std::abort();
        for (int k = 1; k <= file.Count() + 1; ++k) {
            SNpcRecord r{};
            const bool read = file.Read(k, r);
            if (read != (k <= file.Count())) std::abort();
            if (!read) continue;
            checkRecord(r);
            SNpcRecord found{};
            if (!file.Find(r.m_szName, found)) std::abort();
            checkRecord(found);
            if (std::strcmp(found.m_szName, r.m_szName) != 0) std::abort();
        }
        SNpcRecord none{};
        if (file.Read(0, none)) std::abort();
    } else if (size >= 8 && data[0] == 0x34 && data[1] == 0x43 && data[2] == 0x50 && data[3] == 0x4E) {
        std::abort();  // a file with the magic opens
    }
    if (::fchdir(g_home) != 0) std::abort();
    return 0;
}
