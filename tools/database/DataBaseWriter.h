// The database writer: turns the text tables of content/data/ into the item database
// "items.itm" and the skill database "skill.skl", through the same record layouts that the
// game's reader walks (world/ItemInfo.h, world/SkillInfo.h).
//
// A table is UTF-8 text, one record per line, tab-separated. Lines that are empty or start
// with '#' are skipped. The first other line is the header: it names every column, and must
// name "id" and every field of the record exactly once, in any order. Each following line is
// one record with a cell per column; ids run 1, 2, 3, ... in line order. Texts are stored in
// GBK and must leave room for their terminator; integers are decimal 32-bit; a key is one
// printable ASCII character or empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ItemInfo.h"
#include "SkillInfo.h"

namespace tools {

// Parses a table into records (record 1 first). False with a message naming the line and
// the column for a table that does not fit its record.
bool parseItemTable(std::string_view text, std::vector<SItemInfo>& out, std::string& error);
bool parseSkillTable(std::string_view text, std::vector<SSkillInfo>& out, std::string& error);

// The whole database file: the magic, four zero bytes, then the records.
std::string encodeItemDatabase(const std::vector<SItemInfo>& records);
std::string encodeSkillDatabase(const std::vector<SSkillInfo>& records);

// One record's file bytes (padding and reserved fields zero).
std::string encodeItem(const SItemInfo& record);
std::string encodeSkill(const SSkillInfo& record);

}  // namespace tools
