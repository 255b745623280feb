#include "NewsCheck.h"

#include <glib.h>

#include "GameIni.h"
#include "LauncherRules.h"
#include "NewsAnswer.h"

namespace launcher {

bool SameNewsId(std::string_view a, std::string_view b) {
    gchar* fa = g_utf8_casefold(a.data(), static_cast<gssize>(a.size()));
    gchar* fb = g_utf8_casefold(b.data(), static_cast<gssize>(b.size()));
    bool same = g_strcmp0(fa, fb) == 0;
    g_free(fa);
    g_free(fb);
    return same;
}

void RunNewsCheck(const std::optional<std::string>& answer, const std::string& iniPath, const NewsUi& ui) {
    if (!answer) return;
    std::optional<NewsItem> item = ParseNewsAnswer(*answer);
    // An answer without its message or link is not a news item the server meant to send.
    if (!item || !item->hasText || !item->hasUrl) return;
    // An id that game.ini cannot hold as it is would never match the stored one: every start
    // would ask again, and every Yes open the link again.
    if (!IsStorableNewsId(item->id)) return;
    if (SameNewsId(item->id, ReadNewsId(iniPath))) return;
    if (!ui.askYesNo || !ui.askYesNo(item->text)) return;
    // The link comes unauthenticated over plain HTTP: only a web address goes to the
    // browser, never to a shell. The id is stored whether or not the browser opened.
    if (IsWebLink(item->url) && ui.openLink) ui.openLink(item->url);
    WriteNewsId(iniPath, item->id);
}

}  // namespace launcher
