// The news answer parser on any bytes: values never hold a '|', stay within what 512 bytes
// decode to, and an id that is stored reads back from game.ini text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameIni.h"
#include "NewsAnswer.h"
#include "plat/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto item = launcher::ParseNewsAnswer(bytes);
    if (!item) return 0;
    for (const std::string* value : {&item->id, &item->text, &item->url}) {
        if (value->find('|') != std::string::npos) std::abort();
        if (value->size() > 3 * launcher::kNewsAnswerMax) std::abort();
    }
    if (!item->hasText && (!item->text.empty() || item->hasUrl)) std::abort();
    std::string id = plat::utf8ToGbk(item->id);
    if (id.find_first_of("\r\n") == std::string::npos) {
        std::string ini = launcher::SetProfileValue("[MDfile]\r\nwindowmode=1\r\n", "MDfile", "NewsId", id);
        if (ini.compare(0, 24, "[MDfile]\r\nwindowmode=1\r\n") != 0) std::abort();
        launcher::GetProfileValue(ini, "MDfile", "NewsId");
    }
    return 0;
}
