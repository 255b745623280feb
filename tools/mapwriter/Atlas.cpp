/*
 * Reads and writes the atlas text. parseAtlas walks the lines, drops comments and a trailing CR,
 * and splits each line into words. It reads every argument after the first word as a number,
 * unless the statement is object. Statements between object and end go to the object that open
 * points at. That pointer into out.objects stays valid because a second object is refused while
 * one is open. formatAtlas writes the statements back, each part followed by its pieces and the
 * cells after all parts.
 */
#include "Atlas.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace tools::maps {
namespace {

// Blanks and tabs separate words; runs of them give no empty words.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Seven characters keep every accepted value inside int, so no range test is needed; a lone sign
// fails because end stops on it.
bool number(const std::string& w, int& v) {
    if (w.empty() || w.size() > 7) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    v = static_cast<int>(n);
    return true;
}

}  // namespace

const AtlasObject* Atlas::find(std::string_view name) const {
    for (const AtlasObject& o : objects)
        if (o.name == name) return &o;
    return nullptr;
}

bool parseAtlas(std::string_view text, Atlas& out, std::string& error) {
    out = Atlas{};
    AtlasObject* open = nullptr;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Any '#' starts a comment here, even one inside a word.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        std::vector<int> v;
        // Arguments are read as numbers before the statement is known, so "piece a b" fails as a
        // number rather than as an unreadable statement.
        for (std::size_t i = 1; i < w.size() && w[0] != "object"; ++i) {
            int n = 0;
            // The comma expression stores the message and then yields false; the later returns
            // work the same way.
            if (!number(w[i], n)) return error = where + "\"" + w[i] + "\" is not a number", false;
            v.push_back(n);
        }
        if (w[0] == "object") {
            if (open) return error = where + "object " + open->name + " has no end", false;
            if (w.size() != 2) return error = where + "object takes one name", false;
            if (out.find(w[1])) return error = where + "object " + w[1] + " named twice", false;
            out.objects.push_back(AtlasObject{w[1], {}, {}});
            open = &out.objects.back();
            continue;
        }
        if (!open) return error = where + "\"" + w[0] + "\" outside an object", false;
        // A statement with the wrong count of numbers falls through to the last branch and is
        // reported as unreadable.
        if (w[0] == "part" && v.size() == 6) {
            AtlasPart p;
            p.x = v[0], p.y = v[1], p.width = v[2], p.height = v[3], p.anchorX = v[4], p.anchorY = v[5];
            open->parts.push_back(p);
        } else if (w[0] == "piece" && v.size() == 2) {
            if (open->parts.empty()) return error = where + "a piece before any part", false;
            open->parts.back().pieces.push_back({v[0], v[1]});
        } else if ((w[0] == "block" || w[0] == "walk") && v.size() == 2) {
            open->cells.push_back({v[0], v[1], w[0] == "walk"});
        } else if (w[0] == "end" && v.empty()) {
            if (open->parts.empty()) return error = where + "object " + open->name + " has no part", false;
            open = nullptr;
        } else {
            return error = where + "cannot read \"" + std::string(line) + "\"", false;
        }
    }
    if (open) return error = "object " + open->name + " has no end", false;
    return true;
}

std::string formatAtlas(const Atlas& atlas) {
    std::ostringstream s;
    s << "# The objects of obj.bmp: parts (rectangle, origin cell corner), ground pieces, cells.\n";
    for (const AtlasObject& o : atlas.objects) {
        s << "object " << o.name << "\n";
        for (const AtlasPart& p : o.parts) {
            s << "part " << p.x << " " << p.y << " " << p.width << " " << p.height << " " << p.anchorX << " "
              << p.anchorY << "\n";
            for (const AtlasPart::Piece& q : p.pieces) s << "piece " << q.u << " " << q.v << "\n";
        }
        // Cells are written after all parts of their object; parseAtlas keeps parts and cells in
        // separate lists, so this order loses nothing.
        for (const AtlasCell& c : o.cells) s << (c.walkable ? "walk " : "block ") << c.dx << " " << c.dy << "\n";
        s << "end\n";
    }
    return s.str();
}

}  // namespace tools::maps
