// Arbitrary bytes loaded as the item database and as the skill database, as they are and with
// each magic put in front so that the records are always read; then every record is read back,
// and each text field must end inside its width.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataBase.h"
#include "ItemInfo.h"
#include "Log.h"
#include "SkillInfo.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

template <class R>
void readAll(const TCDataBase<R>& db) {
    for (int id = -1; id <= db.GetMaxID() + 1; ++id) {
        R r = db.Get(id);
        for (const records::Field& f : records::Layout<R>::fields) {
            if (f.kind == records::Kind::Text && ::strnlen(records::textMember(r, f), f.width) >= f.width)
                std::abort();
        }
    }
}

template <class R>
void load(const std::string& bytes, bool forceMagic) {
    std::string file = bytes;
    if (forceMagic) {
        if (file.size() < 4) file.resize(4);
        plat::le::put32(reinterpret_cast<unsigned char*>(file.data()), R::kMagic);
    }
    std::FILE* f = std::fopen("db", "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) std::abort();
    TCDataBase<R> db;
    bool loaded = db.Load("db", 8, R::kMagic);
    if (forceMagic && !loaded) std::abort();
    readAll(db);
}

// The database file and GameEngine.log go to a folder of their own; libFuzzer's corpus paths
// are relative to the starting directory, so each input goes there and back.
char g_workDir[64];
char g_startDir[4096];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    if (!::getcwd(g_startDir, sizeof g_startDir)) std::abort();
    // Memory-backed when the machine has it: every input writes and reads files.
    std::strcpy(g_workDir, "/dev/shm/fuzz-database-XXXXXX");
    if (!::mkdtemp(g_workDir)) {
        std::strcpy(g_workDir, "/tmp/fuzz-database-XXXXXX");
        if (!::mkdtemp(g_workDir)) std::abort();
    }
    // The log lines are formatted as always but need not pile up on disk.
    std::string log = std::string(g_workDir) + "/GameEngine.log";
    if (::symlink("/dev/null", log.c_str()) != 0) std::abort();
    std::atexit([] {
        std::string dir = g_workDir;
        ::unlink((dir + "/db").c_str());
        ::unlink((dir + "/GameEngine.log").c_str());
        ::rmdir(dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (::chdir(g_workDir) != 0) std::abort();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    load<SItemInfo>(bytes, false);
    load<SSkillInfo>(bytes, false);
    load<SItemInfo>(bytes, true);
    load<SSkillInfo>(bytes, true);
    if (::chdir(g_startDir) != 0) std::abort();
    return 0;
}
