// Scripts in a package written by the demo's package writer, in a fresh current directory on
// the headless backend, run against a game object that is constructed but not started: the
// commands these tests run need no window. Log messages are read back without their stamps and
// with the file's CR LF line ends as the LF the message held.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game.h"
#include "PackageWriter.h"
#include "Script.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

struct ScriptBench {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();
    std::unique_ptr<CGame> game = std::make_unique<CGame>();

    ScriptBench() { std::snprintf(game->m_szScriptPack, sizeof game->m_szScriptPack, "%s", "script.qpk"); }
    ~ScriptBench() { game.reset(); }

    // script.qpk with the entries given as (path, text).
    void pack(const std::vector<std::pair<std::string, std::string>>& entries) {
        testsupport::writeFile(dir.file("script.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
    }
    // script.qpk holding the one script "t.gsp", and a script object for it.
    std::unique_ptr<CScript> load(const std::string& text) {
        pack({{"t.gsp", text}});
        return std::make_unique<CScript>("t.gsp", game.get(), "script.qpk");
    }

    // The messages of GameEngine.log in order, without time stamps.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        const std::string text = testsupport::readFile(dir.file("GameEngine.log"));
        const std::string arrow = ")----->";
        std::size_t at = text.find(arrow);
        while (at != std::string::npos) {
            const std::size_t from = at + arrow.size();
            const std::size_t next = text.find(arrow, from);
            std::string message = text.substr(from, next == std::string::npos ? std::string::npos : next - from);
            // The line ends at its last CR LF before the next stamp's "("; a line feed of the
            // message itself reads back as the LF it was.
            message = message.substr(0, message.rfind("\r\n"));
            std::string plain;
            for (std::size_t i = 0; i < message.size(); ++i)
                if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n')) plain += message[i];
            out.push_back(plain);
            at = next;
        }
        return out;
    }
    bool logged(const std::string& message) const {
        for (const std::string& m : messages())
            if (m == message) return true;
        return false;
    }
};

// Stored lines joined with CR LF, as the packer writes them.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace
