// What the pack panels and the player panel show of an item record: the text of a fixed field
// and the price they trade at.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "ItemInfo.h"

// The text held in a fixed field that may lack its NUL: up to the NUL or the whole width.
inline std::string Field(const char* text, std::size_t width) { return std::string(text, ::strnlen(text, width)); }

// A price below 0 counts as 0: buying never pays the player, selling never takes money, and it
// never shows as a gain.
inline int PriceOf(const SItemInfo& item) { return std::max(item.m_nPrice, 0); }
