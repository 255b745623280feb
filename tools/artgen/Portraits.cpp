// The portraits of the face package: painted busts in a gilded frame, as the talk box shows
// them beside the speech. Each is painted four times larger and then reduced, so that eyes,
// lips and hair strands keep their shape at the small size; the frame's rounded corners are
// transparent.
#include <algorithm>
#include <cmath>

#include "Layout.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace {

constexpr int kScale = 4;
constexpr int kSize = layout::kPortraitW * kScale;  // the painting's square
constexpr double kWindow = 16;                       // inner edge of the frame
constexpr double kMid = kSize / 2.0;

// Where the parts of a face lie.
struct Head {
    double cx = kMid;
    double top = 50;    // crown
    double eyeY = 132;  // eye line
    double chin = 212;
    double halfW = 62;  // half the width at the temples
    double jawW = 30;   // half the width of the chin
    double eyeGap = 27; // eye centre from the middle
};

// The colours of a skin: lit, base, shadow.
struct Skin {
    Col light, base, shadow;
};

void windowPath(cairo_t* cr) { roundedRect(cr, kWindow, kWindow, kSize - 2 * kWindow, kSize - 2 * kWindow, 14); }

// A painted backdrop: a vertical wash, a glow behind the head, and broad brush strokes.
void backdrop(Canvas& canvas, const Col& top, const Col& bottom, const Col& glow, double glowX, double glowY,
              std::uint32_t seed) {
    Texture wash(kSize, kSize, [&](int x, int y) {
        Col c = mix(top, bottom, smoothstep(0, kSize, y));
        const double d = std::hypot(x - glowX, y - glowY) / kSize;
        c = mix(c, glow, 0.7 * std::exp(-d * d * 9));
        // Strokes run diagonally and bend with a slow noise.
        const double bend = fbm(x / 160.0, y / 160.0, 2, seed + 1) * 3.0;
        const double u = (x + y) / 34.0 + bend, v = (x - y) / 9.0;
        const double stroke = fbm(u, v, 3, seed + 2) - 0.5;
        c = scale(c, 1.0 + 0.22 * stroke);
        // Darker toward the frame.
        const double ex = std::abs(x - kMid) / kMid, ey = std::abs(y - kMid) / kMid;
        return scale(c, 1.0 - 0.35 * smoothstep(0.55, 1.0, std::max(ex, ey)));
    });
    wash.use(canvas.cr(), 0, 0);
    cairo_paint(canvas.cr());
}

// The path of a head: crown, temples, jaw and chin.
void headPath(cairo_t* cr, const Head& h) {
    const double cx = h.cx;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, h.top);
    cairo_curve_to(cr, cx + h.halfW * 0.62, h.top, cx + h.halfW, h.top + 38, cx + h.halfW, h.eyeY);
    cairo_curve_to(cr, cx + h.halfW, h.eyeY + 44, cx + h.jawW + 18, h.chin - 24, cx + h.jawW, h.chin - 9);
    cairo_curve_to(cr, cx + h.jawW * 0.5, h.chin + 1, cx - h.jawW * 0.5, h.chin + 1, cx - h.jawW, h.chin - 9);
    cairo_curve_to(cr, cx - h.jawW - 18, h.chin - 24, cx - h.halfW, h.eyeY + 44, cx - h.halfW, h.eyeY);
    cairo_curve_to(cr, cx - h.halfW, h.top + 38, cx - h.halfW * 0.62, h.top, cx, h.top);
    cairo_close_path(cr);
}

void radialSpot(cairo_t* cr, double x, double y, double r, const Col& c, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    Col a = c;
    a.a = alpha;
    addStop(p, 0, a);
    a.a = 0;
    addStop(p, 1, a);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void ears(cairo_t* cr, const Head& h, const Skin& s) {
    for (int side = -1; side <= 1; side += 2) {
        const double x = h.cx + side * (h.halfW - 2), y = h.eyeY + 10;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 11, 22);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setSource(cr, side < 0 ? s.base : s.shadow);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, x + side * 2, y + 1);
        cairo_scale(cr, 5, 13);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setSource(cr, scale(s.shadow, 0.8));
        cairo_fill(cr);
    }
}

void neck(cairo_t* cr, const Head& h, const Skin& s, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, h.cx - width, h.chin - 50);
    cairo_curve_to(cr, h.cx - width, h.chin + 10, h.cx - width - 4, h.chin + 30, h.cx - width - 10, 262);
    cairo_line_to(cr, h.cx + width + 10, 262);
    cairo_curve_to(cr, h.cx + width + 4, h.chin + 30, h.cx + width, h.chin + 10, h.cx + width, h.chin - 50);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(h.cx - width, 0, h.cx + width, 0);
    addStop(p, 0, s.base);
    addStop(p, 1, s.shadow);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    // The head's shadow falls on the neck.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, h.chin - 10, 0, h.chin + 30);
    Col dark = scale(s.shadow, 0.6);
    dark.a = 0.75;
    addStop(shade, 0, dark);
    dark.a = 0;
    addStop(shade, 1, dark);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
}

// The face's skin: lit from the upper left, shaded toward the right and the jaw, with the eye
// sockets and the cheeks.
void skin(cairo_t* cr, const Head& h, const Skin& s, const Col& blush, double blushAlpha) {
    headPath(cr, h);
    cairo_pattern_t* p = cairo_pattern_create_radial(h.cx - 22, h.eyeY - 26, 6, h.cx - 10, h.eyeY - 6, h.halfW * 1.9);
    addStop(p, 0, s.light);
    addStop(p, 0.35, s.base);
    addStop(p, 0.78, mix(s.base, s.shadow, 0.7));
    addStop(p, 1, scale(s.shadow, 0.85));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip(cr);
    // Turned a little away from the light: the right side darker.
    cairo_pattern_t* side = cairo_pattern_create_linear(h.cx + 10, 0, h.cx + h.halfW, 0);
    Col d = s.shadow;
    d.a = 0;
    addStop(side, 0, d);
    d.a = 0.55;
    addStop(side, 1, d);
    cairo_set_source(cr, side);
    cairo_paint(cr);
    cairo_pattern_destroy(side);
    for (int e = -1; e <= 1; e += 2) radialSpot(cr, h.cx + e * h.eyeGap, h.eyeY - 4, 22, s.shadow, 0.45);
    radialSpot(cr, h.cx - h.eyeGap - 4, h.eyeY + 34, 24, blush, blushAlpha);
    radialSpot(cr, h.cx + h.eyeGap + 4, h.eyeY + 34, 22, blush, blushAlpha * 0.8);
    // Light on the forehead and the bridge of the nose.
    radialSpot(cr, h.cx - 12, h.top + 36, 30, s.light, 0.5);
    radialSpot(cr, h.cx - 3, h.eyeY + 12, 9, s.light, 0.45);
    // The jaw's underside.
    cairo_pattern_t* jaw = cairo_pattern_create_linear(0, h.chin - 40, 0, h.chin);
    d.a = 0;
    addStop(jaw, 0, d);
    d.a = 0.45;
    addStop(jaw, 1, d);
    cairo_set_source(cr, jaw);
    cairo_paint(cr);
    cairo_pattern_destroy(jaw);
    cairo_restore(cr);
}

// Almond eyes with iris, pupil and a highlight, the upper lid drawn dark.
void eyes(cairo_t* cr, const Head& h, const Col& iris, const Col& lid, double open, double lidWidth) {
    for (int e = -1; e <= 1; e += 2) {
        const double x = h.cx + e * h.eyeGap, y = h.eyeY;
        const double w = 13, up = 8 * open, down = 5 * open;
        auto almond = [&] {
            cairo_new_path(cr);
            cairo_move_to(cr, x - w, y);
            cairo_curve_to(cr, x - w * 0.5, y - up, x + w * 0.5, y - up, x + w, y - 1);
            cairo_curve_to(cr, x + w * 0.5, y + down, x - w * 0.5, y + down, x - w, y);
            cairo_close_path(cr);
        };
        almond();
        setSource(cr, rgb(236, 230, 220));
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        const double ix = x + 1.5;
        cairo_arc(cr, ix, y - 0.5, 6.5, 0, 2 * M_PI);
        setSource(cr, iris);
        cairo_fill(cr);
        cairo_arc(cr, ix, y - 0.5, 6.5, 0, 2 * M_PI);
        setSource(cr, scale(iris, 0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_arc(cr, ix, y - 0.5, 3, 0, 2 * M_PI);
        setSource(cr, rgb(14, 10, 8));
        cairo_fill(cr);
        // The lid's shadow on the eyeball.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y - up, 0, y + 1);
        addStop(p, 0, rgb(40, 20, 10, 0.55));
        addStop(p, 1, rgb(40, 20, 10, 0));
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, ix - 2, y - 2.5, 1.7, 0, 2 * M_PI);
        setSource(cr, rgb(255, 255, 250));
        cairo_fill(cr);
        cairo_restore(cr);
        // Upper lid and crease.
        cairo_new_path(cr);
        cairo_move_to(cr, x - w - 1, y + 0.5);
        cairo_curve_to(cr, x - w * 0.5, y - up - 0.5, x + w * 0.5, y - up - 0.5, x + w + 1, y - 1.5);
        setSource(cr, lid);
        cairo_set_line_width(cr, lidWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_move_to(cr, x - w * 0.7, y - up - 4);
        cairo_curve_to(cr, x - w * 0.2, y - up - 7, x + w * 0.4, y - up - 7, x + w * 0.9, y - up - 3);
        Col crease = lid;
        crease.a = 0.3;
        setSource(cr, crease);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// Brows as a few overlapping strokes, thicker toward the middle of the face.
void brows(cairo_t* cr, const Head& h, const Col& colour, double thickness, double lift, std::uint32_t seed) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int e = -1; e <= 1; e += 2) {
        const double x = h.cx + e * h.eyeGap, y = h.eyeY - 15 - lift;
        for (int k = 0; k < 5; ++k) {
            const double j = hashUnit(k, e, seed) - 0.5;
            cairo_new_path(cr);
            cairo_move_to(cr, x - e * 16, y + 3 + j * 2);
            cairo_curve_to(cr, x - e * 6, y - 5 + j * 2, x + e * 6, y - 5 + j, x + e * 16, y + 1 + j);
            Col c = scale(colour, 0.8 + 0.4 * hashUnit(k, e + 3, seed));
            c.a = 0.7;
            setSource(cr, c);
            cairo_set_line_width(cr, thickness * (0.6 + 0.4 * hashUnit(k, e + 5, seed)));
            cairo_stroke(cr);
        }
    }
}

void nose(cairo_t* cr, const Head& h, const Skin& s, double length) {
    const double x = h.cx, top = h.eyeY + 2, tip = h.eyeY + length;
    // The shaded side of the bridge and under the tip.
    cairo_new_path(cr);
    cairo_move_to(cr, x + 6, top);
    cairo_curve_to(cr, x + 9, top + 14, x + 11, tip - 10, x + 12, tip - 2);
    Col c = s.shadow;
    c.a = 0.6;
    setSource(cr, c);
    cairo_set_line_width(cr, 4.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x - 12, tip + 1);
    cairo_curve_to(cr, x - 6, tip + 6, x + 6, tip + 6, x + 13, tip);
    c = scale(s.shadow, 0.8);
    c.a = 0.7;
    setSource(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int e = -1; e <= 1; e += 2) {
        cairo_save(cr);
        cairo_translate(cr, x + e * 6.5, tip + 2);
        cairo_scale(cr, 3.2, 1.8);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setSource(cr, rgb(70, 30, 20, 0.75));
        cairo_fill(cr);
    }
    radialSpot(cr, x - 3, tip - 4, 7, s.light, 0.7);
}

void mouth(cairo_t* cr, const Head& h, const Col& lip, double y, double width, double smile) {
    const double x = h.cx;
    // Lower lip, lit from above.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width * 0.7, y + 1);
    cairo_curve_to(cr, x - width * 0.4, y + 9, x + width * 0.4, y + 9, x + width * 0.7, y + 1);
    cairo_close_path(cr);
    setSource(cr, lip);
    cairo_fill(cr);
    radialSpot(cr, x - 3, y + 4, 6, rgb(255, 230, 220), 0.35);
    // Upper lip.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width, y - smile);
    cairo_curve_to(cr, x - width * 0.5, y - 6, x - 4, y - 5, x, y - 3);
    cairo_curve_to(cr, x + 4, y - 5, x + width * 0.5, y - 6, x + width, y - smile);
    cairo_curve_to(cr, x + width * 0.5, y + 1, x - width * 0.5, y + 1, x - width, y - smile);
    cairo_close_path(cr);
    setSource(cr, scale(lip, 0.75));
    cairo_fill(cr);
    // The parting line.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width - 1, y - smile - 0.5);
    cairo_curve_to(cr, x - width * 0.5, y + 2, x + width * 0.5, y + 2, x + width + 1, y - smile - 0.5);
    setSource(cr, rgb(70, 24, 20, 0.9));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A soft shadow under the lower lip.
    radialSpot(cr, x, y + 14, 10, rgb(90, 40, 30), 0.25);
}

// The shoulders and chest, from the frame's edge, with light from the left.
void shouldersPath(cairo_t* cr, double neckHalf, double top) {
    cairo_new_path(cr);
    cairo_move_to(cr, 6, kSize);
    cairo_line_to(cr, 6, top + 62);
    cairo_curve_to(cr, 16, top + 28, 60, top + 10, kMid - neckHalf - 10, top);
    cairo_line_to(cr, kMid + neckHalf + 10, top);
    cairo_curve_to(cr, kSize - 60, top + 10, kSize - 16, top + 28, kSize - 6, top + 62);
    cairo_line_to(cr, kSize - 6, kSize);
    cairo_close_path(cr);
}

void clothFill(cairo_t* cr, const Col& light, const Col& dark, std::uint32_t seed) {
    Texture cloth(kSize, kSize, [&](int x, int y) {
        const double t = smoothstep(20, kSize - 20, x) * 0.75 + smoothstep(230, kSize, y) * 0.35;
        const double weave = fbm(x / 10.0, y / 30.0, 2, seed) - 0.5;
        return scale(mix(light, dark, std::clamp(t, 0.0, 1.0)), 1.0 + 0.18 * weave);
    });
    cloth.use(cr, 0, 0);
    cairo_fill_preserve(cr);
}

// Folds: soft dark and light strokes down the cloth.
void folds(cairo_t* cr, const Col& dark, const Col& light, std::uint32_t seed, int count) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        const double x0 = 30 + (kSize - 60) * hashUnit(i, 1, seed);
        const double y0 = 258 + 20 * hashUnit(i, 2, seed);
        const double bend = 26 * (hashUnit(i, 3, seed) - 0.5);
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, x0 + bend, y0 + 20, x0 - bend, y0 + 40, x0 + bend * 0.5, kSize);
        Col c = i % 2 ? light : dark;
        c.a = 0.35;
        setSource(cr, c);
        cairo_set_line_width(cr, 3 + 4 * hashUnit(i, 4, seed));
        cairo_stroke(cr);
    }
}

// Hair strands: thin curves from a root toward a tip, lighter and darker than the mass.
void strands(cairo_t* cr, int count, std::uint32_t seed, const Col& light, const Col& dark, double width,
             const std::function<void(double u, double& x0, double& y0, double& x1, double& y1, double& bend)>& place) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        const double u = (i + hashUnit(i, 7, seed)) / count;
        double x0, y0, x1, y1, bend;
        place(u, x0, y0, x1, y1, bend);
        bend *= 0.6 + 0.8 * hashUnit(i, 8, seed);
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        const double nx = -(y1 - y0), ny = x1 - x0;
        const double len = std::max(1.0, std::hypot(nx, ny));
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, mx + nx / len * bend, my + ny / len * bend, mx + nx / len * bend * 0.5,
                       my + ny / len * bend * 0.5, x1, y1);
        Col c = hashUnit(i, 9, seed) < 0.55 ? light : dark;
        c.a = 0.25 + 0.35 * hashUnit(i, 10, seed);
        setSource(cr, c);
        cairo_set_line_width(cr, width * (0.5 + hashUnit(i, 11, seed)));
        cairo_stroke(cr);
    }
}

// A grain over the whole painting, as of brush and canvas.
void canvasGrain(Canvas& canvas, std::uint32_t seed) {
    Texture grain(kSize, kSize, [&](int x, int y) {
        const double n = fbm(x / 5.0 + y / 11.0, y / 5.0 - x / 13.0, 2, seed) - 0.5;
        const double v = std::clamp(0.5 + 0.35 * n, 0.0, 1.0);
        return Col{v, v, v, 1};
    });
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    windowPath(cr);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOFT_LIGHT);
    grain.use(cr, 0, 0);
    cairo_paint_with_alpha(cr, 0.6);
    cairo_restore(cr);
}

// The gilded frame over the edge of the painting; outside it the picture stays transparent.
void frame(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1, 1, kSize - 2, kSize - 2, 22);
    windowPath(cr);
    setSource(cr, rgb(44, 24, 8));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, 8, 8, kSize - 16, kSize - 16, 16);
    goldSource(cr, 0, kSize, 1.05);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
    // A bead along the middle of the gold, and a dark lip into the painting.
    roundedRect(cr, 8, 8, kSize - 16, kSize - 16, 16);
    setSource(cr, rgb(255, 240, 180, 0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    windowPath(cr);
    setSource(cr, rgb(30, 16, 6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Reduces the painting to the portrait's size.
Picture reduce(Canvas& big) {
    cairo_surface_flush(big.surface());
    Canvas small(layout::kPortraitW, layout::kPortraitH);
    cairo_t* cr = small.cr();
    cairo_scale(cr, 1.0 / kScale, 1.0 / kScale);
    cairo_set_source_surface(cr, big.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    return small.finish(true);
}

// The painting's inside, clipped to the frame's window; the caller draws the sitter.
template <class Paint>
Picture portrait(const Col& top, const Col& bottom, const Col& glow, std::uint32_t seed, Paint paint) {
    Canvas big(kSize, kSize);
    cairo_t* cr = big.cr();
    cairo_save(cr);
    windowPath(cr);
    cairo_clip(cr);
    backdrop(big, top, bottom, glow, kMid - 50, 90, seed);
    paint(cr);
    cairo_restore(cr);
    canvasGrain(big, seed + 50);
    frame(cr);
    return reduce(big);
}

}  // namespace

// The hero: a young swordsman with tousled brown hair under a red headband, a blue tunic, a
// leather shoulder guard and a sword belt across the chest, before a dusk sky.
Picture heroPortrait() {
    return portrait(rgb(44, 62, 112), rgb(150, 112, 96), rgb(236, 170, 110), 901, [](cairo_t* cr) {
        Head h;
        h.jawW = 34;
        h.chin = 208;
        const Skin s{rgb(250, 214, 180), rgb(226, 170, 130), rgb(150, 92, 66)};
        const Col hair = rgb(104, 60, 30), hairLight = rgb(190, 132, 70), hairDark = rgb(48, 24, 10);
        const Col band = rgb(176, 30, 28);

        // The headband's tails, blowing out behind the head.
        for (int k = 0; k < 2; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + h.halfW - 6, h.top + 40 + k * 6);
            cairo_curve_to(cr, h.cx + h.halfW + 30, h.top + 30 + k * 24, h.cx + h.halfW + 50, h.top + 70 + k * 30,
                           h.cx + h.halfW + 78 - k * 10, h.top + 60 + k * 46);
            cairo_curve_to(cr, h.cx + h.halfW + 50, h.top + 84 + k * 36, h.cx + h.halfW + 24, h.top + 58 + k * 30,
                           h.cx + h.halfW - 6, h.top + 56 + k * 6);
            cairo_close_path(cr);
            setSource(cr, scale(band, k ? 0.7 : 0.9));
            cairo_fill(cr);
        }
        // Hair behind the head.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 8, h.eyeY + 30);
        cairo_curve_to(cr, h.cx - h.halfW - 20, h.top - 10, h.cx + h.halfW + 20, h.top - 10, h.cx + h.halfW + 8,
                       h.eyeY + 30);
        cairo_close_path(cr);
        setSource(cr, hairDark);
        cairo_fill(cr);

        // Body: tunic, undershirt at the neck, shoulder guard, belt.
        shouldersPath(cr, 30, 236);
        clothFill(cr, rgb(70, 104, 176), rgb(18, 28, 66), 903);
        cairo_new_path(cr);
        folds(cr, rgb(10, 16, 40), rgb(140, 170, 230), 904, 7);
        neck(cr, h, s, 29);
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 34, 240);
        cairo_line_to(cr, h.cx, 282);
        cairo_line_to(cr, h.cx + 34, 240);
        cairo_line_to(cr, h.cx + 22, 238);
        cairo_line_to(cr, h.cx, 262);
        cairo_line_to(cr, h.cx - 22, 238);
        cairo_close_path(cr);
        setSource(cr, rgb(226, 210, 170));
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 36, 238);
        cairo_line_to(cr, h.cx, 284);
        cairo_line_to(cr, h.cx + 36, 238);
        setSource(cr, rgb(196, 156, 60));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // Shoulder guard on the left shoulder: overlapping leather plates with rivets.
        for (int k = 2; k >= 0; --k) {
            const double y = 246 + k * 16;
            cairo_new_path(cr);
            cairo_move_to(cr, 4, y + 40);
            cairo_curve_to(cr, 8, y, 50, y - 14, 92 - k * 6, y - 2);
            cairo_curve_to(cr, 100 - k * 6, y + 12, 96 - k * 6, y + 26, 84 - k * 6, y + 34);
            cairo_curve_to(cr, 60, y + 24, 30, y + 30, 4, y + 54);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, y - 14, 0, y + 40);
            addStop(p, 0, rgb(170, 112, 62));
            addStop(p, 1, rgb(86, 50, 24));
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(p);
            setSource(cr, rgb(40, 20, 8));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            for (int r = 0; r < 3; ++r) {
                const double rx = 30 + r * 24 - k * 3, ry = y + 2 - r * 3;
                cairo_arc(cr, rx, ry, 2.8, 0, 2 * M_PI);
                setSource(cr, rgb(230, 196, 120));
                cairo_fill(cr);
            }
        }
        // Sword belt from the right shoulder down across the chest.
        cairo_new_path(cr);
        cairo_move_to(cr, 236, 246);
        cairo_line_to(cr, 262, 252);
        cairo_line_to(cr, 170, kSize);
        cairo_line_to(cr, 140, kSize);
        cairo_close_path(cr);
        cairo_pattern_t* belt = cairo_pattern_create_linear(140, 0, 262, 0);
        addStop(belt, 0, rgb(120, 72, 36));
        addStop(belt, 1, rgb(60, 32, 14));
        cairo_set_source(cr, belt);
        cairo_fill(cr);
        cairo_pattern_destroy(belt);
        cutRect(cr, 182, 286, 26, 22, 4);
        goldSource(cr, 286, 308);
        cairo_fill(cr);
        cutRect(cr, 188, 291, 14, 12, 2);
        setSource(cr, rgb(70, 40, 16));
        cairo_fill(cr);

        ears(cr, h, s);
        skin(cr, h, s, rgb(220, 110, 100), 0.25);
        eyes(cr, h, rgb(70, 110, 150), rgb(40, 20, 10), 1.0, 3);
        brows(cr, h, hairDark, 5.5, 0, 905);
        nose(cr, h, s, 36);
        mouth(cr, h, rgb(182, 100, 90), h.eyeY + 58, 15, 1);

        // Hair over the crown, the headband, then the fringe hanging below the band.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 4, h.eyeY - 4);
        cairo_curve_to(cr, h.cx - h.halfW - 12, h.top - 14, h.cx - 30, h.top - 26, h.cx + 6, h.top - 22);
        cairo_curve_to(cr, h.cx + 48, h.top - 20, h.cx + h.halfW + 12, h.top + 6, h.cx + h.halfW + 4, h.eyeY - 4);
        cairo_curve_to(cr, h.cx + h.halfW - 8, h.top + 40, h.cx - h.halfW + 8, h.top + 40, h.cx - h.halfW - 4,
                       h.eyeY - 4);
        cairo_close_path(cr);
        cairo_pattern_t* mass = cairo_pattern_create_linear(h.cx - 60, h.top - 20, h.cx + 60, h.top + 40);
        addStop(mass, 0, hairLight);
        addStop(mass, 0.45, hair);
        addStop(mass, 1, hairDark);
        cairo_set_source(cr, mass);
        cairo_fill(cr);
        cairo_pattern_destroy(mass);
        // Tousled spikes around the crown, swept back to the right by the wind.
        const int spikes = 9;
        for (int i = 0; i < spikes; ++i) {
            const double u = (i + 0.5) / spikes;
            const double a = M_PI * (1.08 + 0.84 * u);
            const double ox = h.cx - 4, oy = h.top + 56, r = h.halfW + 8;
            const double bx = ox + std::cos(a) * r * 0.92, by = oy + std::sin(a) * (r - 2);
            const double reach = 18 + 12 * hashUnit(i, 3, 907);
            const double ta = a + 0.35 + 0.2 * hashUnit(i, 4, 907);
            const double tx = bx + std::cos(ta) * reach, ty = by + std::sin(ta) * reach;
            const double wx = -std::sin(a) * 15, wy = std::cos(a) * 15;
            cairo_new_path(cr);
            cairo_move_to(cr, bx - wx - std::cos(a) * 14, by - wy - std::sin(a) * 14);
            cairo_curve_to(cr, bx - wx * 0.4, by - wy * 0.4, tx - wx * 0.2, ty - wy * 0.2, tx, ty);
            cairo_curve_to(cr, bx + wx * 0.2, by + wy * 0.2, bx + wx, by + wy, bx + wx - std::cos(a) * 14,
                           by + wy - std::sin(a) * 14);
            cairo_close_path(cr);
            cairo_pattern_t* sp = cairo_pattern_create_linear(bx, by, tx, ty);
            addStop(sp, 0, hair);
            addStop(sp, 1, u < 0.5 ? hairLight : mix(hair, hairLight, 0.5));
            cairo_set_source(cr, sp);
            cairo_fill(cr);
            cairo_pattern_destroy(sp);
        }
        strands(cr, 70, 906, hairLight, hairDark, 2.2, [&](double u, double& x0, double& y0, double& x1, double& y1,
                                                       double& bend) {
            const double a = M_PI * (1.05 + 0.9 * u);
            x0 = h.cx - 6;
            y0 = h.top + 10;
            x1 = h.cx + std::cos(a) * (h.halfW + 8);
            y1 = h.top + 36 + std::sin(a) * 58;
            bend = 10;
        });
        // Band across the forehead.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 2, h.top + 40);
        cairo_curve_to(cr, h.cx - 30, h.top + 24, h.cx + 30, h.top + 24, h.cx + h.halfW + 2, h.top + 40);
        cairo_line_to(cr, h.cx + h.halfW + 1, h.top + 54);
        cairo_curve_to(cr, h.cx + 30, h.top + 38, h.cx - 30, h.top + 38, h.cx - h.halfW - 1, h.top + 54);
        cairo_close_path(cr);
        cairo_pattern_t* bp = cairo_pattern_create_linear(0, h.top + 26, 0, h.top + 54);
        addStop(bp, 0, rgb(226, 70, 60));
        addStop(bp, 1, rgb(110, 14, 14));
        cairo_set_source(cr, bp);
        cairo_fill(cr);
        cairo_pattern_destroy(bp);
        // Fringe: locks from under the band to points above the brows.
        const int locks = 7;
        for (int i = 0; i < locks; ++i) {
            const double u = (i + 0.5) / locks;
            const double x = h.cx - h.halfW + 8 + u * (2 * h.halfW - 16);
            const double root = h.top + 34 + 10 * std::abs(u - 0.5);
            const double tip = h.top + 62 + 10 * hashUnit(i, 1, 907) - 6 * std::abs(u - 0.5);
            const double lean = -6 + 10 * hashUnit(i, 2, 907);
            cairo_new_path(cr);
            cairo_move_to(cr, x - 12, root);
            cairo_curve_to(cr, x - 8, root + 12, x + lean - 3, tip - 8, x + lean, tip);
            cairo_curve_to(cr, x + lean + 2, tip - 10, x + 10, root + 10, x + 13, root);
            cairo_close_path(cr);
            cairo_pattern_t* lp = cairo_pattern_create_linear(0, root, 0, tip);
            addStop(lp, 0, hairDark);
            addStop(lp, 0.4, hair);
            addStop(lp, 1, mix(hair, hairLight, 0.4));
            cairo_set_source(cr, lp);
            cairo_fill(cr);
            cairo_pattern_destroy(lp);
        }
        // The band over the roots of the fringe.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 2, h.top + 34);
        cairo_curve_to(cr, h.cx - 30, h.top + 20, h.cx + 30, h.top + 20, h.cx + h.halfW + 2, h.top + 34);
        cairo_line_to(cr, h.cx + h.halfW + 1, h.top + 46);
        cairo_curve_to(cr, h.cx + 30, h.top + 32, h.cx - 30, h.top + 32, h.cx - h.halfW - 1, h.top + 46);
        cairo_close_path(cr);
        cairo_pattern_t* bp2 = cairo_pattern_create_linear(0, h.top + 22, 0, h.top + 46);
        addStop(bp2, 0, rgb(236, 84, 70));
        addStop(bp2, 1, rgb(120, 16, 16));
        cairo_set_source(cr, bp2);
        cairo_fill(cr);
        cairo_pattern_destroy(bp2);
    });
}

// The villager: a young woman in a red kerchief over auburn hair, a white blouse and a green
// bodice, before a sunlit field.
Picture villagerPortrait() {
    return portrait(rgb(196, 178, 110), rgb(90, 112, 56), rgb(255, 236, 170), 911, [](cairo_t* cr) {
        Head h;
        h.top = 56;
        h.eyeY = 136;
        h.chin = 210;
        h.halfW = 58;
        h.jawW = 26;
        h.eyeGap = 25;
        const Skin s{rgb(252, 222, 196), rgb(236, 186, 152), rgb(168, 108, 84)};
        const Col hair = rgb(150, 64, 32), hairLight = rgb(214, 120, 60), hairDark = rgb(70, 26, 12);
        const Col scarf = rgb(170, 40, 34), scarfDark = rgb(84, 14, 14);

        // Hair falling behind the shoulders.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 6, h.eyeY - 20);
        cairo_curve_to(cr, h.cx - h.halfW - 24, h.eyeY + 40, h.cx - h.halfW - 30, h.chin + 20, h.cx - h.halfW - 16,
                       h.chin + 40);
        cairo_line_to(cr, h.cx + h.halfW + 16, h.chin + 40);
        cairo_curve_to(cr, h.cx + h.halfW + 30, h.chin + 20, h.cx + h.halfW + 24, h.eyeY + 40, h.cx + h.halfW + 6,
                       h.eyeY - 20);
        cairo_close_path(cr);
        setSource(cr, hairDark);
        cairo_fill(cr);

        // Blouse and bodice.
        shouldersPath(cr, 28, 238);
        clothFill(cr, rgb(246, 240, 226), rgb(150, 140, 126), 913);
        cairo_new_path(cr);
        folds(cr, rgb(120, 110, 96), rgb(255, 255, 250), 914, 6);
        cairo_new_path(cr);
        cairo_move_to(cr, 40, kSize);
        cairo_curve_to(cr, 60, 290, 90, 270, 112, 268);
        cairo_curve_to(cr, 130, 292, 190, 292, 208, 268);
        cairo_curve_to(cr, 230, 270, 260, 290, 280, kSize);
        cairo_close_path(cr);
        clothFill(cr, rgb(96, 150, 80), rgb(28, 56, 26), 915);
        cairo_new_path(cr);
        // Lacing down the bodice.
        for (int k = 0; k < 3; ++k) {
            const double y = 296 + k * 9;
            cairo_move_to(cr, h.cx - 12, y);
            cairo_line_to(cr, h.cx + 12, y + 6);
            cairo_move_to(cr, h.cx + 12, y);
            cairo_line_to(cr, h.cx - 12, y + 6);
        }
        setSource(cr, rgb(236, 220, 180));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        neck(cr, h, s, 22);
        // The blouse's gathered round neckline.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 50, 246);
        cairo_curve_to(cr, h.cx - 30, 268, h.cx + 30, 268, h.cx + 50, 246);
        setSource(cr, rgb(255, 252, 242));
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        for (int k = 0; k < 9; ++k) {
            const double u = k / 8.0;
            const double x = h.cx - 44 + 88 * u, y = 250 + 13 * std::sin(u * M_PI);
            cairo_move_to(cr, x, y - 3);
            cairo_line_to(cr, x + 1, y + 4);
        }
        setSource(cr, rgb(180, 170, 150, 0.8));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);

        ears(cr, h, s);
        skin(cr, h, s, rgb(236, 100, 100), 0.45);
        eyes(cr, h, rgb(86, 120, 60), rgb(36, 16, 8), 1.05, 3.5);
        brows(cr, h, hair, 3.5, 1, 916);
        nose(cr, h, s, 32);
        mouth(cr, h, rgb(206, 84, 84), h.eyeY + 52, 13, 3);

        // Hair parted in the middle, showing under the kerchief; the strands stay inside it.
        cairo_new_path(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, h.cx, h.top + 18);
            cairo_curve_to(cr, h.cx + side * 26, h.top + 26, h.cx + side * (h.halfW - 4), h.top + 40,
                           h.cx + side * (h.halfW + 2), h.eyeY + 10);
            cairo_curve_to(cr, h.cx + side * (h.halfW + 6), h.eyeY + 30, h.cx + side * (h.halfW + 10), h.eyeY + 50,
                           h.cx + side * (h.halfW + 4), h.eyeY + 64);
            cairo_line_to(cr, h.cx + side * (h.halfW + 16), h.eyeY + 60);
            cairo_curve_to(cr, h.cx + side * (h.halfW + 18), h.eyeY + 20, h.cx + side * (h.halfW + 14), h.top + 20,
                           h.cx, h.top + 4);
            cairo_close_path(cr);
        }
        cairo_pattern_t* hp = cairo_pattern_create_linear(h.cx - 60, h.top, h.cx + 60, h.eyeY);
        addStop(hp, 0, hairLight);
        addStop(hp, 0.5, hair);
        addStop(hp, 1, hairDark);
        cairo_set_source(cr, hp);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(hp);
        cairo_save(cr);
        cairo_clip(cr);
        strands(cr, 40, 917, hairLight, hairDark, 1.8, [&](double u, double& x0, double& y0, double& x1, double& y1,
                                                      double& bend) {
            const int side = u < 0.5 ? -1 : 1;
            const double v = u < 0.5 ? u * 2 : (u - 0.5) * 2;
            x0 = h.cx + side * 4;
            y0 = h.top + 16;
            x1 = h.cx + side * (h.halfW + 2 + 14 * v);
            y1 = h.eyeY + 10 + 54 * v;
            bend = side * 14.0;
        });
        cairo_restore(cr);
        // The kerchief over the crown, with white dots, its edge folded back over the brow.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 16, h.eyeY - 6);
        cairo_curve_to(cr, h.cx - h.halfW - 26, h.top - 30, h.cx + h.halfW + 26, h.top - 30, h.cx + h.halfW + 16,
                       h.eyeY - 6);
        cairo_curve_to(cr, h.cx + h.halfW - 4, h.top + 20, h.cx - h.halfW + 4, h.top + 20, h.cx - h.halfW - 16,
                       h.eyeY - 6);
        cairo_close_path(cr);
        cairo_pattern_t* sp = cairo_pattern_create_linear(h.cx - 70, h.top - 30, h.cx + 70, h.top + 40);
        addStop(sp, 0, mix(scarf, rgb(255, 200, 170), 0.35));
        addStop(sp, 0.5, scarf);
        addStop(sp, 1, scarfDark);
        cairo_set_source(cr, sp);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(sp);
        cairo_save(cr);
        cairo_clip(cr);
        for (int k = 0; k < 40; ++k) {
            const double x = h.cx - 80 + 160 * hashUnit(k, 1, 918), y = h.top - 30 + 80 * hashUnit(k, 2, 918);
            cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
            setSource(cr, rgb(250, 236, 210, 0.85));
            cairo_fill(cr);
        }
        for (int k = 0; k < 4; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 60 + k * 34, h.top - 24);
            cairo_curve_to(cr, h.cx - 50 + k * 34, h.top, h.cx - 56 + k * 36, h.top + 20, h.cx - 66 + k * 40,
                           h.top + 30);
            setSource(cr, rgb(60, 8, 8, 0.4));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        // The folded hem.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 14, h.eyeY - 8);
        cairo_curve_to(cr, h.cx - h.halfW + 4, h.top + 16, h.cx + h.halfW - 4, h.top + 16, h.cx + h.halfW + 14,
                       h.eyeY - 8);
        setSource(cr, scarfDark);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // The knot's ends at the nape, right of the neck.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx + h.halfW + 8, h.eyeY + 20);
        cairo_curve_to(cr, h.cx + h.halfW + 34, h.eyeY + 40, h.cx + h.halfW + 40, h.eyeY + 80, h.cx + h.halfW + 30,
                       h.eyeY + 100);
        cairo_line_to(cr, h.cx + h.halfW + 14, h.eyeY + 88);
        cairo_curve_to(cr, h.cx + h.halfW + 20, h.eyeY + 60, h.cx + h.halfW + 12, h.eyeY + 40, h.cx + h.halfW,
                       h.eyeY + 30);
        cairo_close_path(cr);
        setSource(cr, scale(scarf, 0.8));
        cairo_fill(cr);
    });
}

// The elder: an old man with a bald crown, white side hair, bushy brows and a long white beard,
// in a brown robe with a dark red stole, in the warm light of a room.
Picture elderPortrait() {
    return portrait(rgb(70, 44, 58), rgb(34, 22, 30), rgb(214, 134, 66), 921, [](cairo_t* cr) {
        Head h;
        h.top = 46;
        h.eyeY = 134;
        h.chin = 214;
        h.halfW = 60;
        h.jawW = 32;
        const Skin s{rgb(240, 198, 164), rgb(204, 150, 114), rgb(120, 74, 52)};
        const Col white = rgb(240, 238, 230), grey = rgb(150, 148, 146), dark = rgb(90, 86, 84);

        // Robe and stole.
        shouldersPath(cr, 32, 240);
        clothFill(cr, rgb(130, 86, 52), rgb(40, 22, 12), 923);
        cairo_new_path(cr);
        folds(cr, rgb(30, 16, 8), rgb(180, 130, 90), 924, 8);
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * 40, 240);
            cairo_curve_to(cr, h.cx + side * 60, 250, h.cx + side * 66, 290, h.cx + side * 62, kSize);
            cairo_line_to(cr, h.cx + side * 34, kSize);
            cairo_curve_to(cr, h.cx + side * 38, 290, h.cx + side * 30, 260, h.cx + side * 24, 244);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(h.cx + side * 24, 0, h.cx + side * 66, 0);
            addStop(p, 0, rgb(150, 34, 40));
            addStop(p, 1, rgb(70, 12, 18));
            cairo_set_source(cr, p);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(p);
            goldSource(cr, 240, kSize, 0.9);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
        neck(cr, h, s, 26);

        ears(cr, h, s);
        skin(cr, h, s, rgb(200, 90, 80), 0.2);
        // Age: lines across the forehead, at the eyes' corners and beside the nose.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int k = 0; k < 3; ++k) {
            const double y = h.top + 38 + k * 10;
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 34 + k * 4, y + 3);
            cairo_curve_to(cr, h.cx - 14, y - 3, h.cx + 14, y - 3, h.cx + 34 - k * 4, y + 3);
            setSource(cr, rgb(110, 60, 40, 0.45));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 34 + k * 4, y + 5);
            cairo_curve_to(cr, h.cx - 14, y - 1, h.cx + 14, y - 1, h.cx + 34 - k * 4, y + 5);
            setSource(cr, rgb(255, 230, 200, 0.3));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        for (int e = -1; e <= 1; e += 2)
            for (int k = -1; k <= 1; ++k) {
                const double x = h.cx + e * (h.eyeGap + 15), y = h.eyeY + k * 5;
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + e * 8, y + k * 3);
                setSource(cr, rgb(100, 56, 36, 0.5));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }
        // Bags under the eyes.
        for (int e = -1; e <= 1; e += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + e * h.eyeGap - 11, h.eyeY + 8);
            cairo_curve_to(cr, h.cx + e * h.eyeGap - 4, h.eyeY + 14, h.cx + e * h.eyeGap + 6, h.eyeY + 14,
                           h.cx + e * h.eyeGap + 12, h.eyeY + 7);
            setSource(cr, rgb(110, 60, 40, 0.4));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        eyes(cr, h, rgb(96, 120, 140), rgb(50, 26, 14), 0.75, 3.5);
        nose(cr, h, s, 42);
        // A shine on the bald crown.
        radialSpot(cr, h.cx - 18, h.top + 22, 18, rgb(255, 244, 230), 0.6);

        // White hair at the sides, above and around the ears: a grey mass under white wisps.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * (h.halfW - 14), h.top + 34);
            cairo_curve_to(cr, h.cx + side * (h.halfW + 8), h.top + 40, h.cx + side * (h.halfW + 12), h.eyeY + 14,
                           h.cx + side * (h.halfW + 6), h.eyeY + 36);
            cairo_curve_to(cr, h.cx + side * (h.halfW + 0), h.eyeY + 30, h.cx + side * (h.halfW - 2), h.eyeY + 8,
                           h.cx + side * (h.halfW - 4), h.eyeY - 8);
            cairo_curve_to(cr, h.cx + side * (h.halfW - 6), h.eyeY - 30, h.cx + side * (h.halfW - 10), h.top + 48,
                           h.cx + side * (h.halfW - 14), h.top + 34);
            cairo_close_path(cr);
            setSource(cr, side < 0 ? mix(white, grey, 0.3) : mix(white, grey, 0.65));
            cairo_fill(cr);
            strands(cr, 26, 925 + static_cast<std::uint32_t>(side + 1), white, grey, 2.2,
                    [&](double u, double& x0, double& y0, double& x1, double& y1, double& bend) {
                        x0 = h.cx + side * (h.halfW - 12 + 4 * u);
                        y0 = h.top + 34 + u * 30;
                        x1 = h.cx + side * (h.halfW + 2 + 12 * u);
                        y1 = h.eyeY - 6 + u * 44;
                        bend = side * 10.0;
                    });
        }
        brows(cr, h, white, 7, 2, 926);
        brows(cr, h, grey, 3, 0, 927);

        // The beard from the cheeks to the chest, with the moustache over the mouth.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW + 4, h.eyeY + 22);
        cairo_curve_to(cr, h.cx - h.halfW - 4, h.eyeY + 80, h.cx - 52, 270, h.cx - 8, 306);
        cairo_line_to(cr, h.cx + 4, 312);
        cairo_curve_to(cr, h.cx + 50, 276, h.cx + h.halfW + 4, h.eyeY + 80, h.cx + h.halfW - 4, h.eyeY + 22);
        cairo_curve_to(cr, h.cx + h.halfW - 10, h.eyeY + 44, h.cx + 30, h.eyeY + 48, h.cx + 18, h.eyeY + 50);
        cairo_curve_to(cr, h.cx + 8, h.eyeY + 48, h.cx - 8, h.eyeY + 48, h.cx - 18, h.eyeY + 50);
        cairo_curve_to(cr, h.cx - 30, h.eyeY + 48, h.cx - h.halfW + 10, h.eyeY + 44, h.cx - h.halfW + 4,
                       h.eyeY + 22);
        cairo_close_path(cr);
        cairo_pattern_t* bp = cairo_pattern_create_linear(h.cx - 60, 0, h.cx + 60, 0);
        addStop(bp, 0, white);
        addStop(bp, 0.6, mix(white, grey, 0.4));
        addStop(bp, 1, grey);
        cairo_set_source(cr, bp);
        cairo_fill(cr);
        cairo_pattern_destroy(bp);
        strands(cr, 90, 928, white, dark, 1.8, [&](double u, double& x0, double& y0, double& x1, double& y1,
                                                double& bend) {
            const double x = h.cx - h.halfW + 8 + u * (2 * h.halfW - 16);
            x0 = x;
            y0 = h.eyeY + 30 + 14 * std::abs(u - 0.5);
            x1 = h.cx + (x - h.cx) * 0.35;
            y1 = 300 - 60 * std::abs(u - 0.5);
            bend = (u - 0.5) * 16;
        });
        // A dark mouth line between moustache and beard.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 12, h.eyeY + 60);
        cairo_curve_to(cr, h.cx - 4, h.eyeY + 63, h.cx + 4, h.eyeY + 63, h.cx + 12, h.eyeY + 60);
        setSource(cr, rgb(80, 40, 30, 0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // Moustache: two sweeping halves.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 46);
            cairo_curve_to(cr, h.cx + side * 16, h.eyeY + 42, h.cx + side * 34, h.eyeY + 50, h.cx + side * 42,
                           h.eyeY + 70);
            cairo_curve_to(cr, h.cx + side * 28, h.eyeY + 62, h.cx + side * 14, h.eyeY + 60, h.cx, h.eyeY + 58);
            cairo_close_path(cr);
            setSource(cr, side < 0 ? white : mix(white, grey, 0.3));
            cairo_fill(cr);
        }
        strands(cr, 24, 929, dark, white, 1.4, [&](double u, double& x0, double& y0, double& x1, double& y1,
                                                double& bend) {
            const int side = u < 0.5 ? -1 : 1;
            const double v = u < 0.5 ? u * 2 : (u - 0.5) * 2;
            x0 = h.cx + side * 3;
            y0 = h.eyeY + 48 + 4 * v;
            x1 = h.cx + side * (20 + 20 * v);
            y1 = h.eyeY + 60 + 8 * v;
            bend = side * 4.0;
        });
    });
}

// The potion seller: a stout, round-faced man with rosy cheeks, a dark curled moustache and a
// green felt cap, in a white shirt under leather apron straps, before his shop's amber light
// and the glow of the bottles on the shelves behind him.
Picture shopkeeperPortrait() {
    return portrait(rgb(120, 80, 40), rgb(60, 36, 20), rgb(246, 190, 110), 931, [](cairo_t* cr) {
        // Bottles on the shelf behind, out of focus.
        const Col bottles[] = {rgb(200, 40, 40), rgb(60, 90, 210), rgb(70, 170, 90), rgb(220, 170, 60)};
        for (int k = 0; k < 7; ++k) {
            const double x = 40 + k * 42 + 10 * hashUnit(k, 1, 932), y = 70 + 26 * hashUnit(k, 2, 932);
            radialSpot(cr, x, y, 22, bottles[k % 4], 0.5);
            radialSpot(cr, x - 4, y - 6, 6, rgb(255, 250, 230), 0.5);
        }
        cairo_rectangle(cr, 0, 104, kSize, 8);
        setSource(cr, rgb(60, 34, 16, 0.7));
        cairo_fill(cr);
        Head h;
        h.top = 60;
        h.eyeY = 140;
        h.chin = 220;
        h.halfW = 68;
        h.jawW = 44;
        h.eyeGap = 28;
        const Skin s{rgb(252, 206, 170), rgb(230, 162, 120), rgb(156, 90, 60)};
        const Col hair = rgb(64, 40, 26), hairDark = rgb(30, 18, 10), hairLight = rgb(120, 80, 50);
        const Col cap = rgb(62, 116, 62), capDark = rgb(24, 54, 26);

        // Shirt, open at the neck, and the apron's straps.
        shouldersPath(cr, 36, 244);
        clothFill(cr, rgb(246, 240, 224), rgb(150, 140, 120), 933);
        cairo_new_path(cr);
        folds(cr, rgb(130, 120, 100), rgb(255, 255, 250), 934, 6);
        neck(cr, h, s, 34);
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 44, 246);
        cairo_line_to(cr, h.cx, 292);
        cairo_line_to(cr, h.cx + 44, 246);
        cairo_line_to(cr, h.cx + 30, 244);
        cairo_line_to(cr, h.cx, 272);
        cairo_line_to(cr, h.cx - 30, 244);
        cairo_close_path(cr);
        setSource(cr, rgb(226, 218, 198));
        cairo_fill(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * 70, 250);
            cairo_line_to(cr, h.cx + side * 94, 254);
            cairo_line_to(cr, h.cx + side * 70, kSize);
            cairo_line_to(cr, h.cx + side * 46, kSize);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(h.cx + side * 46, 0, h.cx + side * 94, 0);
            addStop(p, 0, rgb(160, 104, 60));
            addStop(p, 1, rgb(90, 54, 28));
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_arc(cr, h.cx + side * 68, 290, 4, 0, 2 * M_PI);
            setSource(cr, rgb(230, 196, 120));
            cairo_fill(cr);
        }

        ears(cr, h, s);
        skin(cr, h, s, rgb(230, 90, 80), 0.55);
        eyes(cr, h, rgb(90, 70, 40), rgb(40, 20, 10), 0.85, 3);
        brows(cr, h, hairDark, 6, 2, 935);
        nose(cr, h, s, 40);
        radialSpot(cr, h.cx, h.eyeY + 36, 12, rgb(220, 100, 90), 0.35);
        mouth(cr, h, rgb(186, 96, 86), h.eyeY + 64, 16, 5);
        // The moustache: two curled halves.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 50);
            cairo_curve_to(cr, h.cx + side * 18, h.eyeY + 44, h.cx + side * 36, h.eyeY + 52, h.cx + side * 44, h.eyeY + 42);
            cairo_curve_to(cr, h.cx + side * 42, h.eyeY + 56, h.cx + side * 26, h.eyeY + 64, h.cx, h.eyeY + 58);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, h.eyeY + 42, 0, h.eyeY + 62);
            addStop(p, 0, hairLight);
            addStop(p, 1, hairDark);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        strands(cr, 20, 936, hairLight, hairDark, 1.4, [&](double u, double& x0, double& y0, double& x1, double& y1,
                                                        double& bend) {
            const int side = u < 0.5 ? -1 : 1;
            const double v = u < 0.5 ? u * 2 : (u - 0.5) * 2;
            x0 = h.cx + side * 3;
            y0 = h.eyeY + 52;
            x1 = h.cx + side * (22 + 20 * v);
            y1 = h.eyeY + 48 + 6 * v;
            bend = side * 5.0;
        });
        // Hair over the ears under the cap.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * (h.halfW - 12), h.top + 36);
            cairo_curve_to(cr, h.cx + side * (h.halfW + 8), h.top + 40, h.cx + side * (h.halfW + 8), h.eyeY, h.cx + side * (h.halfW + 2),
                           h.eyeY + 10);
            cairo_curve_to(cr, h.cx + side * (h.halfW - 4), h.eyeY - 10, h.cx + side * (h.halfW - 8), h.top + 50,
                           h.cx + side * (h.halfW - 12), h.top + 36);
            cairo_close_path(cr);
            setSource(cr, hair);
            cairo_fill(cr);
        }
        // The felt cap: a soft crown slouched to one side, with its rolled brim.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 8, h.top + 40);
        cairo_curve_to(cr, h.cx - h.halfW - 10, h.top - 30, h.cx + h.halfW + 40, h.top - 40, h.cx + h.halfW + 14, h.top + 30);
        cairo_curve_to(cr, h.cx + 30, h.top + 18, h.cx - 30, h.top + 20, h.cx - h.halfW - 8, h.top + 40);
        cairo_close_path(cr);
        cairo_pattern_t* cp = cairo_pattern_create_linear(h.cx - 60, h.top - 40, h.cx + 70, h.top + 30);
        addStop(cp, 0, mix(cap, rgb(200, 240, 180), 0.35));
        addStop(cp, 0.5, cap);
        addStop(cp, 1, capDark);
        cairo_set_source(cr, cp);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(cp);
        cairo_save(cr);
        cairo_clip(cr);
        Texture felt(kSize, kSize, [](int x, int y) {
            const double n = fbm(x / 3.0, y / 3.0, 2, 937);
            return Col{n, n, n, 1};
        });
        cairo_set_operator(cr, CAIRO_OPERATOR_SOFT_LIGHT);
        felt.use(cr, 0, 0);
        cairo_paint_with_alpha(cr, 0.5);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 10, h.top + 42);
        cairo_curve_to(cr, h.cx - 30, h.top + 20, h.cx + 30, h.top + 18, h.cx + h.halfW + 14, h.top + 32);
        setSource(cr, capDark);
        cairo_set_line_width(cr, 11);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setSource(cr, mix(cap, rgb(220, 250, 200), 0.3));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
}

namespace {

// Mail rings: rows of small dark-edged circles.
void mailFill(cairo_t* cr, const Col& light, const Col& dark) {
    Texture mail(kSize, kSize, [&](int x, int y) {
        const int row = y / 5;
        const double fx = std::fmod(x + (row % 2) * 3.0, 6.0) - 3, fy = std::fmod(static_cast<double>(y), 5.0) - 2.5;
        const double r = std::hypot(fx, fy * 1.2);
        const double ring = 1 - std::abs(r - 2.2) / 1.1;
        const double shade = smoothstep(0, kSize, x) * 0.5;
        const Col base = mix(light, dark, shade);
        return ring > 0 ? mix(scale(base, 0.45), mix(base, rgb(250, 250, 255), 0.35), ring) : scale(base, 0.35);
    });
    mail.use(cr, 0, 0);
    cairo_fill_preserve(cr);
}

}  // namespace

// The guard at the forest road: a stern man with stubble and a scar on his cheek, a steel
// kettle helmet over a mail coif, a red tabard over mail, before the trees of the road.
Picture guardPortrait() {
    return portrait(rgb(110, 130, 120), rgb(40, 62, 40), rgb(200, 214, 170), 941, [](cairo_t* cr) {
        Head h;
        h.top = 66;
        h.eyeY = 142;
        h.chin = 214;
        h.halfW = 56;
        h.jawW = 34;
        h.eyeGap = 25;
        const Skin s{rgb(240, 196, 160), rgb(212, 150, 112), rgb(130, 80, 56)};
        const Col steel = rgb(190, 194, 204), steelDark = rgb(70, 74, 84);
        // Mail over the shoulders, the tabard in front.
        shouldersPath(cr, 34, 236);
        mailFill(cr, rgb(170, 172, 180), rgb(60, 62, 70));
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 70, kSize);
        cairo_curve_to(cr, h.cx - 66, 290, h.cx - 60, 272, h.cx - 52, 262);
        cairo_line_to(cr, h.cx + 52, 262);
        cairo_curve_to(cr, h.cx + 60, 272, h.cx + 66, 290, h.cx + 70, kSize);
        cairo_close_path(cr);
        clothFill(cr, rgb(190, 50, 40), rgb(80, 14, 12), 942);
        cairo_new_path(cr);
        cairo_rectangle(cr, h.cx - 10, 262, 20, kSize - 262);
        goldSource(cr, 262, kSize, 0.9);
        cairo_fill(cr);
        // The coif around the face, from the crown to the chest.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 16, h.eyeY - 30);
        cairo_curve_to(cr, h.cx - h.halfW - 20, h.chin + 10, h.cx - 60, 256, h.cx, 258);
        cairo_curve_to(cr, h.cx + 60, 256, h.cx + h.halfW + 20, h.chin + 10, h.cx + h.halfW + 16, h.eyeY - 30);
        cairo_line_to(cr, h.cx + h.halfW + 16, h.top);
        cairo_line_to(cr, h.cx - h.halfW - 16, h.top);
        cairo_close_path(cr);
        mailFill(cr, rgb(180, 182, 190), rgb(70, 72, 80));
        cairo_new_path(cr);

        skin(cr, h, s, rgb(200, 100, 90), 0.25);
        // Stubble on the jaw and the lip.
        cairo_save(cr);
        headPath(cr, h);
        cairo_clip(cr);
        for (int k = 0; k < 420; ++k) {
            const double x = h.cx - h.halfW + hashUnit(k, 1, 943) * 2 * h.halfW;
            const double y = h.eyeY + 30 + hashUnit(k, 2, 943) * (h.chin - h.eyeY - 24);
            if (std::abs(x - h.cx) < 14 && y > h.eyeY + 36 && y < h.eyeY + 50) continue;
            cairo_arc(cr, x, y, 1.0, 0, 2 * M_PI);
            setSource(cr, rgb(70, 44, 30, 0.45));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        eyes(cr, h, rgb(110, 120, 100), rgb(30, 16, 8), 0.7, 4);
        brows(cr, h, rgb(70, 44, 26), 7, -3, 944);
        nose(cr, h, s, 36);
        mouth(cr, h, rgb(160, 90, 80), h.eyeY + 56, 15, -1);
        // The scar across the right cheek.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx + 30, h.eyeY + 10);
        cairo_line_to(cr, h.cx + 46, h.eyeY + 40);
        setSource(cr, rgb(170, 90, 80, 0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, h.cx + 29, h.eyeY + 12);
        cairo_line_to(cr, h.cx + 45, h.eyeY + 42);
        setSource(cr, rgb(255, 220, 200, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The helmet: a dome with a riveted band and a wide brim.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 12, h.top + 30);
        cairo_curve_to(cr, h.cx - h.halfW - 14, h.top - 56, h.cx + h.halfW + 14, h.top - 56, h.cx + h.halfW + 12, h.top + 30);
        cairo_close_path(cr);
        cairo_pattern_t* dome = cairo_pattern_create_radial(h.cx - 30, h.top - 10, 4, h.cx, h.top + 20, 90);
        addStop(dome, 0, rgb(255, 255, 255));
        addStop(dome, 0.3, steel);
        addStop(dome, 1, steelDark);
        cairo_set_source(cr, dome);
        cairo_fill(cr);
        cairo_pattern_destroy(dome);
        cairo_save(cr);
        cairo_translate(cr, h.cx, h.top + 30);
        cairo_scale(cr, 1, 0.2);
        cairo_arc(cr, 0, 0, h.halfW + 36, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_pattern_t* brim = cairo_pattern_create_linear(h.cx - 100, 0, h.cx + 100, 0);
        addStop(brim, 0, rgb(230, 232, 240));
        addStop(brim, 0.5, steel);
        addStop(brim, 1, steelDark);
        cairo_set_source(cr, brim);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(brim);
        setSource(cr, rgb(30, 30, 36));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        for (int k = 0; k < 7; ++k) {
            const double a = M_PI * (1.15 + 0.7 * k / 6.0);
            cairo_arc(cr, h.cx + std::cos(a) * (h.halfW + 2), h.top + 26 + std::sin(a) * 14, 3, 0, 2 * M_PI);
            setSource(cr, rgb(240, 240, 246));
            cairo_fill(cr);
        }
    });
}

// The hermit sage of the watchtower: a lean, weathered old man in a deep blue hood that shades
// his eyes, with a long thin grey beard and a string of wooden beads, before the dusk over
// the ruin.
Picture sagePortrait() {
    return portrait(rgb(70, 58, 110), rgb(26, 22, 48), rgb(210, 200, 230), 951, [](cairo_t* cr) {
        Head h;
        h.top = 60;
        h.eyeY = 140;
        h.chin = 212;
        h.halfW = 54;
        h.jawW = 26;
        h.eyeGap = 24;
        const Skin s{rgb(232, 186, 146), rgb(190, 134, 96), rgb(110, 68, 44)};
        const Col hood = rgb(52, 72, 128), hoodDark = rgb(14, 20, 46);
        const Col grey = rgb(200, 200, 206), greyDark = rgb(110, 110, 120);
        // The hood's back and the robe.
        cairo_new_path(cr);
        cairo_move_to(cr, 6, kSize);
        cairo_curve_to(cr, 10, 250, 40, 210, h.cx - h.halfW - 24, h.eyeY - 10);
        cairo_curve_to(cr, h.cx - h.halfW - 30, h.top - 50, h.cx + h.halfW + 30, h.top - 50, h.cx + h.halfW + 24, h.eyeY - 10);
        cairo_curve_to(cr, kSize - 40, 210, kSize - 10, 250, kSize - 6, kSize);
        cairo_close_path(cr);
        clothFill(cr, mix(hood, rgb(160, 180, 230), 0.25), hoodDark, 952);
        cairo_new_path(cr);
        folds(cr, hoodDark, rgb(120, 140, 200), 953, 8);
        // The hood's dark inside behind the face.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 10, h.chin);
        cairo_curve_to(cr, h.cx - h.halfW - 18, h.top - 24, h.cx + h.halfW + 18, h.top - 24, h.cx + h.halfW + 10, h.chin);
        cairo_close_path(cr);
        setSource(cr, rgb(10, 10, 22));
        cairo_fill(cr);
        ears(cr, h, s);
        skin(cr, h, s, rgb(190, 90, 70), 0.2);
        // Lines of age, and the hood's shadow across the brow.
        for (int k = 0; k < 2; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 30, h.top + 46 + k * 10);
            cairo_curve_to(cr, h.cx - 10, h.top + 40 + k * 10, h.cx + 10, h.top + 40 + k * 10, h.cx + 30, h.top + 46 + k * 10);
            setSource(cr, rgb(100, 56, 34, 0.5));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        eyes(cr, h, rgb(140, 180, 200), rgb(40, 24, 14), 0.65, 3.5);
        brows(cr, h, grey, 6, 1, 954);
        nose(cr, h, s, 44);
        cairo_save(cr);
        headPath(cr, h);
        cairo_clip(cr);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, h.top, 0, h.eyeY + 6);
        addStop(shade, 0, rgb(10, 10, 30, 0.85));
        addStop(shade, 1, rgb(10, 10, 30, 0));
        cairo_set_source(cr, shade);
        cairo_paint(cr);
        cairo_pattern_destroy(shade);
        cairo_restore(cr);
        // A long, thin beard to the chest, with the moustache.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW + 8, h.eyeY + 26);
        cairo_curve_to(cr, h.cx - h.halfW + 4, h.eyeY + 90, h.cx - 30, 290, h.cx - 4, kSize - 10);
        cairo_line_to(cr, h.cx + 6, kSize - 14);
        cairo_curve_to(cr, h.cx + 28, 290, h.cx + h.halfW - 4, h.eyeY + 90, h.cx + h.halfW - 8, h.eyeY + 26);
        cairo_curve_to(cr, h.cx + 24, h.eyeY + 48, h.cx - 24, h.eyeY + 48, h.cx - h.halfW + 8, h.eyeY + 26);
        cairo_close_path(cr);
        cairo_pattern_t* bp = cairo_pattern_create_linear(h.cx - 50, 0, h.cx + 50, 0);
        addStop(bp, 0, grey);
        addStop(bp, 1, greyDark);
        cairo_set_source(cr, bp);
        cairo_fill(cr);
        cairo_pattern_destroy(bp);
        strands(cr, 80, 955, rgb(240, 240, 244), rgb(80, 80, 90), 1.6, [&](double u, double& x0, double& y0, double& x1,
                                                                       double& y1, double& bend) {
            const double x = h.cx - h.halfW + 10 + u * (2 * h.halfW - 20);
            x0 = x;
            y0 = h.eyeY + 34 + 10 * std::abs(u - 0.5);
            x1 = h.cx + (x - h.cx) * 0.2;
            y1 = kSize - 20 - 50 * std::abs(u - 0.5);
            bend = (u - 0.5) * 12;
        });
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 44);
            cairo_curve_to(cr, h.cx + side * 16, h.eyeY + 40, h.cx + side * 30, h.eyeY + 50, h.cx + side * 34, h.eyeY + 76);
            cairo_curve_to(cr, h.cx + side * 22, h.eyeY + 62, h.cx + side * 12, h.eyeY + 58, h.cx, h.eyeY + 56);
            cairo_close_path(cr);
            setSource(cr, side < 0 ? grey : greyDark);
            cairo_fill(cr);
        }
        // Wooden beads on a cord around the neck.
        for (int k = 0; k < 11; ++k) {
            const double a = M_PI * (0.12 + 0.76 * k / 10.0);
            const double x = h.cx - std::cos(a) * 92, y = 250 + std::sin(a) * 40;
            cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
            cairo_pattern_t* bead = cairo_pattern_create_radial(x - 2, y - 2, 1, x, y, 7);
            addStop(bead, 0, rgb(210, 150, 90));
            addStop(bead, 1, rgb(90, 50, 24));
            cairo_set_source(cr, bead);
            cairo_fill(cr);
            cairo_pattern_destroy(bead);
        }
        // The hood's rim over the brow.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 14, h.chin);
        cairo_curve_to(cr, h.cx - h.halfW - 22, h.top - 28, h.cx + h.halfW + 22, h.top - 28, h.cx + h.halfW + 14, h.chin);
        setSource(cr, mix(hood, rgb(180, 200, 240), 0.3));
        cairo_set_line_width(cr, 12);
        cairo_stroke_preserve(cr);
        setSource(cr, hoodDark);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
}

std::vector<Recipe> faceRecipes() {
    return {{"hero.bmp", heroPortrait},
            {"villager.bmp", villagerPortrait},
            {"elder.bmp", elderPortrait},
            {"shopkeeper.bmp", shopkeeperPortrait},
            {"guard.bmp", guardPortrait},
            {"sage.bmp", sagePortrait}};
}

}  // namespace tools::art
