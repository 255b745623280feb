/*
 * Provides the drawing helpers: colour arithmetic on Col values in 0..1, a seeded integer hash
 * that feeds value noise and fractal sums, material shaders that turn that noise into per-pixel
 * colours, and cairo helpers for paths, gold and text. Canvas and Texture each own one cairo image
 * surface. A Texture fills its pixels once from a shading function, and a Canvas is drawn on
 * through its context and read back by finish. Fonts live in one process-wide FontSet, so
 * loadFonts must succeed before setFont, and every text helper uses the context's current font.
 */
#include "Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools::art {

// Each 0..255 channel is divided by 255 with no clamping, so out-of-range input gives components
// outside 0..1.
Col rgb(int r, int g, int b, double a) { return Col{r / 255.0, g / 255.0, b / 255.0, a}; }

Col mix(const Col& x, const Col& y, double t) {
    return Col{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// RGB saturates rather than overflows: r 0.8 scaled by 1.5 is 1.2, clamped to 1.0.
Col scale(const Col& c, double f) {
    return Col{std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0), c.a};
}

void setSource(cairo_t* cr, const Col& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void addStop(cairo_pattern_t* p, double offset, const Col& c) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, c.a);
}

// Each xorshift and odd multiply is invertible on 32-bit words, so distinct inputs give distinct
// outputs; the multiplies wrap modulo 2^32.
std::uint32_t mixHash(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Seed and coordinates are each multiplied by their own odd constant and xored before mixing;
// negative coordinates convert to unsigned by well-defined wraparound.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
    return mixHash(seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                   static_cast<std::uint32_t>(y) * 0xC2B2AE35u);
}

// Dividing by 2^32 maps the hash into [0,1), never reaching 1.
double hashUnit(int x, int y, std::uint32_t seed) { return hash(x, y, seed) / 4294967296.0; }

// Cubic ramp, 0 at or below e0 and 1 at or above e1. Example: e0 0.35, e1 0.75, x 0.55 gives t
// 0.5, result 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

double valueNoise(double x, double y, std::uint32_t seed) {
    // floor, not truncation, so negative inputs use the cell to their left: -0.3 gives cell -1
    // with fraction 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    // The cubic weights have zero slope at lattice points, which hides the cell edges.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = hashUnit(ix, iy, seed), b = hashUnit(ix + 1, iy, seed);
    const double c = hashUnit(ix, iy + 1, seed), d = hashUnit(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corner hashes: a..b along the lower row, c..d along the upper,
    // then between rows by sy; as a convex mix it stays in [0,1).
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Each octave has half the previous amplitude and its own seed, offset by 101 per octave. Dividing
// by the summed amplitudes makes this a weighted average. Example: with 2 octaves the weights are
// 0.5/0.75 and 0.25/0.75.
double fbm(double x, double y, int octaves, std::uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amp;
        // Rotate and scale between octaves so that the lattice does not show.
        const double nx = 1.6 * x + 1.2 * y + 17.3, ny = -1.2 * x + 1.6 * y + 5.1;
        // nx and ny are both computed from the old x and y before either is overwritten.
        x = nx;
        y = ny;
        amp *= 0.5;
    }
    return sum / norm;
}

// Members initialise in declaration order, so surface_ exists before cairo_create uses it.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // No hinting and no hint metrics keep glyph shapes and advances off the pixel grid, so text
    // measures the same at any position.
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, opts);
    cairo_font_options_destroy(opts);
}

Canvas::~Canvas() {
    // The context is destroyed before the surface it draws on.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Picture Canvas::finish(bool keyed) {
    // The flush makes pending drawing visible in memory. The stride is in bytes, so dividing by 4
    // gives the row pitch in pixels, which can exceed the width.
    cairo_surface_flush(surface_);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    return pictureFromArgb(data, width_, height_, stride, keyed);
}

Texture::Texture(int width, int height, const std::function<Col(int x, int y)>& shade)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {
    // Direct pixel writes must sit between a flush and cairo_surface_mark_dirty.
    cairo_surface_flush(surface_);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
    const int stride = cairo_image_surface_get_stride(surface_) / 4;
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Col c = shade(x, y);
            const double a = std::clamp(c.a, 0.0, 1.0);
            // ARGB32 stores premultiplied colour. Example: r 1.0 with a 0.5 gives alpha byte 128
            // and red byte lround(127.5) = 128.
            data[y * stride + x] = byte(a) << 24 | byte(c.r * a) << 16 | byte(c.g * a) << 8 | byte(c.b * a);
        }
    cairo_surface_mark_dirty(surface_);
}

Texture::~Texture() { cairo_surface_destroy(surface_); }

// The surface is offset so its top-left lands at (x, y).
void Texture::use(cairo_t* cr, double x, double y) const { cairo_set_source_surface(cr, surface_, x, y); }

Col parchmentAt(int x, int y, std::uint32_t seed, const Col& light, const Col& dark) {
    // Large blotches at scale 90, fibres stretched along y, and per-pixel grain together give t at
    // most 0.93 before stains; stains add up to 0.25, then t is clamped.
    const double blotch = fbm(x / 90.0, y / 90.0, 4, seed);
    const double fibre = fbm(x / 6.0, y / 22.0, 2, seed + 7);
    const double grain = hashUnit(x, y, seed + 13);
    double t = 0.15 + 0.55 * smoothstep(0.35, 0.75, blotch) + 0.15 * fibre + 0.08 * grain;
    // A few darker stains.
    const double stain = fbm(x / 40.0 + 3.7, y / 40.0 - 1.3, 3, seed + 29);
    t += 0.25 * smoothstep(0.68, 0.8, stain);
    return mix(light, dark, std::clamp(t, 0.0, 1.0));
}

Col woodAt(int x, int y, std::uint32_t seed, const Col& light, const Col& dark) {
    // Grain runs along x; rings are bent by low-frequency noise.
    const double warp = fbm(x / 120.0, y / 18.0, 3, seed) * 9.0;
    // Rings follow y shifted by up to 9 pixels of warp. Squaring the ring sharpens its dark bands,
    // and the terms sum to at most exactly 1.0.
    const double ring = 0.5 + 0.5 * std::sin((y + warp) * 1.1 + fbm(x / 40.0, y / 6.0, 2, seed + 3) * 2.5);
    const double streak = fbm(x / 30.0, y / 1.5, 2, seed + 5);
    const double grain = hashUnit(x, y, seed + 11);
    const double t = std::clamp(0.2 + 0.35 * ring * ring + 0.35 * streak + 0.1 * grain, 0.0, 1.0);
    return mix(light, dark, t);
}

Col stoneAt(int x, int y, std::uint32_t seed, int blockW, int blockH, const Col& base) {
    // Running bond: odd rows shift by half a block. Example: blockW 26, blockH 13, (5, 20) gives
    // row 1, shift 13, col 0, bx 18, by 7.
    const int row = static_cast<int>(std::floor(static_cast<double>(y) / blockH));
    const int shift = (row & 1) ? blockW / 2 : 0;
    const int col = static_cast<int>(std::floor(static_cast<double>(x + shift) / blockW));
    const int bx = (x + shift) - col * blockW, by = y - row * blockH;
    // Each block gets one tone from its (col, row) hash, from 0.82 up to below 1.12.
    const double tone = 0.82 + 0.3 * hashUnit(col, row, seed);
    const double rough = fbm(x / 7.0, y / 7.0, 3, seed + 3);
    double f = tone * (0.85 + 0.3 * rough);
    // Mortar and a chiselled bevel: light on the top and left edges, dark on the others.
    if (bx < 1 || by < 1) {
        f *= 0.45;
    } else if (bx < 3 || by < 3) {
        f *= 1.22;
    } else if (bx > blockW - 3 || by > blockH - 3) {
        f *= 0.7;
    }
    return scale(base, f);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A new sub-path stops a line being drawn from any previous current point. The arcs run
    // clockwise in cairo's y-down space, starting at the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void cutRect(cairo_t* cr, double x, double y, double w, double h, double cut) {
    cairo_new_sub_path(cr);
    // Eight points, with each corner cut by cut pixels along both edges.
    cairo_move_to(cr, x + cut, y);
    cairo_line_to(cr, x + w - cut, y);
    cairo_line_to(cr, x + w, y + cut);
    cairo_line_to(cr, x + w, y + h - cut);
    cairo_line_to(cr, x + w - cut, y + h);
    cairo_line_to(cr, x + cut, y + h);
    cairo_line_to(cr, x, y + h - cut);
    cairo_line_to(cr, x, y + cut);
    cairo_close_path(cr);
}

void goldSource(cairo_t* cr, double y0, double y1, double brightness) {
    // The stops alternate light and dark for a metallic banding, each scaled by brightness. The
    // pattern can be destroyed after set_source because the context keeps its own reference.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    addStop(p, 0.0, scale(rgb(255, 246, 190), brightness));
    addStop(p, 0.35, scale(rgb(236, 190, 80), brightness));
    addStop(p, 0.55, scale(rgb(168, 112, 30), brightness));
    addStop(p, 0.8, scale(rgb(226, 176, 72), brightness));
    addStop(p, 1.0, scale(rgb(120, 76, 20), brightness));
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void goldTrim(cairo_t* cr, double y0, double y1, double width) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // A stroke 2 pixels wider goes first, so a 1-pixel dark edge shows on each side of the gold.
    // save/restore puts back the join, width and source, and the path survives.
    setSource(cr, rgb(52, 30, 10));
    cairo_set_line_width(cr, width + 2);
    cairo_stroke_preserve(cr);
    goldSource(cr, y0, y1);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
}

namespace {

// Both vectors are filled in the file order of loadFonts, which matches the Face enumerators, so a
// Face value indexes faces directly.
struct FontSet {
    FT_Library library = nullptr;
    std::vector<FT_Face> ftFaces;
    std::vector<cairo_font_face_t*> faces;  // indexed by Face
};

// A function-local static, constructed on first use.
FontSet& fonts() {
    static FontSet set;
    return set;
}

}  // namespace

// Stops at the first file that fails and returns false with error set.
bool loadFonts(const std::string& libertineDir, const std::string& dejavuDir, std::string& error) {
    FontSet& f = fonts();
    if (FT_Init_FreeType(&f.library) != 0) {
        error = "FreeType cannot start";
        return false;
    }
    const std::string files[] = {
        libertineDir + "/LinLibertine_DR.otf", libertineDir + "/LinLibertine_RB.otf",
        libertineDir + "/LinLibertine_R.otf",  libertineDir + "/LinLibertine_RI.otf",
        dejavuDir + "/DejaVuSans.ttf",         dejavuDir + "/DejaVuSans-Bold.ttf",
    };
    for (const std::string& file : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(f.library, file.c_str(), 0, &face) != 0) {
            error = "cannot load the font " + file;
            return false;
        }
        f.ftFaces.push_back(face);
        f.faces.push_back(cairo_ft_font_face_create_for_ft_face(face, 0));
    }
    return true;
}

// cairo faces are released, and its cache reset, before the FT_Face objects they wrap are freed,
// and those before the library.
void releaseFonts() {
    FontSet& f = fonts();
    for (cairo_font_face_t* face : f.faces) cairo_font_face_destroy(face);
    f.faces.clear();
    // cairo keeps its own references in a font cache until it is reset.
    cairo_debug_reset_static_data();
    for (FT_Face face : f.ftFaces) FT_Done_Face(face);
    f.ftFaces.clear();
    if (f.library) FT_Done_FreeType(f.library);
    f.library = nullptr;
}

void setFont(cairo_t* cr, Face face, double size) {
    // at() throws std::out_of_range when the fonts are not loaded.
    cairo_set_font_face(cr, fonts().faces.at(static_cast<std::size_t>(face)));
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& s) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // The advance, not the ink width, so alignment includes side bearings.
    return e.x_advance;
}

namespace {

// Example: a text 40 wide, centred on x 100, starts at 80.
double startX(cairo_t* cr, const std::string& s, double x, Align align) {
    if (align == Align::Left) return x;
    const double w = textWidth(cr, s);
    return align == Align::Centre ? x - w / 2 : x - w;
}

}  // namespace

void text(cairo_t* cr, const std::string& s, double x, double baseline, Align align, const Col& colour) {
    cairo_move_to(cr, startX(cr, s, x, align), baseline);
    setSource(cr, colour);
    cairo_show_text(cr, s.c_str());
    // Clears the current point show_text leaves, so later paths start fresh.
    cairo_new_path(cr);
}

void carvedText(cairo_t* cr, const std::string& s, double x, double baseline, Align align, const Col& face,
                const Col& shadow, const Col& light) {
    // Shadow at (+1,+1), light at (-0.6,-0.6), then the face at the true position covers both
    // except at the edges.
    const double x0 = startX(cr, s, x, align);
    cairo_move_to(cr, x0 + 1, baseline + 1);
    setSource(cr, shadow);
    cairo_show_text(cr, s.c_str());
    cairo_move_to(cr, x0 - 0.6, baseline - 0.6);
    setSource(cr, light);
    cairo_show_text(cr, s.c_str());
    cairo_move_to(cr, x0, baseline);
    setSource(cr, face);
    cairo_show_text(cr, s.c_str());
    cairo_new_path(cr);
}

void goldText(cairo_t* cr, const std::string& s, double x, double baseline, Align align, double outline,
              double brightness) {
    cairo_font_extents_t fe;
    // The ascent and descent size the gold gradient to the letters, from 0.8 ascent above the
    // baseline to 0.3 descent below.
    cairo_font_extents(cr, &fe);
    const double x0 = startX(cr, s, x, align);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Drop shadow.
    cairo_move_to(cr, x0 + outline * 0.8, baseline + outline * 0.9);
    cairo_text_path(cr, s.c_str());
    setSource(cr, rgb(0, 0, 0, 0.55));
    cairo_set_line_width(cr, outline * 2.2);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // Outline, then a thin bronze rim inside it, then the gold face.
    cairo_move_to(cr, x0, baseline);
    cairo_text_path(cr, s.c_str());
    setSource(cr, rgb(40, 20, 6));
    cairo_set_line_width(cr, outline * 2);
    cairo_stroke_preserve(cr);
    setSource(cr, scale(rgb(150, 96, 30), brightness));
    cairo_set_line_width(cr, outline * 0.8);
    cairo_stroke_preserve(cr);
    goldSource(cr, baseline - fe.ascent * 0.8, baseline + fe.descent * 0.3, brightness);
    // The fill consumes the path kept by the strokes.
    cairo_fill(cr);
    cairo_restore(cr);
}

double centredBaseline(cairo_t* cr, double cy) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, "Hx", &e);  // cap height
    // y_bearing is the ink top relative to the baseline, so y_bearing + height/2 is the ink
    // centre. Example: -11 and 14 give -4, so the baseline is cy + 4.
    return cy - (e.y_bearing + e.height / 2);
}

void cellSocket(cairo_t* cr, double x, double y, double s) {
    // The rim is stroked 1.5 pixels outside the cell.
    cairo_rectangle(cr, x - 1.5, y - 1.5, s + 3, s + 3);
    cairo_pattern_t* rim = cairo_pattern_create_linear(x, y, x + s, y + s);
    addStop(rim, 0, rgb(232, 190, 110));
    addStop(rim, 0.5, rgb(150, 98, 40));
    addStop(rim, 1, rgb(84, 50, 18));
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    // The radial focus sits slightly up-left of centre.
    cairo_pattern_t* hollow = cairo_pattern_create_radial(x + s * 0.45, y + s * 0.45, 2, x + s / 2, y + s / 2, s * 0.75);
    addStop(hollow, 0, rgb(62, 42, 28));
    addStop(hollow, 1, rgb(24, 14, 8));
    cairo_rectangle(cr, x, y, s, s);
    cairo_set_source(cr, hollow);
    cairo_fill(cr);
    cairo_pattern_destroy(hollow);
    // The shadow of the top and left walls, and the lit lower and right walls.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, x + i + 0.5, y + s);
        cairo_line_to(cr, x + i + 0.5, y + i + 0.5);
        cairo_line_to(cr, x + s, y + i + 0.5);
        setSource(cr, rgb(0, 0, 0, 0.5 - 0.14 * i));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // One light line runs along the bottom and right walls.
    cairo_move_to(cr, x + 1, y + s - 0.5);
    cairo_line_to(cr, x + s - 0.5, y + s - 0.5);
    cairo_line_to(cr, x + s - 0.5, y + 1);
    setSource(cr, rgb(200, 150, 100, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

}  // namespace tools::art
