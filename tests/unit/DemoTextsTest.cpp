// Every text the demo shows, drawn by the game's own code in the real fonts on the demo game
// started headless, and read back from the record of the text drawn: the speeches of the
// scripts and the NPCs in the talk box; the notes, honours, missions, attributes and help in
// the text dialog; the item and skill tips of the pack and player panels; the tip box; the
// portal descriptions; the credits and the result screen. A line fails when it runs past its
// box, when the renderer's wrap cuts a word, when a comma or a slash hides the character
// after it, or, in a speech, when Chinese shares a line with English. Each failure names the
// text and its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Graph.h"
#include "Ini.h"
#include "ItemPack.h"
#include "Layout.h"
#include "Markup.h"
#include "MenuPanels.h"
#include "Mission.h"
#include "NpcFile.h"
#include "PackPanel.h"
#include "PlayerPanel.h"
#include "Role.h"
#include "Script.h"
#include "ScriptTable.h"
#include "Talk.h"
#include "Tip.h"
#include "plat/gbk.h"
#include "plat/surface.h"

namespace fs = std::filesystem;

namespace {

// Widths of text as a renderer draws it: the font it selected and its spacing.
class Ruler {
public:
    Ruler(const plat::Font* font, int extra) : surface_(8, 8, plat::PixelFormat::rgb565()), dc_(surface_) {
        dc_.selectFont(font);
        dc_.setTextCharacterExtra(extra);
    }
    int Width(const std::string& s) { return dc_.textExtent(s.data(), static_cast<int>(s.size())).x; }
    int LineHeight() {
        const plat::TextMetrics m = dc_.textMetrics();
        return m.height + m.externalLeading;
    }

private:
    plat::Surface surface_;
    plat::DeviceContext dc_;
};

// One visual line as drawn: its pen y, the horizontal extent of its pieces, what it shows.
struct Line {
    int y = 0;
    int left = 0;
    int right = 0;
    std::string shown;
};

// The records grouped into visual lines by their y, in drawing order.
std::vector<Line> LinesOf(const std::vector<plat::TextRecord>& records, Ruler& ruler) {
    std::vector<Line> lines;
    for (const plat::TextRecord& r : records) {
        const int w = ruler.Width(r.bytes);
        const bool centred = (r.align & plat::TA_CENTER) == plat::TA_CENTER;
        const int left = centred ? r.x - w / 2 : r.x;
        if (lines.empty() || lines.back().y != r.y) {
            lines.push_back(Line{r.y, left, left + w, r.bytes});
            continue;
        }
        Line& line = lines.back();
        line.left = std::min(line.left, left);
        line.right = std::max(line.right, left + w);
        line.shown += r.bytes;
    }
    return lines;
}

bool IsDoubleByte(unsigned char c) { return c >= 0x80; }
bool HasLatinLetter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}
bool HasDoubleByte(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return IsDoubleByte(static_cast<unsigned char>(c)); });
}

// Where a text lies and how its renderer wraps it.
struct Box {
    int left = 0;
    int right = 640;
    int bottom = 480;  // the lowest pixel row a line may reach, plus one
    int columns = 0;   // the renderer wraps a line once it holds this many columns; 0: never
    bool ownLineForChinese = false;
};

// Collects the faults of the texts checked, each naming its text.
class Faults {
public:
    void Add(const std::string& what, const std::string& message) {
        const std::string fault = what + ": " + message;
        if (std::find(list_.begin(), list_.end(), fault) == list_.end()) list_.push_back(fault);
    }
    void AddLine(const std::string& what, std::size_t index, const Line& line, const std::string& message) {
        Add(what, "line " + std::to_string(index + 1) + " \"" + plat::gbkToUtf8(line.shown) + "\" " + message);
    }
    std::string Report() const {
        std::ostringstream out;
        for (const std::string& f : list_) out << "\n  " << f;
        return out.str();
    }
    bool Empty() const { return list_.empty(); }

    // The lines of one text against its box. A line the renderer wrapped holds as many columns
    // as its limit (a byte a column, a double-byte character two); the wrap must fall at a
    // blank or between two double-byte characters, and a wrap right before a line break leaves
    // a line empty.
    void CheckLines(const std::string& what, const std::vector<Line>& lines, const Box& box, int lineHeight) {
        if (lines.empty()) Add(what, "shows nothing");
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Line& line = lines[k];
            if (line.left < box.left || line.right > box.right)
                AddLine(what, k, line, "spans x " + std::to_string(line.left) + ".." + std::to_string(line.right) +
                                           ", outside " + std::to_string(box.left) + ".." + std::to_string(box.right));
            if (line.y + lineHeight > box.bottom)
                AddLine(what, k, line, "reaches y " + std::to_string(line.y + lineHeight) + ", below " + std::to_string(box.bottom));
            for (std::size_t i = 0; i < line.shown.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(line.shown[i]);
                if (IsDoubleByte(c)) {
                    ++i;
                    continue;
                }
                if (c == ',' && i + 1 < line.shown.size() && line.shown[i + 1] != ' ')
                    AddLine(what, k, line, "shows no blank after a comma (the comma hides the byte after it)");
            }
            if (box.ownLineForChinese && HasDoubleByte(line.shown) && HasLatinLetter(line.shown))
                AddLine(what, k, line, "mixes Chinese and English on one line");
            const bool wrapped = box.columns > 0 && static_cast<int>(line.shown.size()) >= box.columns;
            if (!wrapped || k + 1 == lines.size()) continue;
            const Line& next = lines[k + 1];
            if (next.y > line.y + lineHeight) {
                AddLine(what, k, line, "fills its " + std::to_string(box.columns) + " columns right before a line break, leaving an empty line");
                continue;
            }
            const std::string& a = line.shown;
            const std::string& b = next.shown;
            const bool atBlank = a.back() == ' ' || b.front() == ' ';
            const bool betweenChinese = a.size() >= 2 && IsDoubleByte(static_cast<unsigned char>(a[a.size() - 2])) &&
                                        IsDoubleByte(static_cast<unsigned char>(b.front()));
            if (!atBlank && !betweenChinese)
                AddLine(what, k, line, "is wrapped at " + std::to_string(box.columns) + " columns inside a word, before \"" +
                                           plat::gbkToUtf8(b.substr(0, std::min<std::size_t>(b.size(), 12))) + "\"");
        }
    }

    // The markup of a text as its renderer reads it, after the escapes: a comma hides the byte
    // after it, so it needs a blank to hide and another to show (or the line's end); "<" opens
    // a colour only with a digit after it; in the talk box any "/" ends a run and hides the
    // byte after it, so a "/" is only the "/>" of a run's end.
    void CheckMarkup(const std::string& what, const std::string& text, bool anySlashEndsRun) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            const char after = i + 2 < text.size() ? text[i + 2] : '\0';
            if (IsDoubleByte(c)) {
                ++i;
            } else if (c == ',' && (next != ' ' || (after != ' ' && after != '\n' && after != '\0'))) {
                Add(what, "the comma before \"" + plat::gbkToUtf8(text.substr(i + 1, 10)) + "\" hides a character");
            } else if (c == '<' && !std::isdigit(static_cast<unsigned char>(next))) {
                Add(what, "\"<\" without a colour digit before \"" + plat::gbkToUtf8(text.substr(i + 1, 10)) + "\"");
            } else if (c == '/' && anySlashEndsRun && next != '>') {
                Add(what, "the \"/\" before \"" + plat::gbkToUtf8(text.substr(i + 1, 10)) + "\" ends a run and hides a character");
            }
        }
    }

private:
    std::vector<std::string> list_;
};

// A string argument of a script line, as the interpreter passes it to the game.
struct ScriptText {
    std::string where;    // "main.gsp line 8"
    std::string command;  // Say, Ask, AddNote, ...
    std::vector<std::string> args;  // from 1; args[0] unused
    int kind = 0, need = 0;         // AddMission's integers
};

// The demo started headless and in play in the village, its text record on.
class DemoTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g.Start());
        ASSERT_TRUE(g.Enter("main.map", -1, -1, 5, 1));
        game = g.game.get();
        g.host->display.recordText = true;
        for (const auto& entry : fs::directory_iterator(testsupport::sourceDir() + "/content/script"))
            if (entry.path().extension() == ".gsp") ReadScript(entry.path().filename().string());
        ASSERT_FALSE(texts.empty());
    }
    void TearDown() override { EXPECT_TRUE(faults.Empty()) << faults.Report(); }

    void ReadScript(const std::string& name) {
        CScript script(name.c_str(), nullptr, game->m_szScriptPack, GameScriptCommands());
        ASSERT_TRUE(script.LoadScript(name.c_str())) << name;
        for (int i = 0; i < CScript::kLines && script.m_szLines[i][0]; ++i) {
            script.m_nCurLine = i;
            ASSERT_FALSE(script.ParseLine()) << name << " line " << i + 1;
            ScriptText t;
            t.where = name + " line " + std::to_string(i + 1);
            t.command = script.m_szArgs[0];
            t.args.emplace_back();
            for (int k = 1; k < CScript::kArgSlots && script.m_szArgs[k][0]; ++k) {
                char value[CScript::kArgBytes];
                script.GetStringArg(k, value);
                t.args.emplace_back(value);
            }
            if (t.command == "AddMission") {
                t.kind = script.GetIntArg(3);
                t.need = script.GetIntArg(5);
            }
            texts.push_back(std::move(t));
        }
    }
    std::vector<const ScriptText*> Calls(const char* command) const {
        std::vector<const ScriptText*> out;
        for (const ScriptText& t : texts)
            if (t.command == command) out.push_back(&t);
        return out;
    }

    std::vector<plat::TextRecord>& Records() { return g.host->display.texts; }
    std::vector<SNpcRecord> NpcRecords() const {
        std::vector<SNpcRecord> out;
        CNpcFile file;
        EXPECT_TRUE(file.Open("data/npc.npc"));
        for (int k = 1; k <= file.Count(); ++k) {
            SNpcRecord r{};
            EXPECT_TRUE(file.Read(k, r));
            out.push_back(r);
        }
        return out;
    }

    // A speech in the talk box as the game shows it, the question's buttons with it: the lines
    // lie between x 105 and the screen's edge, above the strip's foot and a question's buttons,
    // and clear of the speaker's name.
    void CheckSpeech(const std::string& what, const std::string& name, const std::string& text, const char* portrait,
                     bool ask) {
        CTalk talk;
        Records().clear();
        if (ask)
            talk.ShowAsk(game->m_pGraph, game->m_nCameraX, game->m_nCameraY, name.c_str(), text.c_str(), portrait);
        else
            talk.ShowTalk(game->m_pGraph, game->m_nCameraX, game->m_nCameraY, name.c_str(), text.c_str(), portrait);
        // The name comes first: four yellow copies and the black one.
        ASSERT_GE(Records().size(), 5u) << what;
        const std::vector<plat::TextRecord> speech(Records().begin() + 5, Records().end());
        Ruler ruler(talk.m_hFont.get(), markup::RulesOf(markup::Renderer::TalkBox).characterExtra);
        Ruler nameRuler(talk.m_hFont.get(), 0);
        const int h = ruler.LineHeight();

        if (text.size() > markup::kTalkTextBytes) faults.Add(what, "is longer than the talk box's 255 bytes");
        std::string prepared = text;
        markup::ReplaceEscapes(prepared, markup::Renderer::TalkBox);
        faults.CheckMarkup(what, prepared, true);

        Box box;
        box.left = markup::kTalkX;
        box.bottom = ask ? talk.m_pYesButton->m_rcButton.top : talk::kStripBottom;
        box.columns = markup::kTalkColumns;
        box.ownLineForChinese = true;
        const std::vector<Line> lines = LinesOf(speech, ruler);
        faults.CheckLines(what, lines, box, h);
        const int nameRight = talk::kNameX + nameRuler.Width(name);
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (lines[k].y < talk::kNameY + h && lines[k].y + h > talk::kNameY && lines[k].left < nameRight)
                faults.AddLine(what, k, lines[k], "runs into the name \"" + plat::gbkToUtf8(name) + "\"");
    }

    // The lines of a label, each stored line laid out alone (the label starts each one on a new
    // line), with a window that shows them all: every visual line against the box. The window
    // of shown lines is checked against the art once, not per text.
    void CheckLabel(const std::string& what, SPanelLabel& label, std::vector<std::string> stored, Box box) {
        Ruler ruler(label.m_hFont.get(), 0);
        box.columns = label.m_nLineChars;
        box.bottom = std::numeric_limits<int>::max();
        const int shown = label.m_nMaxLines;
        label.m_nMaxLines = 1000;
        label.m_nFirstLine = 0;
        for (const std::string& one : stored) {
            label.SetLines({one});
            Records().clear();
            label.Draw(game->m_pGraph);
            faults.CheckMarkup(what, label.m_vecLines.front(), false);
            faults.CheckLines(what + " \"" + plat::gbkToUtf8(one.substr(0, 24)) + "...\"", LinesOf(Records(), ruler), box,
                              ruler.LineHeight());
        }
        label.m_nMaxLines = shown;
    }

    // The tip a panel draws for what lies under the cursor: the records the hovered draw adds to
    // the plain one. The tip box is 23 letters "a" wide, centred on the pen.
    void CheckTip(const std::string& what, CPanel& panel, const std::function<void()>& draw, plat::Point at, int columns) {
        g.PointAt({2, 2});
        Records().clear();
        draw();
        const std::size_t plain = Records().size();
        g.PointAt(at);
        Records().clear();
        draw();
        if (Records().size() <= plain) {
            faults.Add(what, "shows no tip");
            return;
        }
        const std::vector<plat::TextRecord> tip(Records().begin() + static_cast<std::ptrdiff_t>(plain), Records().end());
        Ruler ruler(panel.m_hFont.get(), 0);
        const int w = ruler.Width(std::string(23, 'a'));
        const int x = tip.front().x - 2 - w / 2;
        Box box;
        box.left = x - 3;
        box.right = x + w + 3;
        box.columns = columns;
        faults.CheckLines(what, LinesOf(tip, ruler), box, ruler.LineHeight());
    }

    // The item and skill texts as the tips take them: no escapes are replaced there.
    void CheckTipFields(const std::string& what, std::initializer_list<const char*> fields) {
        for (const char* f : fields) faults.CheckMarkup(what, f, false);
    }

    testsupport::StartedGame g;
    CGame* game = nullptr;
    std::vector<ScriptText> texts;
    Faults faults;
};

TEST_F(DemoTextsTest, EverySpeechOfTheScriptsAndTheNpcsFitsTheTalkBox) {
    int speeches = 0;
    for (const char* command : {"Say", "Ask"})
        for (const ScriptText* t : Calls(command)) {
            ASSERT_GE(t->args.size(), 4u) << t->where;
            CheckSpeech(t->where + " (" + command + ")", t->args[1], t->args[2], t->args[3].c_str(), std::strcmp(command, "Ask") == 0);
            ++speeches;
        }
    for (const SNpcRecord& r : NpcRecords()) {
        for (int i = 0; i < SNpcRecord::kTalkLines && std::strcmp(r.m_szTalk[i], "*/*") != 0 && r.m_szTalk[i][0]; ++i) {
            CheckSpeech(plat::gbkToUtf8(r.m_szName) + " talk line " + std::to_string(i + 1), r.m_szName, r.m_szTalk[i],
                        r.m_szPortrait, false);
            ++speeches;
        }
    }
    EXPECT_GT(speeches, 40);
}

TEST_F(DemoTextsTest, EveryPageFitsTheDialogsTextWindow) {
    namespace layout = tools::layout;
    CDlgPanel& dialog = *game->m_pDlgPanel;
    ASSERT_EQ(dialog.m_vecLabels.size(), 2u);
    SPanelLabel& title = dialog.m_vecLabels[0];
    SPanelLabel& text = dialog.m_vecLabels[1];
    Box window;
    window.left = dialog.m_nX + layout::kDlgTextWindow.x;
    window.right = window.left + layout::kDlgTextWindow.w;
    Box band;
    band.left = dialog.m_nX + layout::kDlgTitleBand.x;
    band.right = band.left + layout::kDlgTitleBand.w;

    // The window of shown lines lies inside the text window of the art.
    {
        Ruler ruler(text.m_hFont.get(), 0);
        EXPECT_LE(text.m_nY + text.m_nMaxLines * ruler.LineHeight(),
                  dialog.m_nY + layout::kDlgTextWindow.y + layout::kDlgTextWindow.h);
        EXPECT_GE(text.m_nX, window.left);
    }

    // A page as the game opens it: its title in the title band, its lines in the text window.
    const auto page = [&](const std::string& what) {
        CheckLabel(what + " page title", title, title.m_vecLines, band);
        CheckLabel(what, text, text.m_vecLines, window);
    };

    // Notes: the scripts', and the feud and the reconciliation of each faction of the demo.
    game->m_vecNotes.clear();
    for (const ScriptText* t : Calls("AddNote")) game->AddNote(t->args[1].c_str());
    for (const SNpcRecord& r : NpcRecords())
        if (r.m_szFaction[0]) {
            game->ChangeFactionEnmity(r.m_szFaction, 60, 1);
            game->ChangeFactionEnmity(r.m_szFaction, 60, 0);
        }
    game->ShowNotePage();
    page("note");

    game->m_vecHonour.clear();
    for (const ScriptText* t : Calls("AddHonor")) game->AddHonor(t->args[1].c_str());
    game->ShowHonourPage();
    page("honour");

    // Each mission at every count from none to all, and done.
    for (const ScriptText* t : Calls("AddMission")) {
        CMissionSystem missions;
        missions.AddMission(t->args[1], t->args[2], t->kind, t->args[4], t->need, 0, 0);
        std::vector<std::string> lines;
        for (int have = 0; have <= t->need; ++have) {
            lines.push_back(missions.GetMissionTexts().front());
            missions.OnCount(t->kind == MK_KILL_ANY ? "Wolf" : t->args[4], 1);
        }
        missions.CheckMission(t->args[1]);
        lines.push_back(missions.GetMissionTexts().front());
        CheckLabel(t->where + " mission", text, lines, window);
    }
    ASSERT_EQ(game->ShowMissionPage(), 1);
    CheckLabel("mission page title", title, title.m_vecLines, band);

    game->ShowAttributePage();
    page("attribute");
    game->m_nState = GS_PLAY;
    game->ShowHelp();
    page("help");
}

TEST_F(DemoTextsTest, EveryItemAndSkillTipFitsItsBox) {
    CPackPanel& shop = *game->m_pPackPanel2;
    for (int type = 0; type <= 7; ++type) {
        ASSERT_TRUE(shop.OpenShop(2, type, "Sell Items"));
        for (std::size_t b = 1; b < shop.m_vecButtons.size(); ++b) {
            const plat::Rect& cell = shop.m_vecButtons[b].m_rcButton;
            const int id = shop.m_pPack->GetItem(static_cast<int>(b - 1));
            const SItemInfo& item = game->m_pItemDB->Get(id);
            const std::string what = "the pack tip of " + plat::gbkToUtf8(item.m_szName);
            CheckTipFields(what, {item.m_szName, item.m_szDescription, item.m_szExtra});
            CheckTip(what, shop, [&] { shop.UpdateHover(); shop.Draw(); }, {cell.left + 4, cell.top + 4}, 20);
        }
    }

    // The player panel: every item on a quick slot, every skill on the skill page.
    CPlayerPanel& panel = *game->m_pPlayerPanel;
    CRole& hero = *game->m_pPlayer;
    const auto draw = [&] { panel.UpdateHover(); panel.Draw(); };
    for (int id = 1; id <= game->m_pItemDB->GetMaxID(); ++id) {
        hero.m_pItemPack->SetItem(id, 0);
        const plat::Rect& slot = panel.m_vecButtons[10].m_rcButton;
        CheckTip("the player panel's tip of " + plat::gbkToUtf8(game->m_pItemDB->Get(id).m_szName), panel, draw,
                 {slot.left + 4, slot.top + 4}, 20);
    }
    hero.m_pItemPack->SetItem(0, 0);
    hero.m_vecSkills.clear();
    for (int id = 1; id <= game->m_pSkillDB->GetMaxID(); ++id) hero.m_vecSkills.push_back({id, 5});
    const plat::Rect& skillButton = panel.m_vecButtons[0].m_rcButton;
    g.PointAt({skillButton.left + 8, skillButton.top + 8});
    int fromShop = 0, held = 0, money = 0;
    ASSERT_EQ(panel.OnClick(fromShop, held, money), 0);
    for (int id = 1; id <= game->m_pSkillDB->GetMaxID(); ++id) {
        const SSkillInfo& skill = game->m_pSkillDB->Get(id);
        const std::string what = "the skill tip of " + plat::gbkToUtf8(skill.m_szName);
        CheckTipFields(what, {skill.m_szName, skill.m_szDescription});
        const plat::Rect& icon = panel.m_vecButtons[static_cast<std::size_t>(18 + id)].m_rcButton;
        CheckTip(what, panel, draw, {icon.left + 4, icon.top + 4}, 22);
    }
}

// One line each, centred at 320 in the renderer's font, the box 5 pixels wider on each side;
// the portal's description beside the cursor, kept on the screen.
TEST_F(DemoTextsTest, EveryNoticeAndPortalDescriptionFitsOnTheScreen) {
    Ruler ruler(game->m_pGraph->m_hFont.get(), 0);
    Box screen;
    screen.left = 5;
    screen.right = 635;
    for (const ScriptText* t : Calls("ShowTip")) {
        game->m_pGraph->m_pTip->m_nTimer = 0;
        game->ShowTip(t->args[1].c_str());
        Records().clear();
        game->m_pGraph->m_pTip->Draw(game->m_pGraph);
        faults.CheckLines(t->where + " (ShowTip)", LinesOf(Records(), ruler), screen, 0);
    }
    CIni maps;
    ASSERT_TRUE(maps.Open("maps.ini", game->m_szMainPack));
    const int count = maps.GetInt("count", "count");
    for (int i = 1; i <= count; ++i) {
        char* comment = maps.GetString("comment", std::to_string(i).c_str());
        const Line line{0, 0, ruler.Width(comment), comment};
        faults.CheckLines("portal " + std::to_string(i), {line}, Box{}, 0);
        delete[] comment;
    }
}

// The lines of a text drawn centred on 320 in the whole width, one a line feed.
std::vector<Line> CentredLines(const std::string& block, Ruler& ruler) {
    std::vector<Line> out;
    std::istringstream in(block);
    for (std::string one; std::getline(in, one);) {
        const int w = ruler.Width(one);
        out.push_back(Line{0, 320 - w / 2, 320 - w / 2 + w, one});
    }
    if (!block.empty() && block.back() == '\n') out.push_back(Line{0, 320, 320, ""});
    return out;
}

// The credits and the result screen are drawn with word wrap in the whole width: each of their
// lines fits it, so that none is broken and the text stands centred as its line count says.
TEST_F(DemoTextsTest, TheCreditsAndTheResultScreenKeepTheirLines) {
    Records().clear();
    ASSERT_TRUE(game->ShowCredits());
    ASSERT_EQ(Records().size(), 1u);
    {
        Ruler ruler(nullptr, 0);
        const std::vector<Line> credit = CentredLines(Records()[0].bytes, ruler);
        faults.CheckLines("credits", credit, Box{}, 0);
        CIni ini;
        ASSERT_TRUE(ini.Open("credit.ini", game->m_szMainPack));
        EXPECT_EQ(ini.GetInt("credit", "contentLines"), static_cast<int>(credit.size()));
    }

    game->m_nState = GS_PLAY;
    Records().clear();
    game->GameOver();
    ASSERT_FALSE(Records().empty());
    ASSERT_TRUE(Records()[0].drawText);
    plat::FontHandle body = plat::createFont(20, 400, "Segoe UI");
    Ruler ruler(body.get(), 0);
    const std::vector<Line> result = CentredLines(Records()[0].bytes, ruler);
    ASSERT_FALSE(result.empty());
    // The closing line is the build's; the paragraphs above it are the game's own. It thanks
    // the player and names the demo's page on the build's web host, on one line.
    const Line& closing = result.back();
    faults.CheckLines("the result screen's closing line", {closing}, Box{}, 0);
    const std::string page = "http://" VORN_WEB_HOST "/en/start.asp";
    EXPECT_NE(closing.shown.find("Thank"), std::string::npos) << closing.shown;
    EXPECT_NE(closing.shown.find(page), std::string::npos) << closing.shown;
    EXPECT_TRUE(fs::is_regular_file(testsupport::buildDir() + "/demo/www/en/start.asp"));

    // The rank titles, 48 pixels high, centred at 320.
    plat::FontHandle big = plat::createFont(48, 400, "Segoe UI");
    Ruler titles(big.get(), 0);
    CIni ini;
    ASSERT_TRUE(ini.Open("game.ini", game->m_szMainPack));
    for (int i = 1; i <= ini.GetInt("result", "count"); ++i) {
        char* name = ini.GetString("result", ("name" + std::to_string(i)).c_str());
        faults.CheckLines("rank title " + std::to_string(i), CentredLines(name, titles), Box{}, 0);
        delete[] name;
    }
}

}  // namespace
