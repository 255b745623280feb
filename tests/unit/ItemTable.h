// Small item databases for tests, made from a table through the database writer exactly as
// the demo's are.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataBase.h"
#include "DataBaseWriter.h"
#include "ItemInfo.h"
#include "TestSupport.h"

namespace testsupport {

struct ItemRow {
    std::string name;
    int type = 0;
    int price = 0;
    int level = 1;
    std::string picture = "x.bmp";
    std::string description = "";
    std::string extra = "";
};

inline std::string itemTable(const std::vector<ItemRow>& rows) {
    std::string t = "id\tname\tprice\tdescription\textra\ttype\tpicture\tlevel\thp\tmp\texp\tattack\tdefence\tmoral"
                    "\thitrate\tmaxhp\tmaxmp\n";
    int id = 1;
    for (const ItemRow& r : rows) {
        t += std::to_string(id++) + "\t" + r.name + "\t" + std::to_string(r.price) + "\t" + r.description + "\t" +
             r.extra + "\t" + std::to_string(r.type) + "\t" + r.picture + "\t" + std::to_string(r.level) +
             "\t0\t0\t0\t0\t0\t0\t0\t0\t0\n";
    }
    return t;
}

// Writes the table as an item database file and loads it into db.
inline void loadItems(TCDataBase<SItemInfo>& db, const std::vector<ItemRow>& rows,
                      const std::string& path = "items.itm") {
    std::vector<SItemInfo> records;
    std::string error;
    ASSERT_TRUE(tools::parseItemTable(itemTable(rows), records, error)) << error;
    writeFile(path, tools::encodeItemDatabase(records));
    ASSERT_TRUE(db.Load(path.c_str(), 8, SItemInfo::kMagic));
    ASSERT_EQ(db.GetMaxID(), static_cast<int>(rows.size()));
}

}  // namespace testsupport
