// The NPC writer: turns the NPC list of content/ into the NPC file "data\npc.npc" through the
// record layout the game's reader walks (world/NpcFile.h).
//
// The list is UTF-8 text, one statement per line; blank lines and lines whose first character
// other than a blank is '#' are skipped. A record starts with "npc NAME" (the rest of the line
// is the name) and holds one statement "KEY VALUE" for each field of the record, named by the
// keys of the field table (type, roaming, role, portrait, click, hp, attack, fightstyle,
// drop1..drop4, direction, talkmode, exp, skill, vip, fightsound, death, faction, title,
// enmity), in any order, and up to ten "talk TEXT" lines in the order they are spoken. A text
// value is the rest of the line with its outer blanks removed; a key alone gives the empty
// text. Texts are stored in GBK. Records are numbered 1, 2, 3 ... in the order of the list.
//
// Refused, with the line named: a statement outside a record, an unknown key, a field named
// twice or not at all, a number that is not a 32-bit integer, text that GBK cannot hold or
// that the game would cut (the name over 19 bytes, the click script over 16, the faction over
// 13 (the feud notes hold it twice), a talk line over 199 bytes, any other text over its
// field less its end), more than ten talk lines, a talk line "*/*" (it would end the list), an
// empty name, a name that is taken already or is "npc over" (a saved game's NPC list ends at
// it), HP below 1, a direction outside 0..7, a role file or fight sound that is not a plain file
// name, and a seller (type 4 and up) with a click script (its shop opens only after a talk).
// Fewer than ten talk lines are followed by "*/*" in the file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DataBase.h"
#include "ItemInfo.h"
#include "NpcFile.h"
#include "SkillInfo.h"

namespace tools::npcs {

struct Npc {
    SNpcRecord record{};
    int line = 0;  // of its "npc" statement
};

// Reads the list; false with "line N: ..." for a list the game could not take as written.
bool parseNpcList(std::string_view text, std::vector<Npc>& out, std::string& error);

// What a list is checked against: the demo's item and skill databases and the files the
// records name (a role file under data\, a portrait in the face package).
struct Resources {
    const TCDataBase<SItemInfo>* items = nullptr;
    const TCDataBase<SSkillInfo>* skills = nullptr;
    std::function<bool(const std::string& roleFile)> roleExists;
    std::function<bool(const std::string& portrait)> portraitExists;
};

// Refused, with the record's line: a drop that is neither 0 nor an item id, a skill that is
// neither 0 nor a skill id, a role file that is missing, a portrait that is neither "NULL" nor
// a picture of the face package.
bool checkNpcList(const std::vector<Npc>& npcs, const Resources& r, std::string& error);

// The whole file: the magic, four zero bytes, then the records.
std::string encodeNpcFile(const std::vector<Npc>& npcs);

}  // namespace tools::npcs
