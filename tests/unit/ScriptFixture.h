// Scripts in a package written by the demo's package writer, in a fresh current directory on
// the headless backend. Log messages are read back without their stamps and with the file's
// CR LF line ends as the LF the message held. ScriptBench runs the language alone, with a
// small table of its own in place of the game's rows.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CommandTable.h"
#include "Log.h"
#include "PackageWriter.h"
#include "Script.h"
#include "TestSupport.h"
#include "plat/headless.h"

namespace {

// The folder of the script package and of GameEngine.log.
struct ScriptFolder {
    testsupport::TempDir dir;
    plat::headless::Host& host = plat::headless::install();

    // script.qpk with the entries given as (path, text).
    void pack(const std::vector<std::pair<std::string, std::string>>& entries) {
        testsupport::writeFile(dir.file("script.qpk"), tools::packageBytes(tools::treeFromEntries(entries)));
    }

    // The messages of GameEngine.log in order, without time stamps.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        const std::string text = testsupport::readFile(dir.file(CLog::kFileName));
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

struct ScriptBench;

// A script of the bench, through which the bench's rows find the bench.
class BenchScript : public CScript {
public:
    BenchScript(const char* name, const char* packageFile, ScriptBench& bench);
    ScriptBench& m_bench;
};

// The language with a table of stand-ins handed to it: rows with the names, argument kinds
// and pause rules of a few of the game's commands, whose one body records the call and gives
// the bench's result. No game object exists: the scripts get none.
struct ScriptBench : ScriptFolder {
    // One call of a stand-in: its name and its arguments as the body got them (integers in
    // decimal).
    struct Call {
        std::string name;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    int result = 1;  // what every stand-in gives

    static int Record(SScriptCall& c) {
        ScriptBench& bench = static_cast<BenchScript&>(c.script).m_bench;
        const SScriptCommand* row = FindScriptCommand(c.script.m_szArgs[0], Rows());
        Call call{row->szName, {}};
        for (int i = 1; row->szArgs[i - 1]; ++i) {
            const char kind = row->szArgs[i - 1];
            call.args.push_back(kind == 'n' || kind == 'd' ? std::to_string(c.n[i]) : std::string(c.s[i]));
        }
        bench.calls.push_back(call);
        return bench.result;
    }
    static std::span<const SScriptCommand> Rows() {
        static const SScriptCommand rows[] = {
            {"AddNote", "s", SA_GO_ON, Record},
            {"Say", "sss", SA_PAUSE, Record},
            {"Ask", "sssw", SA_PAUSE, Record},
            {"CheckMission", "sv", SA_GO_ON, Record},
            {"AddMission", "ssnsnnn", SA_GO_ON, Record},
            {"ShowNPCTalk", "s", SA_PAUSE_IF, Record},
        };
        return rows;
    }

    // The texts of the AddNote calls, in the order they ran.
    std::vector<std::string> notes() const {
        std::vector<std::string> out;
        for (const Call& c : calls)
            if (c.name == "AddNote") out.push_back(c.args[0]);
        return out;
    }
    // A script object for the entry of the package.
    std::unique_ptr<CScript> make(const std::string& name, const std::string& packageFile = "script.qpk") {
        return std::make_unique<BenchScript>(name.c_str(), packageFile.c_str(), *this);
    }
    // script.qpk holding the one script "t.gsp", and a script object for it.
    std::unique_ptr<CScript> load(const std::string& text) {
        pack({{"t.gsp", text}});
        return make("t.gsp");
    }
};

inline BenchScript::BenchScript(const char* name, const char* packageFile, ScriptBench& bench)
    : CScript(name, nullptr, packageFile, ScriptBench::Rows()), m_bench(bench) {}

// Stored lines joined with CR LF, as the packer writes them.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace
