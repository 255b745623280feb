// The object atlas of obj.bmp: for each object the art generator drew, the picture's parts on
// obj.bmp (each becomes one object record of a map, drawn in this order), where the object's
// origin cell lies in its picture, the cells it blocks or makes walkable, and its ground pieces
// (the 64x32 rectangles of its base that lie under the roles). The art generator writes it
// beside obj.bmp; the map writer reads it.
//
// Text, one statement per line, '#' starts a comment:
//   object NAME            starts an object (names are unique)
//   part X Y W H AX AY     a picture rectangle on obj.bmp; (AX, AY) is where the top-left
//                          corner of the origin cell's 64x32 box lies in that rectangle
//   piece U V              a ground piece of the last part: its top-left corner on obj.bmp
//   block DX DY            a cell (origin + (DX, DY)) the object stands on: not walkable
//   walk DX DY             a cell the object makes walkable (a bridge over water)
//   end
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools::maps {

struct AtlasPart {
    int x = 0, y = 0, width = 0, height = 0;  // on obj.bmp
    int anchorX = 0, anchorY = 0;             // the origin cell's box corner in the rectangle
    struct Piece {
        int u = 0, v = 0;
    };
    std::vector<Piece> pieces;
};

struct AtlasCell {
    int dx = 0, dy = 0;
    bool walkable = false;
};

struct AtlasObject {
    std::string name;
    std::vector<AtlasPart> parts;
    std::vector<AtlasCell> cells;
};

struct Atlas {
    std::vector<AtlasObject> objects;
    const AtlasObject* find(std::string_view name) const;
};

// Parses the text; false with "line N: ..." in error for a statement it cannot read.
bool parseAtlas(std::string_view text, Atlas& out, std::string& error);
std::string formatAtlas(const Atlas& atlas);

}  // namespace tools::maps
