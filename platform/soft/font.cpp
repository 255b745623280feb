// Fonts on FreeType and fontconfig: faces by name (registered files first, then the alias table
// of the faces the game names, then fontconfig, then a fixed fallback), GDI cell heights,
// monochrome glyphs cached per face and size, the CJK face for characters a face lacks, the
// stock font, and the synthetic font of the test backend.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <strings.h>
#include <tuple>
#include <unordered_map>

#include "font_internal.h"
#include "plat/backend.h"
#include "plat/file.h"
#include "plat/gbk.h"
#include "plat/headless_display.h"
#include "plat/timing.h"

// fontconfig keeps what it allocated while parsing its configuration for the whole run and
// frees none of it; leak checks of sanitised builds leave it out.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_LSAN 1
#endif
#endif
#if defined(VORN_LSAN)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace plat {

namespace {

PixelMode modeOf(const FT_Bitmap& bm) {
    switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_MONO: return PixelMode::Mono;
        case FT_PIXEL_MODE_GRAY2: return PixelMode::Gray2;
        case FT_PIXEL_MODE_GRAY4: return PixelMode::Gray4;
        case FT_PIXEL_MODE_GRAY: return PixelMode::Gray8;
        case FT_PIXEL_MODE_BGRA: return PixelMode::Bgra;
        default: return PixelMode::Other;
    }
}

}  // namespace

void copyGlyphBits(const unsigned char* buffer, int width, int rows, int pitch, PixelMode mode, int grays, Glyph& out) {
    out.width = width;
    out.rows = rows;
    out.bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows), 0);
    if (mode == PixelMode::Other) return;
    // Coverage levels of the packed depths; an 8-bit bitmap says how many it has.
    const int levels = mode == PixelMode::Gray2 ? 4 : mode == PixelMode::Gray4 ? 16 : grays > 0 ? grays : 256;
    for (int y = 0; y < rows; ++y) {
        const unsigned char* row = buffer + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            int level = 0;
            bool ink = false;
            switch (mode) {
                case PixelMode::Mono: ink = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0; break;
                case PixelMode::Gray2: level = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3; break;
                case PixelMode::Gray4: level = (row[x >> 1] >> (4 - 4 * (x & 1))) & 15; break;
                case PixelMode::Gray8: level = row[x]; break;
                case PixelMode::Bgra: level = row[4 * x + 3]; break;  // alpha
                case PixelMode::Other: break;
            }
            if (mode != PixelMode::Mono) ink = 2 * level >= levels;
            out.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = ink;
        }
    }
}

class FaceSize {
public:
    FT_Face face = nullptr;
    bool embolden = false;

    ~FaceSize() {
        if (face) FT_Done_Face(face);
    }
    bool has(std::uint32_t cp) const { return FT_Get_Char_Index(face, cp) != 0; }
    // The glyph of a code point (the face's .notdef when it has none).
    const Glyph& glyphFor(std::uint32_t cp) {
        auto it = glyphs_.find(cp);
        if (it != glyphs_.end()) return it->second;
        return glyphs_.emplace(cp, render(FT_Get_Char_Index(face, cp))).first->second;
    }
    const Glyph& notdef() {
        if (!notdefLoaded_) {
            notdef_ = render(0);
            bad_ = notdef_;
            bad_.advance = glyphFor('?').advance;
            notdefLoaded_ = true;
        }
        return notdef_;
    }
    // For a byte or pair that GBK does not define: .notdef with the advance of '?'.
    const Glyph& undefinedCharacter() {
        notdef();
        return bad_;
    }

private:
    Glyph render(FT_UInt index) {
        timing::Span span(timing::Kind::Fonts);
        Glyph g;
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) return g;
        FT_GlyphSlot slot = face->glyph;
        if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6) + (embolden ? 1 : 0);
        // A glyph whose outline or bitmap is larger than any glyph of this size can be (the
        // face's data makes it so, not the size asked for) keeps its advance but gets no
        // bitmap, since the cache holds a byte a pixel.
        const long most = maxGlyphSide();
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            if ((box.xMax - box.xMin) / 64 > most || (box.yMax - box.yMin) / 64 > most) return g;
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return g;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.width > static_cast<unsigned>(most) || bm.rows > static_cast<unsigned>(most)) return g;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        copyGlyphBits(bm.buffer, static_cast<int>(bm.width), static_cast<int>(bm.rows), bm.pitch, modeOf(bm), bm.num_grays, g);
        return g;
    }

    // The widest and tallest glyph bitmap of this size, in pixels: four ems and a margin,
    // far beyond the glyphs of any real face.
    long maxGlyphSide() const {
        const long ppem = face && face->size ? std::max<long>(face->size->metrics.x_ppem, face->size->metrics.y_ppem) : 0;
        return 4 * ppem + 16;
    }

    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    Glyph notdef_;
    Glyph bad_;
    bool notdefLoaded_ = false;
};

namespace {

DisplayControls* controls() { return hasBackend() ? backend().displayControls() : nullptr; }

struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;
};

struct Registered {
    std::string path;
    int index = 0;
    std::string family;
    bool bold = false;
};

// Vertical design metrics: OS/2 win values, else hhea.
struct Design {
    double upem = 0, winAscent = 0, winDescent = 0, lineGap = 0, ascender = 0, descender = 0, avg = 0, maxAdvance = 0;
};

struct FontSystem {
    FT_Library library = nullptr;
    bool fcReady = false;
    std::vector<Registered> registered;
    std::map<std::tuple<std::string, int, long, bool>, std::unique_ptr<FaceSize>> sizes;
    // fontconfig's answers by (family, bold, exact): every panel and label makes fonts of the
    // same few faces, and one match costs a millisecond or more. Registering or removing a font
    // file forgets them.
    std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>> found;
    // The design metrics of each face file, read once.
    std::map<std::pair<std::string, int>, std::optional<Design>> designs;

    FontSystem() {
        timing::Span span(timing::Kind::Fonts);
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        fcReady = FcInit() == FcTrue;
    }
};

FontSystem& fontSystem() {
    static FontSystem* s = new FontSystem();  // lives for the whole run
    return *s;
}

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The faces the game names, mapped to free faces of similar width.
const char* alias(const char* face) {
    static const struct {
        const char* name;
        const char* family;
    } table[] = {
        {"Segoe UI", "DejaVu Sans Condensed"},
        {"Verdana", "DejaVu Sans"},
    };
    for (const auto& a : table)
        if (strcasecmp(a.name, face) == 0) return a.family;
    return face;
}

// `family` is a family name, or, when it starts with ':', a fontconfig pattern of properties
// (":lang=zh-cn") that no family name can stand for.
bool fontconfigMatch(const char* family, bool bold, bool exact, FaceFile& out) {
    timing::Span span(timing::Kind::Fonts);
    FcPattern* pattern = nullptr;
    if (family[0] == ':') {
        pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        if (!pattern) return false;
    } else {
        pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    bool familyMatches = !exact;
    FcChar8* name = nullptr;
    for (int n = 0; !familyMatches && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) familyMatches = true;
    FcChar8* file = nullptr;
    if (familyMatches && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0, weight = FC_WEIGHT_REGULAR;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        out.path = reinterpret_cast<const char*>(file);
        out.index = index;
        out.bold = weight >= FC_WEIGHT_DEMIBOLD;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

bool fontconfigFind(FontSystem& fs, const char* family, bool bold, bool exact, FaceFile& out) {
    if (!fs.fcReady || !family || !*family) return false;
    auto key = std::make_tuple(std::string(family), bold, exact);
    auto it = fs.found.find(key);
    if (it == fs.found.end()) {
        FaceFile file;
        std::optional<FaceFile> answer;
        if (fontconfigMatch(family, bold, exact, file)) answer = file;
        it = fs.found.emplace(key, answer).first;
    }
    if (!it->second) return false;
    out = *it->second;
    return true;
}

bool fontconfigFind(const char* family, bool bold, bool exact, FaceFile& out) {
    return fontconfigFind(fontSystem(), family, bold, exact, out);
}

bool resolveFace(const char* face, bool bold, FaceFile& out) {
    FontSystem& fs = fontSystem();
    if (face && *face) {
        // A registered file of the family and weight; then the system's faces; then a
        // registered file of the family in another weight.
        const Registered* other = nullptr;
        for (const auto& r : fs.registered) {
            if (!sameName(r.family, face)) continue;
            if (r.bold == bold) {
                out = FaceFile{r.path, r.index, r.bold};
                return true;
            }
            if (!other) other = &r;
        }
        if (fontconfigFind(alias(face), bold, true, out)) return true;
        if (other) {
            out = FaceFile{other->path, other->index, other->bold};
            return true;
        }
    }
    if (fontconfigFind("DejaVu Sans", bold, true, out)) return true;
    const char* fixed = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    out = FaceFile{fixed, 0, bold};
    return true;
}

FaceSize* faceAt(const FaceFile& file, long size26, bool embolden) {
    FontSystem& fs = fontSystem();
    if (!fs.library) return nullptr;
    auto key = std::make_tuple(file.path, file.index, size26, embolden);
    auto it = fs.sizes.find(key);
    if (it != fs.sizes.end()) return it->second.get();
    timing::Span span(timing::Kind::Fonts);
    auto fsz = std::make_unique<FaceSize>();
    if (FT_New_Face(fs.library, file.path.c_str(), file.index, &fsz->face) != 0) {
        fsz->face = nullptr;
        fs.sizes.emplace(key, nullptr);
        return nullptr;
    }
    FT_Select_Charmap(fsz->face, FT_ENCODING_UNICODE);
    if (FT_Set_Char_Size(fsz->face, 0, size26, 72, 72) != 0) {
        fs.sizes.emplace(key, nullptr);
        return nullptr;
    }
    fsz->embolden = embolden;
    FaceSize* raw = fsz.get();
    fs.sizes.emplace(key, std::move(fsz));
    return raw;
}

bool readDesign(FT_Library library, const FaceFile& file, Design& d) {
    timing::Span span(timing::Kind::Fonts);
    if (!library) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return false;
    d.upem = face->units_per_EM ? face->units_per_EM : 1000;
    d.ascender = face->ascender;
    d.descender = face->descender;
    d.lineGap = face->height - (face->ascender - face->descender);
    d.maxAdvance = face->max_advance_width;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) d.lineGap = hhea->Line_Gap;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.winAscent = os2->usWinAscent;
        d.winDescent = os2->usWinDescent;
        d.avg = os2->xAvgCharWidth;
    } else {
        d.winAscent = face->ascender;
        d.winDescent = -face->descender;
        d.avg = face->max_advance_width / 2.0;
    }
    FT_Done_Face(face);
    return d.winAscent + d.winDescent > 0;
}

bool designOf(FontSystem& fs, const FaceFile& file, Design& d) {
    auto key = std::make_pair(file.path, file.index);
    auto it = fs.designs.find(key);
    if (it == fs.designs.end()) {
        Design read;
        std::optional<Design> answer;
        if (readDesign(fs.library, file, read)) answer = read;
        it = fs.designs.emplace(key, answer).first;
    }
    if (!it->second) return false;
    d = *it->second;
    return true;
}

bool designOf(const FaceFile& file, Design& d) { return designOf(fontSystem(), file, d); }

int roundToInt(double v) { return static_cast<int>(std::lround(v)); }

// The largest em a font's glyphs are drawn at, in cell heights.
constexpr double kMaxEmPerCell = 4;

FaceSize* cjkFace(int cellHeight) {
    FaceFile file;
    if (!fontconfigFind("WenQuanYi Zen Hei Sharp", false, true, file) &&
        !fontconfigFind("WenQuanYi Zen Hei", false, true, file) && !fontconfigFind(":lang=zh-cn", false, false, file))
        return nullptr;
    Design d;
    if (!designOf(file, d)) return nullptr;
    // A whole pixel size, so that the face's hand-made bitmaps are used where it has them.
    long ppem = std::lround(cellHeight * d.upem / (d.winAscent + d.winDescent));
    if (ppem < 1) ppem = 1;
    return faceAt(file, ppem * 64, false);
}

FontHandle syntheticFont(int cell) {
    FontHandle font(new Font());
    font->synthetic = true;
    font->metrics.height = cell;
    font->metrics.descent = 4;
    font->metrics.ascent = cell - 4;
    font->metrics.internalLeading = 0;
    font->metrics.externalLeading = 0;
    font->metrics.aveCharWidth = 8;
    font->metrics.maxCharWidth = 16;
    return font;
}

}  // namespace

void FontDeleter::operator()(Font* font) const { delete font; }

FontHandle createFont(int height, int weight, const char* face) {
    int cell = height > 0 ? height : 0;
    DisplayControls* c = controls();
    if (c && c->syntheticFont) return syntheticFont(height > 0 ? height : (height < 0 ? -height : 16));

    bool bold = weight >= 600;
    FaceFile file;
    resolveFace(face, bold, file);
    Design d;
    if (!designOf(file, d)) return syntheticFont(cell ? cell : 16);
    double ppem;
    if (height > 0)
        ppem = height * d.upem / (d.winAscent + d.winDescent);
    else if (height < 0)
        ppem = -height;
    else
        ppem = 16 * d.upem / (d.winAscent + d.winDescent);
    const double s = ppem / d.upem;
    // The face's own metrics set the em from the cell height: a face whose ascent and descent
    // are a sliver of its em would ask for glyphs hundreds of times the cell. The cell keeps
    // the size the metrics give; the glyphs are drawn at most four cells high.
    const double asked = height > 0 ? height : height < 0 ? -height : 16;
    const double drawn = std::min(ppem, kMaxEmPerCell * asked);

    FontHandle font(new Font());
    font->primary = faceAt(file, std::lround(drawn * 64), bold && !file.bold);
    TextMetrics& m = font->metrics;
    m.ascent = roundToInt(d.winAscent * s);
    m.descent = roundToInt(d.winDescent * s);
    m.height = m.ascent + m.descent;
    m.internalLeading = m.height - roundToInt(ppem);
    if (m.internalLeading < 0) m.internalLeading = 0;
    double gap = d.lineGap - ((d.winAscent + d.winDescent) - (d.ascender - d.descender));
    m.externalLeading = gap > 0 ? roundToInt(gap * s) : 0;
    m.aveCharWidth = roundToInt(d.avg * s);
    m.maxCharWidth = roundToInt(d.maxAdvance * s);
    font->fallback = cjkFace(m.height);
    if (!font->primary) {
        auto synthetic = syntheticFont(m.height);
        return synthetic;
    }
    return font;
}

bool addFontFile(const char* path) {
    DisplayControls* c = controls();
    if (c && !c->fontRegistrationSucceeds) return false;
    if (!path) return false;
    const std::string file = hostPath(path);  // the game names it "data\seguibk.ttf"
    // FreeType and fontconfig open the name themselves: a FIFO would hold their open for
    // good, and a device holds no font. Only a regular file is handed to them.
    if (fileSize(file) < 0) return false;
    timing::Span span(timing::Kind::Fonts);
    FontSystem& fs = fontSystem();
    if (!fs.library) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(fs.library, file.c_str(), 0, &face) != 0) return false;
    long faces = face->num_faces;
    FT_Done_Face(face);
    bool any = false;
    for (long i = 0; i < faces && i < 16; ++i) {
        if (FT_New_Face(fs.library, file.c_str(), i, &face) != 0) continue;
        if (face->family_name) {
            bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            fs.registered.push_back(Registered{file, static_cast<int>(i), face->family_name, bold});
            any = true;
        }
        FT_Done_Face(face);
    }
    if (any && fs.fcReady) FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str()));
    if (any) {
        // Only the answers the new file can change: those for one of its families, and those
        // that took any family.
        std::erase_if(fs.found, [&](const auto& entry) {
            const auto& [family, bold, exact] = entry.first;
            if (!exact) return true;
            for (const Registered& r : fs.registered)
                if (r.path == file && sameName(r.family, family.c_str())) return true;
            return false;
        });
    }
    return any;
}

bool removeFontFile(const char* path) {
    if (!path) return false;
    const std::string file = hostPath(path);
    FontSystem& fs = fontSystem();
    std::size_t before = fs.registered.size();
    std::erase_if(fs.registered, [&](const Registered& r) { return r.path == file; });
    if (fs.registered.size() == before) return false;
    fs.found.clear();
    if (fs.fcReady) {
        // fontconfig forgets application fonts only all at once: add back the ones that stay.
        FcConfigAppFontClear(nullptr);
        std::string last;
        for (const Registered& r : fs.registered)
            if (r.path != last) {
                FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(r.path.c_str()));
                last = r.path;
            }
    }
    return true;
}

std::string fontFamily(const Font& font) {
    if (font.synthetic || !font.primary || !font.primary->face) return "synthetic";
    return font.primary->face->family_name ? font.primary->face->family_name : "";
}

const Font& stockFont() {
    DisplayControls* c = controls();
    if (c && c->syntheticFont) {
        static FontHandle synthetic = syntheticFont(16);
        return *synthetic;
    }
    static FontHandle stock = []() -> FontHandle {
        // A 16-pixel cell of the monospaced CJK face: 8 pixels per single byte, 16 per GBK pair,
        // like the system font of a Chinese system. Ascent 14, descent 2, leading 0, average 8.
        FaceFile file;
        if (!fontconfigFind("WenQuanYi Zen Hei Mono", false, true, file)) return createFont(16, 400, "DejaVu Sans");
        FontHandle font(new Font());
        font->primary = faceAt(file, 16 * 64, false);
        if (!font->primary) return syntheticFont(16);
        font->metrics = TextMetrics{16, 14, 2, 0, 0, 8, 16};
        return font;
    }();
    return *stock;
}

}  // namespace plat

const plat::Glyph* plat::Font::syntheticGlyph(int kind) const {
    if (syntheticGlyphs_.empty()) {
        syntheticGlyphs_.resize(3);
        for (int k = 0; k < 3; ++k) {
            Glyph& g = syntheticGlyphs_[static_cast<std::size_t>(k)];
            g.advance = k == 1 ? 16 : 8;
            g.box = k != 2;
        }
    }
    return &syntheticGlyphs_[static_cast<std::size_t>(kind)];
}

plat::LaidChar plat::Font::charAt(std::string_view text, std::size_t i) const {
    LaidChar out;
    std::size_t length = 1;
    int cp = gbkDecodeAt(text, i, length);
    if (length == 0) length = 1;
    out.bytes = length;
    if (synthetic) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t pair = gbkCharLength(text, i);
        if (c >= 0x80 && pair == 2) {
            out.bytes = 2;
            out.glyph = syntheticGlyph(1);
        } else {
            out.bytes = 1;
            out.glyph = syntheticGlyph(c == ' ' ? 2 : 0);
        }
        return out;
    }
    if (!primary) return out;
    if (cp < 0) {
        // An undefined byte or pair: the missing-character glyph with the advance of '?'.
        out.bytes = 1;
        out.glyph = &primary->undefinedCharacter();
        return out;
    }
    std::uint32_t code = static_cast<std::uint32_t>(cp);
    if (primary->has(code))
        out.glyph = &primary->glyphFor(code);
    else if (fallback && fallback->has(code))
        out.glyph = &fallback->glyphFor(code);
    else
        out.glyph = &primary->notdef();
    return out;
}
