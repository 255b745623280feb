// GBK, the 8-bit encoding of the game's Chinese texts: character boundaries (a lead byte
// 0x81-0xFE with a trail 0x40-0xFE other than 0x7F is one character; a lone 0x80 is the euro
// sign), decoding to Unicode for drawing and conversion to UTF-8 for system dialogs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Length in bytes of the character that starts at text[i] (1 or 2); never runs past the end.
std::size_t gbkCharLength(std::string_view text, std::size_t i);
// The longest prefix of text of at most maxBytes bytes that does not cut a character.
std::size_t gbkCutLength(std::string_view text, std::size_t maxBytes);
// Decodes one character at text[i]: its code point, or -1 for a byte or pair that GBK does
// not define (the caller draws a fallback glyph and resumes at the next byte).
int gbkDecodeAt(std::string_view text, std::size_t i, std::size_t& length);
// Whole-text conversion; undefined bytes become '?'.
std::string gbkToUtf8(std::string_view text);
std::string utf8ToGbk(std::string_view text);

}  // namespace plat
