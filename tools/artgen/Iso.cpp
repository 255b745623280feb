/*
 * Implements the isometric painting helpers. An IsoCanvas paints at kScale times the picture's
 * size with round joins and caps, and finish box-filters each kScale by kScale block back to one
 * picture pixel. A Face is a parallelogram built from three canvas points. Its matrix carries face
 * coordinates onto the canvas, and inFace and paintFace clip to facePath before applying it, so
 * details and textures stay inside the face. The material functions colour one face pixel from u,
 * v, a seed and a base colour, using hashUnit and fbm so that each stone, plank or row varies;
 * stoneTexture and plankTexture wrap two of them for paintFace.
 */
#include "Iso.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tools::art::iso {

IsoCanvas::IsoCanvas(int width, int height, int anchorX, int anchorY)
    : width_(width), height_(height), anchorX_(anchorX), anchorY_(anchorY), canvas_(width * kScale, height * kScale) {
    // Set once on the context, so every later stroke on this canvas has round joins and caps.
    cairo_set_line_join(canvas_.cr(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(canvas_.cr(), CAIRO_LINE_CAP_ROUND);
}

Picture IsoCanvas::finish() {
    cairo_surface_t* s = canvas_.surface();
    cairo_surface_flush(s);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s));
    // Cairo gives the stride in bytes; dividing by 4 gives whole 32-bit pixels per row, which can
    // be more than width * kScale.
    const int stride = cairo_image_surface_get_stride(s) / 4;
    // Box filter of the premultiplied pixels: the edges' colours are their own, never mixed
    // with the transparent ground.
    std::vector<std::uint32_t> small(static_cast<std::size_t>(width_) * height_);
    // Each output pixel averages its kScale * kScale block, which is four source pixels with
    // kScale = 2.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < kScale; ++j)
                for (int i = 0; i < kScale; ++i) {
                    const std::uint32_t v = data[(y * kScale + j) * stride + x * kScale + i];
                    // Each of the four bytes, alpha included, is summed on its own; four bytes of
                    // at most 255 cannot overflow.
                    for (int c = 0; c < 4; ++c) sum[c] += (v >> (8 * c)) & 0xFF;
                }
            const std::uint32_t n = kScale * kScale;
            std::uint32_t out = 0;
            // Rounded to the nearest value: a channel summing 255 + 255 + 0 + 0 gives (510 + 2) /
            // 4 = 128.
            for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
            small[static_cast<std::size_t>(y) * width_ + x] = out;
        }
    return pictureFromArgb(small.data(), width_, height_, width_, true);
}

cairo_matrix_t Face::matrix() const {
    cairo_matrix_t m;
    // In cairo's (xx, yx, xy, yy, x0, y0) order: (u, y') goes to p0 + e2 + u/w·e1 − y'/h·e2. y' =
    // 0 is the p0 + e2 edge and y' = h is the p0 edge, so u = w, y' = 0 lands on p0 + e1 + e2.
    cairo_matrix_init(&m, e1.x / w, e1.y / w, -e2.x / h, -e2.y / h, p0.x + e2.x, p0.y + e2.y);
    return m;
}

Face makeFace(Pt p0, Pt p1, Pt p3) {
    Face f;
    f.p0 = p0;
    f.e1 = {p1.x - p0.x, p1.y - p0.y};
    f.e2 = {p3.x - p0.x, p3.y - p0.y};
    // The floor of 1 keeps the divisions by w and h in matrix and point finite for a zero-length
    // edge.
    f.w = std::max(1.0, std::hypot(f.e1.x, f.e1.y));
    f.h = std::max(1.0, std::hypot(f.e2.x, f.e2.y));
    return f;
}

Face wall(const IsoCanvas& c, double ax, double ay, double bx, double by, double z0, double z1) {
    // p0 is a at the foot z0, e1 runs along the ground to b, and e2 rises to z1; a higher z gives
    // a smaller canvas y, so e2 points up the screen.
    return makeFace(c.at(ax, ay, z0), c.at(bx, by, z0), c.at(ax, ay, z1));
}

void facePath(cairo_t* cr, const Face& f) {
    cairo_new_path(cr);
    cairo_move_to(cr, f.p0.x, f.p0.y);
    cairo_line_to(cr, f.p0.x + f.e1.x, f.p0.y + f.e1.y);
    cairo_line_to(cr, f.p0.x + f.e1.x + f.e2.x, f.p0.y + f.e1.y + f.e2.y);
    cairo_line_to(cr, f.p0.x + f.e2.x, f.p0.y + f.e2.y);
    cairo_close_path(cr);
}

// Face coordinates: the matrix maps (u, y') with y' = h - v (rows down from the top edge) to
// the canvas, so textures and drawings use u right and, through the helpers, v up.
void inFace(cairo_t* cr, const Face& f, const std::function<void()>& fn) {
    // save and restore keep the clip and the transforms from reaching drawing done after fn.
    cairo_save(cr);
    facePath(cr, f);
    cairo_clip(cr);
    cairo_matrix_t m = f.matrix();
    cairo_transform(cr, &m);
    // Flip so that v grows upward from the p0 edge.
    cairo_translate(cr, 0, f.h);
    cairo_scale(cr, 1, -1);
    fn();
    cairo_restore(cr);
}

void paintFace(cairo_t* cr, const Face& f, const std::function<Col(double u, double v)>& shade, double brightness) {
    // Two spare pixels past the rounded-up size give the bilinear filter samples beyond the face's
    // far edges; w = 40.3 gives 43 columns.
    const int tw = static_cast<int>(std::ceil(f.w)) + 2, th = static_cast<int>(std::ceil(f.h)) + 2;
    // The texture's rows run down from v = h.
    Texture tex(tw, th, [&](int x, int y) { return scale(shade(x, f.h - y), brightness); });
    cairo_save(cr);
    facePath(cr, f);
    cairo_clip(cr);
    cairo_matrix_t m = f.matrix();
    cairo_transform(cr, &m);
    // No flip here: the texture's row 0 sits on the p0 + e2 edge, matching the row order chosen
    // above.
    cairo_set_source_surface(cr, tex.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // PAD repeats the border pixels, so bilinear samples at the clip's edge do not fade into
    // transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The first point starts the path and the rest extend it. An empty list leaves an empty path.
void polygon(cairo_t* cr, std::initializer_list<Pt> pts) {
    cairo_new_path(cr);
    bool first = true;
    for (const Pt& p : pts) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    cairo_close_path(cr);
}

void outline(cairo_t* cr, double width, const Col& colour) {
    setSource(cr, colour);
    cairo_set_line_width(cr, width);
    // stroke_preserve keeps the path, so fillOutlined can fill first and then stroke on top of the
    // same outline.
    cairo_stroke_preserve(cr);
}

void paintOutlined(cairo_t* cr, const Face& f, const std::function<Col(double u, double v)>& shade, double brightness,
                   double width) {
    paintFace(cr, f, shade, brightness);
    // paintFace's clip used up the face's path, so it is rebuilt here for the outline.
    facePath(cr, f);
    outline(cr, width);
}

void fillOutlined(cairo_t* cr, const Col& c, double width) {
    setSource(cr, c);
    cairo_fill_preserve(cr);
    outline(cr, width);
}

// A fresh path, so any current path is dropped, and the stroke uses this one up.
void segment(cairo_t* cr, Pt a, Pt b, const Col& c, double width) {
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

void blob(cairo_t* cr, double x, double y, double r, const Col& light, const Col& dark) {
    // The inner circle is shifted toward the upper left by 0.4r and 0.45r, so the light stop
    // gathers there. The outer circle, at 1.05r, puts the darkest stop just outside the disc's
    // edge.
    cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.45, r * 0.1, x, y, r * 1.05);
    addStop(p, 0, light);
    addStop(p, 0.55, mix(light, dark, 0.45));
    addStop(p, 1, dark);
    cairo_set_source(cr, p);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    // The source set on the context holds its own reference, so the pattern can be released after
    // the fill.
    cairo_pattern_destroy(p);
}

Col stoneCourses(double u, double v, std::uint32_t seed, const Col& base) {
    const double course = 13;
    // Courses are 13 pixels tall. Each row has its own shift of up to 30 and its own stone length
    // from 22 to 32, so joints don't line up; v = 30 is row 2 with fv = 4.
    const int row = static_cast<int>(std::floor(v / course));
    const double fv = v - row * course;
    const double shift = hashUnit(row, 0, seed) * 30;
    const double len = 22 + 10 * hashUnit(row, 1, seed);
    const int col = static_cast<int>(std::floor((u + shift) / len));
    const double fu = u + shift - col * len;
    const double tone = hashUnit(col, row, seed + 3);
    Col c = mix(scale(base, 0.78), scale(base, 1.15), tone);
    c = scale(c, 0.92 + 0.16 * fbm(u / 9, v / 9, 2, seed + 5));
    // Mortar, and each stone's upper-left edge catching the light.
    if (fv < 2.0 || fu < 2.0) return mix(scale(base, 0.45), rgb(60, 52, 44), 0.5);
    if (fv > course - 3.5 || fu < 4.0) c = scale(c, 1.16);
    if (fv < 4.0 || fu > len - 3) c = scale(c, 0.82);
    return c;
}

Col plaster(double u, double v, std::uint32_t seed, const Col& base) {
    const double n = fbm(u / 22, v / 22, 3, seed);
    // Hashing the whole-pixel position adds a per-pixel grain of at most 5% over the broad fbm
    // mottling.
    const double fine = hashUnit(static_cast<int>(u), static_cast<int>(v), seed + 1);
    Col c = scale(base, 0.9 + 0.16 * n + 0.05 * fine);
    // Weather stains run down from the eaves.
    c = mix(c, scale(base, 0.7), 0.25 * smoothstep(0.55, 0.8, fbm(u / 6, v / 40, 2, seed + 2)));
    return c;
}

Col planks(double u, double v, std::uint32_t seed, const Col& base, bool vertical) {
    const double across = vertical ? u : v, along = vertical ? v : u;
    const double width = 10;
    const int plank = static_cast<int>(std::floor(across / width));
    const double f = across - plank * width;
    const double tone = hashUnit(plank, 0, seed);
    Col c = scale(base, 0.82 + 0.3 * tone);
    // Seeding by plank index gives each plank its own grain, which is stretched ten times more
    // along the plank than across it.
    c = scale(c, 0.9 + 0.2 * fbm(along / 30, across / 3, 2, seed + 1 + static_cast<std::uint32_t>(plank)));
    // Of each 10-pixel plank, the first 1.6 pixels are the dark gap and the pixels up to 3.5 are a
    // lit edge.
    if (f < 1.6) return scale(base, 0.4);
    if (f < 3.5) c = scale(c, 1.12);
    return c;
}

Col thatch(double u, double v, std::uint32_t seed) {
    // Bundles of straw in rows, each strand a streak down the slope.
    const double row = 9;
    const int r = static_cast<int>(std::floor(v / row));
    const double fv = v - r * row;
    // The seed differs per row, so strands do not continue from one bundle into the next.
    const double strand = fbm(u / 1.6, v / 14, 2, seed + static_cast<std::uint32_t>(r));
    Col c = mix(rgb(126, 96, 50), rgb(198, 162, 92), strand);
    c = scale(c, 0.86 + 0.18 * fbm(u / 30, v / 30, 2, seed + 9));
    if (fv < 2.2) c = scale(c, 0.62);  // the shadow under each row's lip
    return c;
}

Col shingles(double u, double v, std::uint32_t seed, const Col& base) {
    const double row = 9, width = 12;
    const int r = static_cast<int>(std::floor(v / row));
    const double fv = v - r * row;
    // Odd rows are offset by half a shingle to stagger the joints; r % 2 is −1 for negative odd
    // rows, which still counts as true.
    const double off = (r % 2) ? width / 2 : 0;
    const int col = static_cast<int>(std::floor((u + off) / width));
    const double fu = u + off - col * width;
    Col c = scale(base, 0.85 + 0.3 * hashUnit(col, r, seed));
    if (fu < 1.4) return scale(base, 0.45);
    if (fv < 2.2) c = scale(c, 0.6);
    else if (fv > row - 2.5) c = scale(c, 1.15);
    return c;
}

std::function<Col(double u, double v)> stoneTexture(std::uint32_t seed, const Col& base) {
    // seed and base are captured by value, so the returned function needs nothing from the caller
    // once it returns.
    return [seed, base](double u, double v) { return stoneCourses(u, v, seed, base); };
}

std::function<Col(double u, double v)> plankTexture(std::uint32_t seed, const Col& base, bool vertical) {
    return [seed, base, vertical](double u, double v) { return planks(u, v, seed, base, vertical); };
}

}  // namespace tools::art::iso
