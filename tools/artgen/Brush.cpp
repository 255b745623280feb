/*
 * Implements the shared painting steps: gradient sources built from stop lists, one-colour fills
 * and strokes, gilding, diamond and disc paths, soft spots, ellipses and shading held inside a
 * path. Most of them act on the context's current path: plain fill and stroke use it up, while the
 * preserve forms and shadeInside leave it for the next step. linearSource, radialSource and
 * fadingSource all end in useGradient. Callers build the path first and then paint it.
 */
#include "Brush.h"

namespace tools::art {

namespace {

// cairo keeps its own reference to a source, so the pattern is released as soon as it is set.
void useGradient(cairo_t* cr, cairo_pattern_t* p, std::initializer_list<Stop> stops) {
    for (const Stop& s : stops) addStop(p, s.offset, s.colour);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

}  // namespace

Col withAlpha(const Col& c, double alpha) { return Col{c.r, c.g, c.b, alpha}; }

void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    useGradient(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void radialSource(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                  std::initializer_list<Stop> stops) {
    useGradient(cr, cairo_pattern_create_radial(cx0, cy0, r0, cx1, cy1, r1), stops);
}

void fadingSource(cairo_t* cr, double x, double y, double r, const Col& c, double alpha) {
    // For example, fadingSource(cr, 10, 10, 5, c, 0.8) gives c at alpha 0.8 at (10, 10), falling
    // to alpha 0 at distance 5 and beyond.
    radialSource(cr, x, y, 0, x, y, r, {{0, withAlpha(c, alpha)}, {1, withAlpha(c, 0)}});
}

void fill(cairo_t* cr, const Col& c) {
    setSource(cr, c);
    cairo_fill(cr);
}

void fillPreserve(cairo_t* cr, const Col& c) {
    setSource(cr, c);
    cairo_fill_preserve(cr);
}

void stroke(cairo_t* cr, const Col& c, double width) {
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void strokePreserve(cairo_t* cr, const Col& c, double width) {
    setSource(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

void gildWithEdge(cairo_t* cr, const Col& edge, double width, double y0, double y1, double brightness) {
    // The stroke comes before the fill, so the gold covers the inner half of the stroke and only
    // width / 2 of edge colour shows outside the shape.
    strokePreserve(cr, edge, width);
    goldSource(cr, y0, y1, brightness);
    cairo_fill(cr);
}

void goldStroke(cairo_t* cr, double width, double y0, double y1, double brightness) {
    goldSource(cr, y0, y1, brightness);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void diamond(cairo_t* cr, double cx, double cy, double r) {
    // Points run top, right, bottom, left, so each lies r from the centre along one axis.
    cairo_move_to(cr, cx, cy - r);
    cairo_line_to(cr, cx + r, cy);
    cairo_line_to(cr, cx, cy + r);
    cairo_line_to(cr, cx - r, cy);
    cairo_close_path(cr);
}

void gildedDiamond(cairo_t* cr, double cx, double cy, double r, const Col& edge, double width, double brightness) {
    diamond(cr, cx, cy, r);
    // The gold is lit from the top point to the bottom point.
    gildWithEdge(cr, edge, width, cy - r, cy + r, brightness);
}

void disc(cairo_t* cr, double cx, double cy, double r, const Col& c) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    fill(cr, c);
}

void goldDisc(cairo_t* cr, double cx, double cy, double r, double half, double brightness) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    goldSource(cr, cy - half, cy + half, brightness);
    cairo_fill(cr);
}

void softSpot(cairo_t* cr, double x, double y, double r, const Col& c, double alpha) {
    fadingSource(cr, x, y, r, c, alpha);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double sx, double sy, double r, double a0, double a1) {
    // Save and restore confine the translate and scale to this arc, so later line widths are not
    // stretched. The path keeps its scaled coordinates: sx 2, sy 1 and r 1 give half-axes 2 and 1.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, sx, sy);
    cairo_arc(cr, 0, 0, r, a0, a1);
    cairo_restore(cr);
}

void shadeInside(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops) {
    cairo_save(cr);
    // The clip keeps painting inside the path, and the preserve form leaves the path for the
    // caller; restore then lifts the clip.
    cairo_clip_preserve(cr);
    linearSource(cr, x0, y0, x1, y1, stops);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace tools::art
