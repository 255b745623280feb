// Arbitrary bytes read as the mission section of a save file: 276-byte records decoded and
// added to the book, which then shows its page, counts events of every target, checks every
// mission and is written back. Every text must end inside its field, and a record written
// from the book must read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzKit.h"
#include "Mission.h"
#include "plat/headless.h"

namespace {

CMissionSystem* g_book = nullptr;

void checkTexts(const SMissionRecord& r) {
    if (::strnlen(r.m_szName, sizeof r.m_szName) >= sizeof r.m_szName) std::abort();
    if (::strnlen(r.m_szText, sizeof r.m_szText) >= sizeof r.m_szText) std::abort();
    if (::strnlen(r.m_szTarget, sizeof r.m_szTarget) >= sizeof r.m_szTarget) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::headless::install();
    // The book's log goes to a folder of its own, where it is only /dev/null.
    static const fuzz::WorkFolder folder("missions");
    const fuzz::InFolder in(folder);
    g_book = new CMissionSystem();  // the log path is absolute from here on
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMissionSystem& book = *g_book;
    book.ClearMissions();
    for (std::size_t at = 0; at < size; at += SMissionRecord::kFileSize) {
        unsigned char bytes[SMissionRecord::kFileSize] = {};
        std::size_t n = size - at < sizeof bytes ? size - at : sizeof bytes;
        std::memcpy(bytes, data + at, n);
        SMissionRecord r;
        SMissionRecord::Decode(bytes, r);
        checkTexts(r);
        book.AddMissionFromRecord(r);
    }
    for (const std::string& line : book.GetMissionTexts())
        if (line.compare(0, 2, "* ") != 0) std::abort();

    int count = book.GetMissionCount();
    for (int i = 0; i < count; ++i) {
        SMissionRecord r;
        if (!book.GetMissionRecord(i, r)) std::abort();
        checkTexts(r);
        unsigned char bytes[SMissionRecord::kFileSize];
        r.Encode(bytes);
        SMissionRecord back;
        if (SMissionRecord::Decode(bytes, back) != 0) std::abort();
        if (std::memcmp(&r, &back, sizeof r) != 0) std::abort();
        book.OnCount(r.m_szTarget, i & 1);
        book.OnItemLost(r.m_szTarget);
        int code = book.CheckMissionAt(i);
        if (code < 0 || code > 3) std::abort();
    }
    if (book.CheckMissionAt(count) != -1) std::abort();
    book.GetMissionTexts();
    return 0;
}
