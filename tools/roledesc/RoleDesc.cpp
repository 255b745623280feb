/*
 * Parses the line-based role description into a RoleDescription and provides helpers over the
 * result: frames per direction, the pose shown at a step, looking up an animation and building a
 * pose's picture name. file, folder and size must come before the first anim, so each animation's
 * longest picture name, which depends on the folder, is checked when the animation is read. The
 * parsed description is moved to out only when the whole text passes and file, folder, size and at
 * least one anim were given.
 */
#include "RoleDesc.h"

#include <charconv>
#include <sstream>

namespace tools {

namespace {

constexpr std::size_t kMaxPictureName = 30;  // bitmap names of the role package
constexpr std::size_t kMaxAnimName = 51;     // the animation record's 52-byte name field
constexpr int kMaxFrameSide = 640;           // frames are drawn through the 640x640 tile surface

// Only letters, digits, '_', '-' and '.' are allowed, and "." and ".." are refused, so a name can
// hold no separator or blank and cannot climb out of a folder. "hero.pmg" passes and "a/b" does
// not.
bool isPlainName(std::string_view s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The whole text must be a decimal int. from_chars accepts no '+' or blank and reports overflow,
// and "12x" fails because p stops before the end.
bool parseInt(std::string_view s, int& v) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    return ec == std::errc() && p == end;
}

// Splits on spaces, tabs and carriage returns, so lines ending in CR LF parse the same as LF
// lines.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

int RoleAnimation::framesPerDirection() const {
    int n = 0;
    for (int h : holds) n += h;
    return n;
}

// Walks the holds, subtracting each one. With holds 2 1 3, steps 0–1 give pose 0, step 2 gives
// pose 1, steps 3–5 give pose 2, and any later step stays on the last pose.
int RoleAnimation::poseAtStep(int step) const {
    for (int p = 0; p < poses(); ++p) {
        if (step < holds[p]) return p;
        step -= holds[p];
    }
    return poses() - 1;
}

const RoleAnimation* RoleDescription::find(std::string_view name) const {
    for (const RoleAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Folder "hero", animation "walk", direction 3 and pose 0 give "hero\walk3_0.bmp".
std::string RoleDescription::pictureName(const RoleAnimation& anim, int direction, int pose) const {
    return folder + "\\" + anim.name + std::to_string(direction) + "_" + std::to_string(pose) + ".bmp";
}

bool parseRoleDescription(std::string_view text, RoleDescription& out, std::string& error) {
    RoleDescription d;
    bool haveSize = false;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    std::size_t pos = 0;
    // The <= test also reads a last line that has no newline. A text that ends in a newline gives
    // one empty last line, which is skipped.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // A '#' anywhere ends the line's content, not only at its start.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string_view key = w[0];
        if (key == "file" || key == "folder") {
            if (w.size() != 2) return fail(std::string(key) + " takes one name");
            if (!isPlainName(w[1])) return fail("'" + std::string(w[1]) + "' is not a plain file name");
            std::string& field = key == "file" ? d.file : d.folder;
            if (!field.empty()) return fail(std::string(key) + " given twice");
            // Picture names are built from the folder and checked at each anim, so file and folder
            // cannot change after the first anim.
            if (!d.animations.empty()) return fail(std::string(key) + " after the first anim");
            field = std::string(w[1]);
        } else if (key == "size") {
            if (haveSize) return fail("size given twice");
            if (!d.animations.empty()) return fail("size after the first anim");
            if (w.size() != 3 || !parseInt(w[1], d.width) || !parseInt(w[2], d.height))
                return fail("size takes a width and a height");
            if (d.width < 1 || d.width > kMaxFrameSide || d.height < 1 || d.height > kMaxFrameSide)
                return fail("frame size outside 1..640");
            haveSize = true;
        } else if (key == "anim") {
            if (d.file.empty() || d.folder.empty() || !haveSize) return fail("anim before file, folder and size");
            if (w.size() < 3) return fail("anim takes a name and at least one hold count");
            RoleAnimation a;
            a.name = std::string(w[1]);
            if (!isPlainName(a.name) || a.name.size() > kMaxAnimName) return fail("bad animation name '" + a.name + "'");
            if (d.find(a.name)) return fail("animation '" + a.name + "' given twice");
            for (std::size_t i = 2; i < w.size(); ++i) {
                int h = 0;
                // Each hold count is 1..1000, and there is at least one because anim needs three
                // words.
                if (!parseInt(w[i], h) || h < 1 || h > 1000) return fail("hold counts are whole numbers 1..1000");
                a.holds.push_back(h);
            }
            // Direction 8 and the last pose give the longest name, because the pose number has the
            // most digits there: with 11 poses the last is 10.
            const std::string longest = d.pictureName(a, 8, a.poses() - 1);
            if (longest.size() > kMaxPictureName)
                return fail("picture name '" + longest + "' is over 30 bytes");
            d.animations.push_back(std::move(a));
        } else {
            return fail("unknown statement '" + std::string(key) + "'");
        }
    }
    // The first missing statement is reported, in the order file, folder, size, anim, without a
    // line number.
    const char* missing = d.file.empty() ? "no file statement"
                          : d.folder.empty() ? "no folder statement"
                          : !haveSize        ? "no size statement"
                          : d.animations.empty() ? "no anim statement"
                                                 : nullptr;
    if (missing) {
        error = missing;
        return false;
    }
    out = std::move(d);
    return true;
}

}  // namespace tools
