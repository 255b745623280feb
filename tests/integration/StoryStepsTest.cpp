// The headless twin of the playthrough: the demo's story list (tests/e2e/story.steps) read and
// carried out step by step on the demo game, with the shared player's hands (presses and keys
// through the window procedure, held buttons over frames). Every wait is a loop of frames with
// a limit, the clock is held (the wolves' and Harrow's blows miss during fights), and every
// failure names its step and action. When the hero falls all the same, the player does what
// the driver does: the main menu, Load, the slot saved last, and the steps again from the one
// after that save.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Graph.h"
#include "ItemPack.h"
#include "MenuPanels.h"
#include "PackPanel.h"
#include "Panel.h"
#include "Role.h"
#include "RoleNPC.h"
#include "StoryPlayer.h"
#include "Talk.h"
#include "TestSupport.h"
#include "plat/window.h"

namespace {

using testsupport::Centre;
using testsupport::StoryPlayer;
using Result = ::testing::AssertionResult;

Result Ok() { return ::testing::AssertionSuccess(); }
Result Fail() { return ::testing::AssertionFailure(); }

// ---- the list ----------------------------------------------------------------------------

struct Action {
    std::string text;                // as written, for messages
    std::vector<std::string> words;  // split at blanks, quoted texts as one word without quotes
};

struct Step {
    int line = 0;
    std::string name;
    std::vector<Action> actions;
};

// Words of an action: blanks separate them; a double-quoted text is one word.
bool SplitWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a quote is not closed";
                return false;
            }
            word = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '"') word += text[i++];
        }
        words.push_back(word);
    }
    return true;
}

// The steps of the list, one a line: "name: action; action", '#' to the end of the line a
// comment (outside quotes), blank lines skipped. A line without a name, without actions or
// with an open quote is an error that names the line.
bool ParseSteps(const std::string& text, std::vector<Step>& steps, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string content;
        bool quoted = false;
        for (char c : raw) {
            if (c == '"') quoted = !quoted;
            if (c == '#' && !quoted) break;
            content += c;
        }
        if (content.find_first_not_of(" \t") == std::string::npos) continue;
        const std::size_t colon = content.find(':');
        const auto trim = [](const std::string& s) {
            const std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        Step step;
        step.line = line;
        step.name = colon == std::string::npos ? std::string() : trim(content.substr(0, colon));
        if (step.name.empty()) {
            error = "line " + std::to_string(line) + ": no step name before ':'";
            return false;
        }
        // Actions end at ';' outside quotes.
        std::string rest = content.substr(colon + 1), part;
        std::vector<std::string> parts;
        quoted = false;
        for (char c : rest) {
            if (c == '"') quoted = !quoted;
            if (c == ';' && !quoted) {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.push_back(part);
        for (const std::string& p : parts) {
            Action a;
            a.text = trim(p);
            std::string why;
            if (!SplitWords(a.text, a.words, why)) {
                error = "line " + std::to_string(line) + ": " + why;
                return false;
            }
            if (a.words.empty()) {
                error = "line " + std::to_string(line) + ": an empty action";
                return false;
            }
            step.actions.push_back(a);
        }
        steps.push_back(step);
    }
    return true;
}

TEST(StoryStepsTest, TheListGrammarSplitsStepsActionsQuotedTextsAndComments) {
    struct Case {
        const char* what;
        const char* text;
        bool ok;
        std::vector<std::vector<std::string>> actions;  // of the first step
    };
    const Case cases[] = {
        {"two actions", "a step: key F1; wait info-page\n", true, {{"key", "F1"}, {"wait", "info-page"}}},
        {"quoted texts keep blanks, ';' and '#'", "talk: talk \"Elder Maren\"; expect mission \"a; b # c\"", true,
         {{"talk", "Elder Maren"}, {"expect", "mission", "a; b # c"}}},
        {"comments and blank lines", "# the header\n\n   \nmain menu: wait main-menu  # the first\n", true,
         {{"wait", "main-menu"}}},
        {"CR LF line ends", "exit: quit\r\n", true, {{"quit"}}},
        {"no name", ": key F1\n", false, {}},
        {"no colon", "key F1\n", false, {}},
        {"an empty action", "a step: key F1;; wait play\n", false, {}},
        {"an open quote", "a step: talk \"Elder Maren\n", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<Step> steps;
        std::string error;
        ASSERT_EQ(ParseSteps(c.text, steps, error), c.ok) << c.what << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("line "), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_EQ(steps.size(), 1u) << c.what;
        std::vector<std::vector<std::string>> words;
        for (const Action& a : steps[0].actions) words.push_back(a.words);
        EXPECT_EQ(words, c.actions) << c.what;
    }
}

// ---- the player of the list --------------------------------------------------------------

// What a save held, to compare after its load.
struct Kept {
    std::string map;
    plat::Point cell{};
    std::vector<int> bag;
    int money = 0;
    std::vector<std::string> missions;
    int level = 0;
};

// The hero fell: the steps go on from the save made last.
struct HeroFell {};

class StoryTwin {
public:
    StoryPlayer p;
    // Whether the foes' blows miss during fights (else every blow lands).
    bool foesMiss = true;
    // Called before each step is played.
    std::function<void(const Step&)> beforeStep;

    // Plays the steps in turn; false with a failure recorded that names the step and action.
    bool Play(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            step_ = static_cast<int>(i);
            if (beforeStep) beforeStep(step);
            moneyAtStep_ = G().m_pPlayer ? p.Hero().m_nMoney : 0;
            for (const Action& action : step.actions) {
                SCOPED_TRACE("step \"" + step.name + "\" (line " + std::to_string(step.line) + "), action \"" +
                             action.text + "\"");
                Result r = Ok();
                try {
                    r = Do(action);
                } catch (const HeroFell&) {
                    if (lastSave_ < 0 || fallsSeen >= 3) {
                        ADD_FAILURE() << "the hero fell in step \"" << step.name << "\" with no save to go back to";
                        return false;
                    }
                    r = LoadAfterTheFall();
                    if (!r) {
                        ADD_FAILURE() << "step \"" << step.name << "\": after the hero fell: " << r.message();
                        return false;
                    }
                    i = static_cast<std::size_t>(lastSave_);  // the loop goes on with the next step
                    break;
                }
                if (!r) {
                    ADD_FAILURE() << "step \"" << step.name << "\" (line " << step.line << "), action \"" << action.text
                                  << "\": " << r.message();
                    return false;
                }
            }
            // A step that saved is where a fall goes back to once it has ended.
            if (savedAt_ == static_cast<int>(i)) lastSave_ = savedAt_;
        }
        return true;
    }

    // Times the hero fell and the save was loaded.
    int fallsSeen = 0;

private:
    CGame& G() const { return *p.g; }

    Result Do(const Action& a) {
        const std::vector<std::string>& w = a.words;
        const std::string& verb = w[0];
        const auto want = [&](std::size_t least, std::size_t most) { return w.size() >= least && w.size() <= most; };
        if (verb == "wait" && want(2, 2)) return Wait(w[1]);
        if (verb == "wait-map" && want(2, 2)) return WaitMap(w[1]);
        if (verb == "button" && want(3, 3)) return Button(w[1], w[2]);
        if (verb == "key" && want(2, 2)) return KeyAction(w[1]);
        if (verb == "talks" && want(1, 2)) return Talks(w.size() == 2 ? std::optional<int>(std::atoi(w[1].c_str())) : std::nullopt);
        if (verb == "talk" && want(2, 2)) return Talk(w[1]);
        if (verb == "answer" && want(2, 2) && (w[1] == "yes" || w[1] == "no")) return AnswerAction(w[1] == "yes");
        if ((verb == "walk" || verb == "walk-by") && want(2, 3) && (w.size() == 2 || w[2] == "near")) {
            plat::Point c{};
            if (!Pair(w[1], c)) return Fail() << "not a cell: " << w[1];
            if (verb == "walk-by") c = {p.FeetCell().x + c.x, p.FeetCell().y + c.y};
            return Walk(c, w.size() == 3);
        }
        if (verb == "buy" && want(3, 3)) return BuyAction(std::atoi(w[1].c_str()), std::atoi(w[2].c_str()));
        if (verb == "save" && want(2, 2)) return Save(std::atoi(w[1].c_str()));
        if (verb == "load" && want(2, 2)) return Load(std::atoi(w[1].c_str()));
        if (verb == "fight" && want(2, 2)) return Fight(w[1], "", 0);
        if (verb == "fight" && want(4, 4)) return Fight(w[1], w[2], std::atoi(w[3].c_str()));
        if (verb == "pick-up" && want(1, 2)) return PickUp(w.size() == 2 ? std::atoi(w[1].c_str()) : 0);
        if ((verb == "shot" || verb == "result-shot") && want(2, 2)) return Shot(verb == "shot", w[1]);
        if (verb == "click" && want(1, 1)) {
            G().RunFrame();
            p.Press({320, 240});
            return Ok();
        }
        if (verb == "expect" && want(2, 3)) return Expect(w[1], w.size() == 3 ? w[2] : "");
        if (verb == "quit" && want(1, 1)) return Quit();
        return Fail() << "an action the twin does not know";
    }

    static bool Pair(const std::string& s, plat::Point& out) {
        const std::size_t comma = s.find(',');
        if (comma == std::string::npos) return false;
        char* end = nullptr;
        out.x = static_cast<int>(std::strtol(s.c_str(), &end, 10));
        if (end != s.c_str() + comma) return false;
        out.y = static_cast<int>(std::strtol(s.c_str() + comma + 1, &end, 10));
        return *end == 0 && comma + 1 < s.size();
    }

    static std::optional<int> StateOf(const std::string& name) {
        static const std::map<std::string, int> states = {
            {"main-menu", GS_MAIN_MENU}, {"play", GS_PLAY},   {"talk", GS_TALK},       {"packs", GS_PACKS},
            {"game-menu", GS_GAME_MENU}, {"save", GS_SAVE},   {"load", GS_LOAD},       {"credits", GS_CREDITS},
            {"info-page", GS_INFO_PAGE}, {"ending", GS_ENDING},
        };
        const auto it = states.find(name);
        if (it == states.end()) return std::nullopt;
        return it->second;
    }

    // Frames until the condition holds; false after `limit`.
    template <typename Condition>
    bool FramesUntil(Condition&& done, int limit) {
        for (int n = 0; n < limit; ++n) {
            if (done()) return true;
            G().RunFrame();
        }
        return done();
    }

    Result Wait(const std::string& name) {
        const std::optional<int> state = StateOf(name);
        if (!state) return Fail() << "no state " << name;
        if (FramesUntil([&] { return G().m_nState == *state && G().m_nFadeRequest == 2; }, 600)) return Ok();
        return Fail() << "still in state " << G().m_nState << " after 600 frames";
    }

    Result WaitMap(const std::string& map) {
        if (FramesUntil([&] {
                return p.Map() == map && (G().m_nState == GS_PLAY || G().m_nState == GS_TALK) && G().m_nFadeRequest == 2;
            }, 600))
            return Ok();
        return Fail() << "on " << p.Map() << " in state " << G().m_nState << " after 600 frames";
    }

    Result Button(const std::string& panel, const std::string& button) {
        static const std::map<std::string, std::map<std::string, int>> buttons = {
            {"mainmenu", {{"start", 0}, {"load", 1}, {"about", 2}, {"exit", 3}}},
            {"menu", {{"save", 1}, {"load", 2}, {"exit", 4}}},
            {"tutorial", {{"close", 2}}},
        };
        const auto pit = buttons.find(panel);
        if (pit == buttons.end()) return Fail() << "no panel " << panel;
        const auto bit = pit->second.find(button);
        if (bit == pit->second.end()) return Fail() << "no button " << button << " on " << panel;
        CPanel* shown = panel == "mainmenu" ? static_cast<CPanel*>(G().m_pMainMenuPanel)
                        : panel == "menu"   ? static_cast<CPanel*>(G().m_pMenuPanel)
                                            : static_cast<CPanel*>(G().m_pTutorialPanel);
        if (!shown) return Fail() << "the " << panel << " panel is not there";
        if (static_cast<std::size_t>(bit->second) >= shown->m_vecButtons.size()) return Fail() << "the panel has no such button";
        p.Press(Centre(shown->m_vecButtons[static_cast<std::size_t>(bit->second)].m_rcButton));
        p.Release();
        return Ok();
    }

    static std::optional<int> KeyCode(const std::string& key) {
        if (key == "Escape") return plat::VK_ESCAPE;
        if (key.size() >= 2 && key[0] == 'F') {
            const int n = std::atoi(key.c_str() + 1);
            if (n >= 1 && n <= 12) return plat::VK_F1 + n - 1;
        }
        if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
            return std::toupper(static_cast<unsigned char>(key[0]));
        return std::nullopt;
    }

    Result KeyAction(const std::string& key) {
        const std::optional<int> vk = KeyCode(key);
        if (!vk) return Fail() << "no key " << key;
        p.Key(*vk);
        G().RunFrame();
        return Ok();
    }

    Result Talks(std::optional<int> count) {
        int closed = 0;
        for (; !count || closed < *count; ++closed) {
            // A talk that comes: at once for a counted one, within a short while otherwise.
            if (!FramesUntil([&] { return G().m_nState == GS_TALK; }, count ? 300 : 30)) break;
            if (closed >= 20) return Fail() << "talk boxes keep coming";
            const Result r = p.ClickTalk();
            if (!r) return r;
        }
        if (count && closed < *count) return Fail() << "only " << closed << " of " << *count << " talk boxes came";
        return Ok();
    }

    Result Talk(const std::string& name) {
        if (!FramesUntil([&] { return G().m_nState == GS_PLAY; }, 100)) return Fail() << "no play to talk in";
        const Result r = p.PressNpc(name);
        if (!r) return r;
        if (!FramesUntil([&] { return G().m_nState != GS_PLAY; }, 10)) return Fail() << name << " did not answer the right press";
        return Ok();
    }

    Result AnswerAction(bool yes) {
        if (!FramesUntil([&] { return G().m_nState == GS_TALK && G().m_pTalk && G().m_pTalk->m_pYesButton; }, 300))
            return Fail() << "no question came";
        return p.Answer(yes);
    }

    Result Walk(plat::Point cell, bool near) {
        const Result r = p.WalkToCell(cell.x, cell.y, near);
        if (!r) return r;
        if (G().m_nState == GS_DEAD) throw HeroFell{};
        return Ok();
    }

    Result BuyAction(int id, int times) {
        if (id <= 0 || id > G().m_pItemDB->GetMaxID()) return Fail() << "no item " << id;
        const int price = G().m_pItemDB->Get(id).m_nPrice;
        int bought = 0;
        for (; bought < times && p.Hero().m_nMoney >= price; ++bought) {
            const int money = p.Hero().m_nMoney;
            Result r = p.Buy(id, true);
            if (!r) return r << " (after " << bought << " bought)";
            if (p.Hero().m_nMoney != money - price)
                return Fail() << "money " << p.Hero().m_nMoney << " after a purchase from " << money << ", price " << price;
        }
        if (bought == 0) return Fail() << "nothing bought with " << p.Hero().m_nMoney << " gold";
        return Ok();
    }

    Kept Now() const {
        return {p.Map(), p.FeetCell(), p.Bag(), p.Hero().m_nMoney, p.Missions(), p.Hero().m_nLevel};
    }

    // Esc, the game menu's button, and the slot on the save panel.
    Result ThroughTheMenu(int menuButton, int panelState, int slot) {
        if (slot < 1 || slot > 6) return Fail() << "no slot " << slot;
        if (!FramesUntil([&] { return G().m_nState == GS_PLAY; }, 100)) return Fail() << "no play to open the menu in";
        p.Key(plat::VK_ESCAPE);
        if (G().m_nState != GS_GAME_MENU) return Fail() << "Esc did not open the game menu (state " << G().m_nState << ")";
        G().RunFrame();
        p.Press(Centre(G().m_pMenuPanel->m_vecButtons[static_cast<std::size_t>(menuButton)].m_rcButton));
        if (G().m_nState != panelState) return Fail() << "the menu's button opened state " << G().m_nState;
        G().RunFrame();
        p.Press(Centre(G().m_pSavePanel->m_vecButtons[static_cast<std::size_t>(slot)].m_rcButton));
        return Ok();
    }

    Result Save(int slot) {
        const Kept now = Now();
        Result r = ThroughTheMenu(1, GS_SAVE, slot);
        if (!r) return r;
        if (G().m_nState != GS_PLAY) return Fail() << "no play after saving (state " << G().m_nState << ")";
        const std::string file = p.demo.file("saves/" + std::to_string(slot) + ".sav");
        if (!std::filesystem::exists(file)) return Fail() << "no " << file;
        kept_[slot] = now;
        savedAt_ = step_;
        lastSlot_ = slot;
        G().RunFrame();
        return Ok();
    }

    Result Loaded(int slot) {
        if (!p.Settle(GS_PLAY)) return Fail() << "no play after loading slot " << slot;
        levelAtLoad_ = p.Hero().m_nLevel;
        const auto it = kept_.find(slot);
        if (it == kept_.end()) return Fail() << "slot " << slot << " was not saved in this run";
        const Kept now = Now(), &saved = it->second;
        if (now.map != saved.map) return Fail() << "map " << now.map << " after loading, saved " << saved.map;
        if (!(now.cell == saved.cell))
            return Fail() << "cell " << now.cell.x << "," << now.cell.y << " after loading, saved " << saved.cell.x << ","
                          << saved.cell.y;
        if (now.bag != saved.bag) return Fail() << "the bag after loading is not the saved one";
        if (now.money != saved.money) return Fail() << "money " << now.money << " after loading, saved " << saved.money;
        if (now.missions != saved.missions) return Fail() << "the missions after loading are not the saved ones";
        if (now.level != saved.level) return Fail() << "level " << now.level << " after loading, saved " << saved.level;
        return Ok();
    }

    Result Load(int slot) {
        const Result r = ThroughTheMenu(2, GS_LOAD, slot);
        if (!r) return r;
        return Loaded(slot);
    }

    // As the driver does when the hero has fallen: a click on the death screen, the main
    // menu's Load and the slot saved last.
    Result LoadAfterTheFall() {
        ++fallsSeen;
        if (!FramesUntil([&] { return G().m_nState == GS_DEAD; }, 200)) return Fail() << "no death screen";
        p.Release();
        p.Press({320, 240});
        if (!p.Settle(GS_MAIN_MENU)) return Fail() << "no main menu after the death screen";
        p.Press(Centre(G().m_pMainMenuPanel->m_vecButtons[1].m_rcButton));
        if (!FramesUntil([&] { return G().m_nState == GS_LOAD; }, 100)) return Fail() << "the main menu's Load";
        G().RunFrame();
        p.Press(Centre(G().m_pSavePanel->m_vecButtons[static_cast<std::size_t>(lastSlot_)].m_rcButton));
        return Loaded(lastSlot_);
    }

    bool Fallen() const { return G().m_nState == GS_DEAD || p.Hero().m_nHP <= 0; }

    // The nearest living NPC of that name that a way of walkable cells reaches; null for none.
    CRoleNPC* Nearest(const std::string& name, const std::set<CRoleNPC*>& skip) {
        CRoleNPC* best = nullptr;
        long bestDistance = 0;
        for (SRoleNode* n = G().m_pNpcList->m_pNext; n; n = n->m_pNext) {
            CRole* r = n->m_pRole;
            if (!r || name != r->m_szName || testsupport::Dying(*r) || r->m_nHP <= 0) continue;
            auto* npc = static_cast<CRoleNPC*>(r);
            if (skip.count(npc)) continue;
            const plat::Point cell = p.CellOf(*r);
            if (!(cell == p.FeetCell()) && p.Route(cell).empty()) continue;
            const long dx = r->m_nX - p.Hero().m_nX, dy = r->m_nY - p.Hero().m_nY;
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = npc;
                bestDistance = dx * dx + dy * dy;
            }
        }
        return best;
    }

    // Walks the ways toward the NPC until it shows on the screen near the hero.
    bool Approach(CRoleNPC* npc) {
        for (int tries = 0; tries < 6; ++tries) {
            const plat::Point at = p.NpcPoint(*npc);
            if (at.x >= 0) return true;
            if (G().m_nState != GS_PLAY) return false;
            const plat::Point cell = p.CellOf(*npc);
            p.WalkToCell(cell.x, cell.y, true);
            if (Fallen()) throw HeroFell{};
        }
        return p.NpcPoint(*npc).x >= 0;
    }

    // One NPC of that name fought until it has fallen; false when none could be come near.
    Result FightOne(const std::string& name) {
        std::set<CRoleNPC*> skip;
        for (int tries = 0; tries < 6; ++tries) {
            CRoleNPC* target = Nearest(name, skip);
            if (!target) return Fail() << "no " << name << " within reach on " << p.Map();
            if (!Approach(target)) {
                skip.insert(target);
                continue;
            }
            // A held button leads the hero straight at the NPC, which a tree or the stream may
            // block: after a while without the fall the ways lead next to it again.
            const int number = p.NpcNumber(target);
            Result r = Fail();
            for (int round = 0; round < 3; ++round) {
                r = p.FightUntilDead(target, 300);
                if (Fallen()) throw HeroFell{};
                if (r || G().GetNpc(number) != target || G().m_nState != GS_PLAY) return r;
                // The right button on the NPC makes the hero stand and drop the attack, which
                // a walk alone does not call off; then the ways to a cell beside it.
                const plat::Point at = p.NpcPoint(*target);
                if (at.x >= 0) {
                    p.CursorAt(at);
                    p.host->mouseButtons = 2;
                    G().RunFrame();
                    p.host->mouseButtons = 0;
                }
                const plat::Point cell = p.CellOf(*target);
                p.WalkToCell(cell.x, cell.y, true);
                if (Fallen()) throw HeroFell{};
            }
            // One that cannot be come near is left for later, as the driver leaves it.
            skip.insert(target);
        }
        return Fail() << "no " << name << " could be come near";
    }

    Result Fight(const std::string& name, const std::string& mission, int kills) {
        if (!FramesUntil([&] { return G().m_nState == GS_PLAY; }, 100)) return Fail() << "no play to fight in";
        // The hero's blows land; the foes' miss, or land too.
        p.FixClock(foesMiss ? StoryPlayer::kFoesMiss : StoryPlayer::kAllHit);
        if (mission.empty()) return FightOne(name);
        if (G().m_pMissionSystem->FindMission(mission) < 0) return Fail() << "no mission \"" << mission << "\"";
        for (int fights = 0; p.Mission(mission).m_nHave < kills; ++fights) {
            if (fights >= 20) return Fail() << "still " << p.Mission(mission).m_nHave << " kills after 20 fights";
            const Result r = FightOne(name);
            if (!r) return r;
            // A talk that a death opens is closed before the next fight.
            FramesUntil([&] { return G().m_nState != GS_FADE; }, 100);
            while (G().m_nState == GS_TALK) {
                const Result t = p.ClickTalk();
                if (!t) return t;
            }
        }
        return Ok();
    }

    // A ground item's point on the screen, x -1 when it is not in sight.
    plat::Point OnScreen(const CItem& item) const {
        const int x = item.m_nX + 16 - G().m_nCameraX, y = item.m_nY + 16 - G().m_nCameraY;
        if (x < 0 || y < 0 || x >= 640 || y >= 390) return {-1, -1};
        return {x, y};
    }

    Result PickUp(int want) {
        FramesUntil([&] { return G().m_nState == GS_PLAY; }, 100);
        const auto inSight = [&]() -> const CItem* {
            for (const CItem& item : G().m_listGroundItems)
                if ((want == 0 || item.m_nID == want) && OnScreen(item).x >= 0) return &item;
            return nullptr;
        };
        if (want != 0 && !FramesUntil([&] { return inSight() != nullptr; }, 200))
            return Fail() << "no item " << want << " in sight";
        if (!inSight()) {
            // Nothing in sight: a bag item taken from its quick slot and dropped beside the hero.
            int slot = -1;
            for (int s = 0; s < 9 && slot < 0; ++s)
                if (p.Hero().m_pItemPack->GetItem(s) != 0) slot = s;
            if (slot < 0) return Fail() << "nothing in sight and nothing in the bag to drop";
            p.Press(p.QuickSlot(slot));
            G().RunFrame();
            if (G().m_nHeldItem == 0) return Fail() << "the quick slot's item was not taken";
            const plat::Point hero{p.Hero().m_nX - G().m_nCameraX, p.Hero().m_nY - G().m_nCameraY};
            p.Press({hero.x + 48, hero.y + 40});
            G().RunFrame();
            if (G().m_nHeldItem != 0 || !inSight()) return Fail() << "the item was not dropped in sight";
        }
        const CItem item = *inSight();
        const int before = p.Hero().m_pItemPack->Count(item.m_nID);
        for (int n = 0; n < 200 && p.Hero().m_pItemPack->Count(item.m_nID) <= before; ++n) {
            if (G().m_nState != GS_PLAY) break;
            p.Hold(1, {item.m_nX + 16, item.m_nY + 16});
            G().RunFrame();
        }
        p.Release();
        G().RunFrame();
        if (p.Hero().m_pItemPack->Count(item.m_nID) <= before) return Fail() << "item " << item.m_nID << " was not picked up";
        return Ok();
    }

    std::set<std::string> Screenshots() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(p.demo.file("screenshot")))
            names.insert(e.path().filename().string());
        return names;
    }

    // A baseline JFIF file of 640x480 with 2x2 chroma: its markers up to the frame header.
    static Result BaselineJpeg(const std::string& bytes) {
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
        if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return Fail() << "no JPEG start";
        std::size_t i = 2;
        while (i + 4 <= bytes.size()) {
            if (at(i) != 0xFF) return Fail() << "no marker at byte " << i;
            const unsigned marker = at(i + 1);
            const std::size_t length = at(i + 2) * 256u + at(i + 3);
            if (marker == 0xC0) {
                if (i + 4 + 15 > bytes.size() || length != 17) return Fail() << "a short frame header";
                const std::size_t f = i + 4;
                const int height = at(f + 1) * 256 + at(f + 2), width = at(f + 3) * 256 + at(f + 4);
                if (width != 640 || height != 480) return Fail() << width << "x" << height << ", not 640x480";
                if (at(f) != 8 || at(f + 5) != 3) return Fail() << "not 8-bit with three components";
                if (at(f + 7) != 0x22 || at(f + 10) != 0x11 || at(f + 13) != 0x11) return Fail() << "not 2x2 chroma";
                return Ok();
            }
            if ((marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) ||
                marker == 0xDA)
                return Fail() << "not a baseline frame (marker " << std::hex << marker << ")";
            i += 2 + length;
        }
        return Fail() << "no frame header";
    }

    Result Shot(bool f11, const std::string& name) {
        if (f11) {
            p.Key(plat::VK_F11);
            G().RunFrame();
        }
        const std::set<std::string> now = Screenshots();
        std::vector<std::string> fresh;
        for (const std::string& n : now)
            if (!shots_.count(n)) fresh.push_back(n);
        shots_ = now;
        if (fresh.size() != 1) return Fail() << fresh.size() << " new files in screenshot/ for " << name << ", not one";
        Result r = BaselineJpeg(testsupport::readFile(p.demo.file("screenshot/" + fresh[0])));
        if (!r) return r << " (" << fresh[0] << " for " << name << ")";
        return Ok();
    }

    Result Expect(const std::string& what, const std::string& value) {
        if (what == "cell") {
            plat::Point c{};
            if (!Pair(value, c)) return Fail() << "not a cell: " << value;
            if (!(p.FeetCell() == c)) return Fail() << "the hero stands on " << p.FeetCell().x << "," << p.FeetCell().y;
            return Ok();
        }
        if (what == "skill") {
            SRoleAttr attr;
            p.Hero().GetAttributes(attr);
            if (attr.m_nSkill != std::atoi(value.c_str())) return Fail() << "the current skill is " << attr.m_nSkill;
            return Ok();
        }
        if (what == "mission") {
            if (G().m_pMissionSystem->FindMission(value) < 0) return Fail() << "not in the book";
            return Ok();
        }
        if (what == "mission-done") {
            if (G().m_pMissionSystem->FindMission(value) < 0) return Fail() << "not in the book";
            if (p.Mission(value).m_nDone != 1) return Fail() << "not done";
            return Ok();
        }
        if (what == "money") {
            const int change = p.Hero().m_nMoney - moneyAtStep_;
            if (change != std::atoi(value.c_str())) return Fail() << "money changed by " << change << " in the step";
            return Ok();
        }
        if (what == "level-up" && value.empty()) {
            if (p.Hero().m_nLevel <= levelAtLoad_)
                return Fail() << "level " << p.Hero().m_nLevel << ", " << levelAtLoad_ << " when the game was loaded";
            return Ok();
        }
        if (what == "vip") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos) return Fail() << "not KEY=N: " << value;
            const std::string key = value.substr(0, eq);
            const int got = G().GetVIPInfo(key.c_str()), wanted = std::atoi(value.c_str() + eq + 1);
            if (got != wanted) return Fail() << key << " is " << got;
            return Ok();
        }
        if (what == "item") {
            const int id = std::atoi(value.c_str());
            if (p.Hero().m_pItemPack->Count(id) <= 0) return Fail() << "item " << id << " is not in the bag";
            return Ok();
        }
        return Fail() << "nothing to expect called " << what;
    }

    // The main menu's exit: the fade out into the quit state, whose frame closes the window,
    // and the game's own message loop ending there.
    Result Quit() {
        if (!p.Settle(GS_MAIN_MENU)) return Fail() << "no main menu";
        G().RunFrame();
        p.Press(Centre(G().m_pMainMenuPanel->m_vecButtons[3].m_rcButton));
        if (!FramesUntil([&] { return G().m_nState == GS_QUIT; }, 100)) return Fail() << "no quit state after the exit";
        // The loop runs frames until the quit message; a loop that never ends is stopped.
        int idle = 0;
        p.host->onIdle = [&](bool) {
            p.host->advance(1);
            if (++idle == 100000) plat::postQuitMessage(-2);
        };
        const int code = G().Run();
        p.host->onIdle = nullptr;
        if (code != 0) return Fail() << "the message loop ended with " << code;
        if (plat::isWindow(G().m_hWnd)) return Fail() << "the window is still open";
        if (!p.host->boxes.empty()) return Fail() << "a box showed: " << p.host->boxes.front().text;
        return Ok();
    }

    int step_ = 0;
    int moneyAtStep_ = 0;
    int levelAtLoad_ = 0;
    int savedAt_ = -1;
    int lastSave_ = -1;
    int lastSlot_ = 0;
    std::map<int, Kept> kept_;
    std::set<std::string> shots_;
};

std::vector<Step> StorySteps() {
    const std::string path = testsupport::sourceDir() + "/tests/e2e/story.steps";
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(testsupport::fileExists(path)) << path;
    EXPECT_TRUE(ParseSteps(testsupport::readFile(path), steps, error)) << path << ": " << error;
    return steps;
}

TEST(StoryStepsTest, TheStoryListPlaysFromTheMainMenuToTheExit) {
    const std::vector<Step> steps = StorySteps();
    ASSERT_FALSE(steps.empty());

    StoryTwin twin;
    ASSERT_TRUE(twin.p.Begin());
    EXPECT_TRUE(twin.Play(steps));
    EXPECT_EQ(twin.fallsSeen, 0) << "the hero fell although the foes' blows miss";
}

// The hero falling in a fight: the death screen, the main menu's Load and the slot saved last,
// the save's map, cell, bag, money, missions and level back, and the steps again from the one
// after the save. The story up to the save into slot 1, then a fight with every blow landing
// on a hero left with 1 HP and no potion; the fight again after the load, at full strength.
TEST(StoryStepsTest, AHeroWhoFallsGoesOnFromTheSaveMadeLast) {
    std::vector<Step> steps = StorySteps();
    std::size_t saved = 0;
    while (saved < steps.size() && steps[saved].name != "save into slot 1") ++saved;
    ASSERT_LT(saved, steps.size()) << "the list saves into slot 1";
    steps.resize(saved + 1);
    std::vector<Step> fight;
    std::string error;
    ASSERT_TRUE(ParseSteps("a fatal fight: fight Wolf\n", fight, error)) << error;
    steps.push_back(fight[0]);

    StoryTwin twin;
    twin.foesMiss = false;
    int weakened = 0;
    twin.beforeStep = [&](const Step& step) {
        if (step.name != "a fatal fight" || weakened++) return;
        CRole& hero = twin.p.Hero();
        hero.m_nHP = 1;
        for (int s = 0; s < 9; ++s)
            while (hero.m_pItemPack->GetItem(s) == StoryPlayer::kRedPotion) hero.m_pItemPack->RemoveAt(s);
    };
    ASSERT_TRUE(twin.p.Begin());
    EXPECT_TRUE(twin.Play(steps));
    EXPECT_EQ(weakened, 2) << "the fight played again after the load";
    EXPECT_EQ(twin.fallsSeen, 1);
    EXPECT_EQ(twin.p.g->m_nState, GS_PLAY);
    EXPECT_GT(twin.p.Hero().m_nHP, 1) << "the save's hero";
}

}  // namespace
