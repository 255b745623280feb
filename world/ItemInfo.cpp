#include "ItemInfo.h"

#include "Log.h"

const char* const SItemInfo::kKind = "item";

bool SItemInfo::Check(SItemInfo& r, int id, CLog& log) {
    // Every rule of bags, equipment, shops and item use depends on the type, and item use
    // picks its sound by it: an item of no known type is left out as the empty record, which
    // keeps the ids of the records after it. Its id names no item: shops, bags and the lookups
    // by name pass it by.
    if (r.m_nType < IT_CONSUMABLE || r.m_nType > IT_BAG_25) {
        log.Write("item record %d has the unknown type %d and is left out", id, r.m_nType);
        r = SItemInfo{};
        return false;
    }
    return true;
}
