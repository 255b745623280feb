// Arbitrary bytes decoded as a save file against the demo databases. Decoding must not crash
// nor allocate more than a small multiple of the input's size (a count is never trusted
// before the bytes for it are there); a refusal gives its reason. Accepted data must encode
// without changing any text, decode again to equal data, and encode to the same bytes again.
// Any bytes give a slot caption of at most 49 bytes.
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "Log.h"
#include "SaveFile.h"
#include "plat/file.h"
#include "plat/headless.h"

namespace {

// Bytes allocated on this thread while counting is on, from the sanitizer's malloc hook.
thread_local std::size_t t_allocated = 0;
thread_local bool t_counting = false;

void countAllocation(const volatile void*, std::size_t n) {
    if (t_counting) t_allocated += n;
}
void countFree(const volatile void*) {}

TCDataBase<SItemInfo>* g_items = nullptr;
TCDataBase<SSkillInfo>* g_skills = nullptr;

std::string readText(const std::string& path) {
    auto bytes = plat::readFile(path);
    if (!bytes) std::abort();
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    __sanitizer_install_malloc_and_free_hooks(countAllocation, countFree);
    // The demo databases, made from their tables as the build makes them, in a folder of
    // their own whose log is /dev/null.
    const std::string source = VORN_SOURCE_DIR;
    std::vector<SItemInfo> itemRecords;
    std::vector<SSkillInfo> skillRecords;
    std::string error;
    if (!tools::parseItemTable(readText(source + "/content/data/items.tsv"), itemRecords, error) ||
        !tools::parseSkillTable(readText(source + "/content/data/skills.tsv"), skillRecords, error))
        std::abort();
    char start[4096];
    char dir[] = "/tmp/fuzz-save-XXXXXX";
    if (!::getcwd(start, sizeof start) || !::mkdtemp(dir) || ::chdir(dir) != 0) std::abort();
    if (::symlink("/dev/null", CLog::kFileName) != 0 ||
        !plat::writeFileAtomic("items.itm", tools::encodeItemDatabase(itemRecords)) ||
        !plat::writeFileAtomic("skill.skl", tools::encodeSkillDatabase(skillRecords)))
        std::abort();
    g_items = new TCDataBase<SItemInfo>();
    g_skills = new TCDataBase<SSkillInfo>();
    if (!g_items->Load("items.itm", 8, SItemInfo::kMagic) || !g_skills->Load("skill.skl", 8, SSkillInfo::kMagic))
        std::abort();
    ::unlink("items.itm");
    ::unlink("skill.skl");
    ::unlink(CLog::kFileName);
    if (::chdir(start) != 0 || ::rmdir(dir) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SSaveData save;
    std::string error;
    t_allocated = 0;
    t_counting = true;
    bool ok = SSaveData::Decode(data, size, *g_items, *g_skills, save, &error);
    t_counting = false;
    // Map nodes and string buffers cost a few times the bytes they come from; the reason of a
    // refusal is short.
    if (t_allocated > 8 * size + 4096) std::abort();

    if (SSaveData::Caption(data, size).size() > SSaveData::kCaptionMax) std::abort();
    if (!ok) {
        if (error.empty()) std::abort();
        return 0;
    }

    std::vector<std::string> notes;
    std::string bytes = save.Encode(&notes);
    if (!notes.empty()) std::abort();  // every text read fits its field as it is
    SSaveData back;
    if (!SSaveData::Decode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), *g_items, *g_skills,
                           back, &error))
        std::abort();
    if (!(back == save)) std::abort();
    if (back.Encode() != bytes) std::abort();
    return 0;
}
