// The news answer parser on any bytes: values never hold a '|', stay within what 512 bytes
// decode to, and an id the launcher would store reads back from game.ini text exactly as it
// was, with the file's other lines kept.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameIni.h"
#include "NewsAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto item = launcher::ParseNewsAnswer(bytes);
    if (!item) return 0;
    for (const std::string* value : {&item->id, &item->text, &item->url}) {
        if (value->find('|') != std::string::npos) std::abort();
        if (value->size() > 3 * launcher::kNewsAnswerMax) std::abort();
    }
    if (!item->hasText && (!item->text.empty() || item->hasUrl)) std::abort();
    if (launcher::IsStorableNewsId(item->id)) {
        static constexpr std::string_view kGame = "[MDfile]\r\nwindowmode=1\r\nNewsId=old\r\n[Other]\r\nNewsId=x\r\n";
        std::string ini = launcher::TextWithNewsId(kGame, item->id);
        if (ini.compare(0, 24, kGame.substr(0, 24)) != 0) std::abort();
        if (ini.size() < 19 || ini.compare(ini.size() - 19, 19, kGame.substr(kGame.size() - 19)) != 0) std::abort();
        if (launcher::NewsIdInText(ini) != item->id) std::abort();
    }
    return 0;
}
