// Arbitrary bytes loaded as the item database and as the skill database, as they are and with
// each magic put in front so that the records are always read; then every record is read back,
// and each text field must end inside its width.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DataBase.h"
#include "FuzzKit.h"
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
    fuzz::writeFile("db", file);
    TCDataBase<R> db;
    bool loaded = db.Load("db", 8, R::kMagic);
    if (forceMagic && !loaded) std::abort();
    readAll(db);
}

// The database file and GameEngine.log (/dev/null) go to a folder of their own.
fuzz::WorkFolder* g_folder = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    g_folder = new fuzz::WorkFolder("database");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::InFolder in(*g_folder);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    load<SItemInfo>(bytes, false);
    load<SSkillInfo>(bytes, false);
    load<SItemInfo>(bytes, true);
    load<SSkillInfo>(bytes, true);
    return 0;
}
