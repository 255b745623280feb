// The news check's decisions, apart from the network and the dialog: given the answer of the
// web server (or none), whether to ask the user, and what a Yes does. The dialog supplies the
// question box and the browser; tests supply stand-ins.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

struct NewsUi {
    // Shows the message with Yes and No; true for Yes.
    std::function<bool(const std::string& messageUtf8)> askYesNo;
    // Opens a link in the user's browser; called only with addresses IsWebLink accepts.
    std::function<void(const std::string& urlUtf8)> openLink;
};

// Ids are equal when they match ignoring letter case.
bool SameNewsId(std::string_view a, std::string_view b);

// No answer, an answer without "id=", "text=" or "url=", an id that game.ini cannot hold as
// it is (IsStorableNewsId), or the id already stored in game.ini at iniPath: nothing happens.
// Otherwise the message is asked; Yes opens the link (when it is a web address) and stores the
// id, No leaves everything as it was.
void RunNewsCheck(const std::optional<std::string>& answer, const std::string& iniPath, const NewsUi& ui);

}  // namespace launcher
