// The portraits of the face package: painted busts in a gilded frame, as the talk box shows
// them beside the speech. Each is painted four times larger and then reduced, so that eyes,
// lips and hair strands keep their shape at the small size; the frame's rounded corners are
// transparent.
#include <algorithm>
#include <cmath>

#include "Brush.h"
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
    double cx;      // the middle
    double top;     // crown
    double eyeY;    // eye line
    double chin;
    double halfW;   // half the width at the temples
    double jawW;    // half the width of the chin
    double eyeGap;  // eye centre from the middle
};

// A head in the middle of the painting, from its heights (crown, eye line, chin) and widths
// (temples, chin, eyes).
Head head(double top, double eyeY, double chin, double halfW, double jawW, double eyeGap) {
    return Head{kMid, top, eyeY, chin, halfW, jawW, eyeGap};
}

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

void ears(cairo_t* cr, const Head& h, const Skin& s) {
    for (int side = -1; side <= 1; side += 2) {
        const double x = h.cx + side * (h.halfW - 2), y = h.eyeY + 10;
        ellipse(cr, x, y, 11, 22);
        fill(cr, side < 0 ? s.base : s.shadow);
        ellipse(cr, x + side * 2, y + 1, 5, 13);
        fill(cr, scale(s.shadow, 0.8));
    }
}

void neck(cairo_t* cr, const Head& h, const Skin& s, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, h.cx - width, h.chin - 50);
    cairo_curve_to(cr, h.cx - width, h.chin + 10, h.cx - width - 4, h.chin + 30, h.cx - width - 10, 262);
    cairo_line_to(cr, h.cx + width + 10, 262);
    cairo_curve_to(cr, h.cx + width + 4, h.chin + 30, h.cx + width, h.chin + 10, h.cx + width, h.chin - 50);
    cairo_close_path(cr);
    linearSource(cr, h.cx - width, 0, h.cx + width, 0, {{0, s.base}, {1, s.shadow}});
    cairo_fill_preserve(cr);
    // The head's shadow falls on the neck.
    const Col dark = scale(s.shadow, 0.6);
    linearSource(cr, 0, h.chin - 10, 0, h.chin + 30, {{0, withAlpha(dark, 0.75)}, {1, withAlpha(dark, 0)}});
    cairo_fill(cr);
}

// The face's skin: lit from the upper left, shaded toward the right and the jaw, with the eye
// sockets and the cheeks.
void skin(cairo_t* cr, const Head& h, const Skin& s, const Col& blush, double blushAlpha) {
    headPath(cr, h);
    radialSource(cr, h.cx - 22, h.eyeY - 26, 6, h.cx - 10, h.eyeY - 6, h.halfW * 1.9,
                 {{0, s.light}, {0.35, s.base}, {0.78, mix(s.base, s.shadow, 0.7)}, {1, scale(s.shadow, 0.85)}});
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Turned a little away from the light: the right side darker.
    linearSource(cr, h.cx + 10, 0, h.cx + h.halfW, 0, {{0, withAlpha(s.shadow, 0)}, {1, withAlpha(s.shadow, 0.55)}});
    cairo_paint(cr);
    for (int e = -1; e <= 1; e += 2) softSpot(cr, h.cx + e * h.eyeGap, h.eyeY - 4, 22, s.shadow, 0.45);
    softSpot(cr, h.cx - h.eyeGap - 4, h.eyeY + 34, 24, blush, blushAlpha);
    softSpot(cr, h.cx + h.eyeGap + 4, h.eyeY + 34, 22, blush, blushAlpha * 0.8);
    // Light on the forehead and the bridge of the nose.
    softSpot(cr, h.cx - 12, h.top + 36, 30, s.light, 0.5);
    softSpot(cr, h.cx - 3, h.eyeY + 12, 9, s.light, 0.45);
    // The jaw's underside.
    linearSource(cr, 0, h.chin - 40, 0, h.chin, {{0, withAlpha(s.shadow, 0)}, {1, withAlpha(s.shadow, 0.45)}});
    cairo_paint(cr);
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
        fillPreserve(cr, rgb(236, 230, 220));
        cairo_save(cr);
        cairo_clip(cr);
        const double ix = x + 1.5;
        disc(cr, ix, y - 0.5, 6.5, iris);
        cairo_arc(cr, ix, y - 0.5, 6.5, 0, 2 * M_PI);
        stroke(cr, scale(iris, 0.5), 1.5);
        disc(cr, ix, y - 0.5, 3, rgb(14, 10, 8));
        // The lid's shadow on the eyeball.
        linearSource(cr, 0, y - up, 0, y + 1, {{0, rgb(40, 20, 10, 0.55)}, {1, rgb(40, 20, 10, 0)}});
        cairo_paint(cr);
        disc(cr, ix - 2, y - 2.5, 1.7, rgb(255, 255, 250));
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
        stroke(cr, crease, 1.5);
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
            stroke(cr, c, thickness * (0.6 + 0.4 * hashUnit(k, e + 5, seed)));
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
    stroke(cr, c, 3);
    for (int e = -1; e <= 1; e += 2) {
        ellipse(cr, x + e * 6.5, tip + 2, 3.2, 1.8);
        fill(cr, rgb(70, 30, 20, 0.75));
    }
    softSpot(cr, x - 3, tip - 4, 7, s.light, 0.7);
}

void mouth(cairo_t* cr, const Head& h, const Col& lip, double y, double width, double smile) {
    const double x = h.cx;
    // Lower lip, lit from above.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width * 0.7, y + 1);
    cairo_curve_to(cr, x - width * 0.4, y + 9, x + width * 0.4, y + 9, x + width * 0.7, y + 1);
    cairo_close_path(cr);
    fill(cr, lip);
    softSpot(cr, x - 3, y + 4, 6, rgb(255, 230, 220), 0.35);
    // Upper lip.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width, y - smile);
    cairo_curve_to(cr, x - width * 0.5, y - 6, x - 4, y - 5, x, y - 3);
    cairo_curve_to(cr, x + 4, y - 5, x + width * 0.5, y - 6, x + width, y - smile);
    cairo_curve_to(cr, x + width * 0.5, y + 1, x - width * 0.5, y + 1, x - width, y - smile);
    cairo_close_path(cr);
    fill(cr, scale(lip, 0.75));
    // The parting line.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width - 1, y - smile - 0.5);
    cairo_curve_to(cr, x - width * 0.5, y + 2, x + width * 0.5, y + 2, x + width + 1, y - smile - 0.5);
    stroke(cr, rgb(70, 24, 20, 0.9), 2);
    // A soft shadow under the lower lip.
    softSpot(cr, x, y + 14, 10, rgb(90, 40, 30), 0.25);
}

// An undershirt showing at an open neck: the band between two Vs, each from the shoulders
// (half apart from the middle, at top) down to a point on the chest.
struct Vee {
    double half, top, point;
};
void collar(cairo_t* cr, const Head& h, const Vee& outer, const Vee& inner, const Col& c) {
    cairo_new_path(cr);
    cairo_move_to(cr, h.cx - outer.half, outer.top);
    cairo_line_to(cr, h.cx, outer.point);
    cairo_line_to(cr, h.cx + outer.half, outer.top);
    cairo_line_to(cr, h.cx + inner.half, inner.top);
    cairo_line_to(cr, h.cx, inner.point);
    cairo_line_to(cr, h.cx - inner.half, inner.top);
    cairo_close_path(cr);
    fill(cr, c);
}

// A band across the forehead between the temples: its upper edge at upper in the temples,
// bowing to upperBow in the middle, its lower edge likewise.
void headbandPath(cairo_t* cr, const Head& h, double upper, double upperBow, double lower, double lowerBow) {
    cairo_new_path(cr);
    cairo_move_to(cr, h.cx - h.halfW - 2, upper);
    cairo_curve_to(cr, h.cx - 30, upperBow, h.cx + 30, upperBow, h.cx + h.halfW + 2, upper);
    cairo_line_to(cr, h.cx + h.halfW + 1, lower);
    cairo_curve_to(cr, h.cx + 30, lowerBow, h.cx - 30, lowerBow, h.cx - h.halfW - 1, lower);
    cairo_close_path(cr);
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

// Fills the current path with cloth shading from light to dark across the chest.
void clothFill(cairo_t* cr, const Col& light, const Col& dark, std::uint32_t seed) {
    Texture cloth(kSize, kSize, [&](int x, int y) {
        const double t = smoothstep(20, kSize - 20, x) * 0.75 + smoothstep(230, kSize, y) * 0.35;
        const double weave = fbm(x / 10.0, y / 30.0, 2, seed) - 0.5;
        return scale(mix(light, dark, std::clamp(t, 0.0, 1.0)), 1.0 + 0.18 * weave);
    });
    cloth.use(cr, 0, 0);
    cairo_fill(cr);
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
        stroke(cr, c, 3 + 4 * hashUnit(i, 4, seed));
    }
}

// One hair strand: from its root (x0, y0) to its tip (x1, y1), bowed sideways by bend.
struct Strand {
    double x0, y0, x1, y1, bend;
};

// Hair strands: thin curves from a root toward a tip, lighter and darker than the mass; place
// puts the strand at u (0..1) along the lock.
void strands(cairo_t* cr, int count, std::uint32_t seed, const Col& light, const Col& dark, double width,
             const std::function<Strand(double u)>& place) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        const double u = (i + hashUnit(i, 7, seed)) / count;
        auto [x0, y0, x1, y1, bend] = place(u);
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
        stroke(cr, c, width * (0.5 + hashUnit(i, 11, seed)));
    }
}

// Strands in two mirrored halves (a moustache, a parting): place puts the strand at v (0..1)
// along the half on the side (-1 left, 1 right).
void mirroredStrands(cairo_t* cr, int count, std::uint32_t seed, const Col& light, const Col& dark, double width,
                     const std::function<Strand(int side, double v)>& place) {
    strands(cr, count, seed, light, dark, width, [&](double u) {
        const int side = u < 0.5 ? -1 : 1;
        const double v = u < 0.5 ? u * 2 : (u - 0.5) * 2;
        return place(side, v);
    });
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
    fill(cr, rgb(44, 24, 8));
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, 8, 8, kSize - 16, kSize - 16, 16);
    goldStroke(cr, 9, 0, kSize, 1.05);
    // A bead along the middle of the gold, and a dark lip into the painting.
    roundedRect(cr, 8, 8, kSize - 16, kSize - 16, 16);
    stroke(cr, rgb(255, 240, 180, 0.5), 1.5);
    windowPath(cr);
    stroke(cr, rgb(30, 16, 6), 3);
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
        const Head h = head(50, 132, 208, 62, 34, 27);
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
            fill(cr, scale(band, k ? 0.7 : 0.9));
        }
        // Hair behind the head.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 8, h.eyeY + 30);
        cairo_curve_to(cr, h.cx - h.halfW - 20, h.top - 10, h.cx + h.halfW + 20, h.top - 10, h.cx + h.halfW + 8,
                       h.eyeY + 30);
        cairo_close_path(cr);
        fill(cr, hairDark);

        // Body: tunic, undershirt at the neck, shoulder guard, belt.
        shouldersPath(cr, 30, 236);
        clothFill(cr, rgb(70, 104, 176), rgb(18, 28, 66), 903);
        folds(cr, rgb(10, 16, 40), rgb(140, 170, 230), 904, 7);
        neck(cr, h, s, 29);
        collar(cr, h, {34, 240, 282}, {22, 238, 262}, rgb(226, 210, 170));
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 36, 238);
        cairo_line_to(cr, h.cx, 284);
        cairo_line_to(cr, h.cx + 36, 238);
        stroke(cr, rgb(196, 156, 60), 4);
        // Shoulder guard on the left shoulder: overlapping leather plates with rivets.
        for (int k = 2; k >= 0; --k) {
            const double y = 246 + k * 16;
            cairo_new_path(cr);
            cairo_move_to(cr, 4, y + 40);
            cairo_curve_to(cr, 8, y, 50, y - 14, 92 - k * 6, y - 2);
            cairo_curve_to(cr, 100 - k * 6, y + 12, 96 - k * 6, y + 26, 84 - k * 6, y + 34);
            cairo_curve_to(cr, 60, y + 24, 30, y + 30, 4, y + 54);
            cairo_close_path(cr);
            linearSource(cr, 0, y - 14, 0, y + 40, {{0, rgb(170, 112, 62)}, {1, rgb(86, 50, 24)}});
            cairo_fill_preserve(cr);
            stroke(cr, rgb(40, 20, 8), 2.5);
            for (int r = 0; r < 3; ++r) {
                const double rx = 30 + r * 24 - k * 3, ry = y + 2 - r * 3;
                disc(cr, rx, ry, 2.8, rgb(230, 196, 120));
            }
        }
        // Sword belt from the right shoulder down across the chest.
        cairo_new_path(cr);
        cairo_move_to(cr, 236, 246);
        cairo_line_to(cr, 262, 252);
        cairo_line_to(cr, 170, kSize);
        cairo_line_to(cr, 140, kSize);
        cairo_close_path(cr);
        linearSource(cr, 140, 0, 262, 0, {{0, rgb(120, 72, 36)}, {1, rgb(60, 32, 14)}});
        cairo_fill(cr);
        cutRect(cr, 182, 286, 26, 22, 4);
        goldSource(cr, 286, 308);
        cairo_fill(cr);
        cutRect(cr, 188, 291, 14, 12, 2);
        fill(cr, rgb(70, 40, 16));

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
        linearSource(cr, h.cx - 60, h.top - 20, h.cx + 60, h.top + 40, {{0, hairLight}, {0.45, hair}, {1, hairDark}});
        cairo_fill(cr);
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
            linearSource(cr, bx, by, tx, ty, {{0, hair}, {1, u < 0.5 ? hairLight : mix(hair, hairLight, 0.5)}});
            cairo_fill(cr);
        }
        strands(cr, 70, 906, hairLight, hairDark, 2.2, [&](double u) {
            const double a = M_PI * (1.05 + 0.9 * u);
            return Strand{h.cx - 6, h.top + 10, h.cx + std::cos(a) * (h.halfW + 8), h.top + 36 + std::sin(a) * 58, 10};
        });
        // Band across the forehead.
        headbandPath(cr, h, h.top + 40, h.top + 24, h.top + 54, h.top + 38);
        linearSource(cr, 0, h.top + 26, 0, h.top + 54, {{0, rgb(226, 70, 60)}, {1, rgb(110, 14, 14)}});
        cairo_fill(cr);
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
            linearSource(cr, 0, root, 0, tip, {{0, hairDark}, {0.4, hair}, {1, mix(hair, hairLight, 0.4)}});
            cairo_fill(cr);
        }
        // The band over the roots of the fringe.
        headbandPath(cr, h, h.top + 34, h.top + 20, h.top + 46, h.top + 32);
        linearSource(cr, 0, h.top + 22, 0, h.top + 46, {{0, rgb(236, 84, 70)}, {1, rgb(120, 16, 16)}});
        cairo_fill(cr);
    });
}

// The villager: a young woman in a red kerchief over auburn hair, a white blouse and a green
// bodice, before a sunlit field.
Picture villagerPortrait() {
    return portrait(rgb(196, 178, 110), rgb(90, 112, 56), rgb(255, 236, 170), 911, [](cairo_t* cr) {
        const Head h = head(56, 136, 210, 58, 26, 25);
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
        fill(cr, hairDark);

        // Blouse and bodice.
        shouldersPath(cr, 28, 238);
        clothFill(cr, rgb(246, 240, 226), rgb(150, 140, 126), 913);
        folds(cr, rgb(120, 110, 96), rgb(255, 255, 250), 914, 6);
        cairo_new_path(cr);
        cairo_move_to(cr, 40, kSize);
        cairo_curve_to(cr, 60, 290, 90, 270, 112, 268);
        cairo_curve_to(cr, 130, 292, 190, 292, 208, 268);
        cairo_curve_to(cr, 230, 270, 260, 290, 280, kSize);
        cairo_close_path(cr);
        clothFill(cr, rgb(96, 150, 80), rgb(28, 56, 26), 915);
        // Lacing down the bodice.
        for (int k = 0; k < 3; ++k) {
            const double y = 296 + k * 9;
            cairo_move_to(cr, h.cx - 12, y);
            cairo_line_to(cr, h.cx + 12, y + 6);
            cairo_move_to(cr, h.cx + 12, y);
            cairo_line_to(cr, h.cx - 12, y + 6);
        }
        stroke(cr, rgb(236, 220, 180), 2);
        neck(cr, h, s, 22);
        // The blouse's gathered round neckline.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 50, 246);
        cairo_curve_to(cr, h.cx - 30, 268, h.cx + 30, 268, h.cx + 50, 246);
        stroke(cr, rgb(255, 252, 242), 7);
        for (int k = 0; k < 9; ++k) {
            const double u = k / 8.0;
            const double x = h.cx - 44 + 88 * u, y = 250 + 13 * std::sin(u * M_PI);
            cairo_move_to(cr, x, y - 3);
            cairo_line_to(cr, x + 1, y + 4);
        }
        stroke(cr, rgb(180, 170, 150, 0.8), 1.2);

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
        linearSource(cr, h.cx - 60, h.top, h.cx + 60, h.eyeY, {{0, hairLight}, {0.5, hair}, {1, hairDark}});
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        mirroredStrands(cr, 40, 917, hairLight, hairDark, 1.8, [&](int side, double v) {
            return Strand{h.cx + side * 4, h.top + 16, h.cx + side * (h.halfW + 2 + 14 * v), h.eyeY + 10 + 54 * v,
                          side * 14.0};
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
        linearSource(cr, h.cx - 70, h.top - 30, h.cx + 70, h.top + 40,
                     {{0, mix(scarf, rgb(255, 200, 170), 0.35)}, {0.5, scarf}, {1, scarfDark}});
        cairo_fill_preserve(cr);
        cairo_save(cr);
        cairo_clip(cr);
        for (int k = 0; k < 40; ++k) {
            const double x = h.cx - 80 + 160 * hashUnit(k, 1, 918), y = h.top - 30 + 80 * hashUnit(k, 2, 918);
            disc(cr, x, y, 2.6, rgb(250, 236, 210, 0.85));
        }
        for (int k = 0; k < 4; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 60 + k * 34, h.top - 24);
            cairo_curve_to(cr, h.cx - 50 + k * 34, h.top, h.cx - 56 + k * 36, h.top + 20, h.cx - 66 + k * 40,
                           h.top + 30);
            stroke(cr, rgb(60, 8, 8, 0.4), 4);
        }
        cairo_restore(cr);
        // The folded hem.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 14, h.eyeY - 8);
        cairo_curve_to(cr, h.cx - h.halfW + 4, h.top + 16, h.cx + h.halfW - 4, h.top + 16, h.cx + h.halfW + 14,
                       h.eyeY - 8);
        stroke(cr, scarfDark, 6);
        // The knot's ends at the nape, right of the neck.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx + h.halfW + 8, h.eyeY + 20);
        cairo_curve_to(cr, h.cx + h.halfW + 34, h.eyeY + 40, h.cx + h.halfW + 40, h.eyeY + 80, h.cx + h.halfW + 30,
                       h.eyeY + 100);
        cairo_line_to(cr, h.cx + h.halfW + 14, h.eyeY + 88);
        cairo_curve_to(cr, h.cx + h.halfW + 20, h.eyeY + 60, h.cx + h.halfW + 12, h.eyeY + 40, h.cx + h.halfW,
                       h.eyeY + 30);
        cairo_close_path(cr);
        fill(cr, scale(scarf, 0.8));
    });
}

// The elder: an old man with a bald crown, white side hair, bushy brows and a long white beard,
// in a brown robe with a dark red stole, in the warm light of a room.
Picture elderPortrait() {
    return portrait(rgb(70, 44, 58), rgb(34, 22, 30), rgb(214, 134, 66), 921, [](cairo_t* cr) {
        const Head h = head(46, 134, 214, 60, 32, 27);
        const Skin s{rgb(240, 198, 164), rgb(204, 150, 114), rgb(120, 74, 52)};
        const Col white = rgb(240, 238, 230), grey = rgb(150, 148, 146), dark = rgb(90, 86, 84);

        // Robe and stole.
        shouldersPath(cr, 32, 240);
        clothFill(cr, rgb(130, 86, 52), rgb(40, 22, 12), 923);
        folds(cr, rgb(30, 16, 8), rgb(180, 130, 90), 924, 8);
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * 40, 240);
            cairo_curve_to(cr, h.cx + side * 60, 250, h.cx + side * 66, 290, h.cx + side * 62, kSize);
            cairo_line_to(cr, h.cx + side * 34, kSize);
            cairo_curve_to(cr, h.cx + side * 38, 290, h.cx + side * 30, 260, h.cx + side * 24, 244);
            cairo_close_path(cr);
            linearSource(cr, h.cx + side * 24, 0, h.cx + side * 66, 0, {{0, rgb(150, 34, 40)}, {1, rgb(70, 12, 18)}});
            cairo_fill_preserve(cr);
            goldStroke(cr, 2.5, 240, kSize, 0.9);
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
            stroke(cr, rgb(110, 60, 40, 0.45), 2);
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 34 + k * 4, y + 5);
            cairo_curve_to(cr, h.cx - 14, y - 1, h.cx + 14, y - 1, h.cx + 34 - k * 4, y + 5);
            stroke(cr, rgb(255, 230, 200, 0.3), 1.5);
        }
        for (int e = -1; e <= 1; e += 2)
            for (int k = -1; k <= 1; ++k) {
                const double x = h.cx + e * (h.eyeGap + 15), y = h.eyeY + k * 5;
                cairo_new_path(cr);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + e * 8, y + k * 3);
                stroke(cr, rgb(100, 56, 36, 0.5), 1.5);
            }
        // Bags under the eyes.
        for (int e = -1; e <= 1; e += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + e * h.eyeGap - 11, h.eyeY + 8);
            cairo_curve_to(cr, h.cx + e * h.eyeGap - 4, h.eyeY + 14, h.cx + e * h.eyeGap + 6, h.eyeY + 14,
                           h.cx + e * h.eyeGap + 12, h.eyeY + 7);
            stroke(cr, rgb(110, 60, 40, 0.4), 2);
        }
        eyes(cr, h, rgb(96, 120, 140), rgb(50, 26, 14), 0.75, 3.5);
        nose(cr, h, s, 42);
        // A shine on the bald crown.
        softSpot(cr, h.cx - 18, h.top + 22, 18, rgb(255, 244, 230), 0.6);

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
            fill(cr, side < 0 ? mix(white, grey, 0.3) : mix(white, grey, 0.65));
            strands(cr, 26, 925 + static_cast<std::uint32_t>(side + 1), white, grey, 2.2, [&](double u) {
                return Strand{h.cx + side * (h.halfW - 12 + 4 * u), h.top + 34 + u * 30,
                              h.cx + side * (h.halfW + 2 + 12 * u), h.eyeY - 6 + u * 44, side * 10.0};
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
        linearSource(cr, h.cx - 60, 0, h.cx + 60, 0, {{0, white}, {0.6, mix(white, grey, 0.4)}, {1, grey}});
        cairo_fill(cr);
        strands(cr, 90, 928, white, dark, 1.8, [&](double u) {
            const double x = h.cx - h.halfW + 8 + u * (2 * h.halfW - 16);
            return Strand{x, h.eyeY + 30 + 14 * std::abs(u - 0.5), h.cx + (x - h.cx) * 0.35,
                          300 - 60 * std::abs(u - 0.5), (u - 0.5) * 16};
        });
        // A dark mouth line between moustache and beard.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - 12, h.eyeY + 60);
        cairo_curve_to(cr, h.cx - 4, h.eyeY + 63, h.cx + 4, h.eyeY + 63, h.cx + 12, h.eyeY + 60);
        stroke(cr, rgb(80, 40, 30, 0.8), 3);
        // Moustache: two sweeping halves.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 46);
            cairo_curve_to(cr, h.cx + side * 16, h.eyeY + 42, h.cx + side * 34, h.eyeY + 50, h.cx + side * 42,
                           h.eyeY + 70);
            cairo_curve_to(cr, h.cx + side * 28, h.eyeY + 62, h.cx + side * 14, h.eyeY + 60, h.cx, h.eyeY + 58);
            cairo_close_path(cr);
            fill(cr, side < 0 ? white : mix(white, grey, 0.3));
        }
        mirroredStrands(cr, 24, 929, dark, white, 1.4, [&](int side, double v) {
            return Strand{h.cx + side * 3, h.eyeY + 48 + 4 * v, h.cx + side * (20 + 20 * v), h.eyeY + 60 + 8 * v,
                          side * 4.0};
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
            softSpot(cr, x, y, 22, bottles[k % 4], 0.5);
            softSpot(cr, x - 4, y - 6, 6, rgb(255, 250, 230), 0.5);
        }
        cairo_rectangle(cr, 0, 104, kSize, 8);
        fill(cr, rgb(60, 34, 16, 0.7));
        const Head h = head(60, 140, 220, 68, 44, 28);
        const Skin s{rgb(252, 206, 170), rgb(230, 162, 120), rgb(156, 90, 60)};
        const Col hair = rgb(64, 40, 26), hairDark = rgb(30, 18, 10), hairLight = rgb(120, 80, 50);
        const Col cap = rgb(62, 116, 62), capDark = rgb(24, 54, 26);

        // Shirt, open at the neck, and the apron's straps.
        shouldersPath(cr, 36, 244);
        clothFill(cr, rgb(246, 240, 224), rgb(150, 140, 120), 933);
        folds(cr, rgb(130, 120, 100), rgb(255, 255, 250), 934, 6);
        neck(cr, h, s, 34);
        collar(cr, h, {44, 246, 292}, {30, 244, 272}, rgb(226, 218, 198));
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx + side * 70, 250);
            cairo_line_to(cr, h.cx + side * 94, 254);
            cairo_line_to(cr, h.cx + side * 70, kSize);
            cairo_line_to(cr, h.cx + side * 46, kSize);
            cairo_close_path(cr);
            linearSource(cr, h.cx + side * 46, 0, h.cx + side * 94, 0, {{0, rgb(160, 104, 60)}, {1, rgb(90, 54, 28)}});
            cairo_fill(cr);
            disc(cr, h.cx + side * 68, 290, 4, rgb(230, 196, 120));
        }

        ears(cr, h, s);
        skin(cr, h, s, rgb(230, 90, 80), 0.55);
        eyes(cr, h, rgb(90, 70, 40), rgb(40, 20, 10), 0.85, 3);
        brows(cr, h, hairDark, 6, 2, 935);
        nose(cr, h, s, 40);
        softSpot(cr, h.cx, h.eyeY + 36, 12, rgb(220, 100, 90), 0.35);
        mouth(cr, h, rgb(186, 96, 86), h.eyeY + 64, 16, 5);
        // The moustache: two curled halves.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 50);
            cairo_curve_to(cr, h.cx + side * 18, h.eyeY + 44, h.cx + side * 36, h.eyeY + 52, h.cx + side * 44, h.eyeY + 42);
            cairo_curve_to(cr, h.cx + side * 42, h.eyeY + 56, h.cx + side * 26, h.eyeY + 64, h.cx, h.eyeY + 58);
            cairo_close_path(cr);
            linearSource(cr, 0, h.eyeY + 42, 0, h.eyeY + 62, {{0, hairLight}, {1, hairDark}});
            cairo_fill(cr);
        }
        mirroredStrands(cr, 20, 936, hairLight, hairDark, 1.4, [&](int side, double v) {
            return Strand{h.cx + side * 3, h.eyeY + 52, h.cx + side * (22 + 20 * v), h.eyeY + 48 + 6 * v, side * 5.0};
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
            fill(cr, hair);
        }
        // The felt cap: a soft crown slouched to one side, with its rolled brim.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 8, h.top + 40);
        cairo_curve_to(cr, h.cx - h.halfW - 10, h.top - 30, h.cx + h.halfW + 40, h.top - 40, h.cx + h.halfW + 14, h.top + 30);
        cairo_curve_to(cr, h.cx + 30, h.top + 18, h.cx - 30, h.top + 20, h.cx - h.halfW - 8, h.top + 40);
        cairo_close_path(cr);
        linearSource(cr, h.cx - 60, h.top - 40, h.cx + 70, h.top + 30,
                     {{0, mix(cap, rgb(200, 240, 180), 0.35)}, {0.5, cap}, {1, capDark}});
        cairo_fill_preserve(cr);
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
        stroke(cr, mix(cap, rgb(220, 250, 200), 0.3), 3);
    });
}

namespace {

// Fills the current path with mail rings: rows of small dark-edged circles.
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
    cairo_fill(cr);
}

}  // namespace

// The guard at the forest road: a stern man with stubble and a scar on his cheek, a steel
// kettle helmet over a mail coif, a red tabard over mail, before the trees of the road.
Picture guardPortrait() {
    return portrait(rgb(110, 130, 120), rgb(40, 62, 40), rgb(200, 214, 170), 941, [](cairo_t* cr) {
        const Head h = head(66, 142, 214, 56, 34, 25);
        const Skin s{rgb(240, 196, 160), rgb(212, 150, 112), rgb(130, 80, 56)};
        const Col steel = rgb(190, 194, 204), steelDark = rgb(70, 74, 84);
        // Mail over the shoulders, the tabard in front.
        shouldersPath(cr, 34, 236);
        mailFill(cr, rgb(170, 172, 180), rgb(60, 62, 70));
        cairo_move_to(cr, h.cx - 70, kSize);
        cairo_curve_to(cr, h.cx - 66, 290, h.cx - 60, 272, h.cx - 52, 262);
        cairo_line_to(cr, h.cx + 52, 262);
        cairo_curve_to(cr, h.cx + 60, 272, h.cx + 66, 290, h.cx + 70, kSize);
        cairo_close_path(cr);
        clothFill(cr, rgb(190, 50, 40), rgb(80, 14, 12), 942);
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

        skin(cr, h, s, rgb(200, 100, 90), 0.25);
        // Stubble on the jaw and the lip.
        cairo_save(cr);
        headPath(cr, h);
        cairo_clip(cr);
        for (int k = 0; k < 420; ++k) {
            const double x = h.cx - h.halfW + hashUnit(k, 1, 943) * 2 * h.halfW;
            const double y = h.eyeY + 30 + hashUnit(k, 2, 943) * (h.chin - h.eyeY - 24);
            if (std::abs(x - h.cx) < 14 && y > h.eyeY + 36 && y < h.eyeY + 50) continue;
            disc(cr, x, y, 1.0, rgb(70, 44, 30, 0.45));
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
        stroke(cr, rgb(170, 90, 80, 0.8), 3);
        cairo_move_to(cr, h.cx + 29, h.eyeY + 12);
        cairo_line_to(cr, h.cx + 45, h.eyeY + 42);
        stroke(cr, rgb(255, 220, 200, 0.5), 1);
        // The helmet: a dome with a riveted band and a wide brim.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 12, h.top + 30);
        cairo_curve_to(cr, h.cx - h.halfW - 14, h.top - 56, h.cx + h.halfW + 14, h.top - 56, h.cx + h.halfW + 12, h.top + 30);
        cairo_close_path(cr);
        radialSource(cr, h.cx - 30, h.top - 10, 4, h.cx, h.top + 20, 90,
                     {{0, rgb(255, 255, 255)}, {0.3, steel}, {1, steelDark}});
        cairo_fill(cr);
        ellipse(cr, h.cx, h.top + 30, 1, 0.2, h.halfW + 36);
        linearSource(cr, h.cx - 100, 0, h.cx + 100, 0, {{0, rgb(230, 232, 240)}, {0.5, steel}, {1, steelDark}});
        cairo_fill_preserve(cr);
        stroke(cr, rgb(30, 30, 36), 2.5);
        for (int k = 0; k < 7; ++k) {
            const double a = M_PI * (1.15 + 0.7 * k / 6.0);
            disc(cr, h.cx + std::cos(a) * (h.halfW + 2), h.top + 26 + std::sin(a) * 14, 3, rgb(240, 240, 246));
        }
    });
}

// The hermit sage of the watchtower: a lean, weathered old man in a deep blue hood that shades
// his eyes, with a long thin grey beard and a string of wooden beads, before the dusk over
// the ruin.
Picture sagePortrait() {
    return portrait(rgb(70, 58, 110), rgb(26, 22, 48), rgb(210, 200, 230), 951, [](cairo_t* cr) {
        const Head h = head(60, 140, 212, 54, 26, 24);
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
        folds(cr, hoodDark, rgb(120, 140, 200), 953, 8);
        // The hood's dark inside behind the face.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 10, h.chin);
        cairo_curve_to(cr, h.cx - h.halfW - 18, h.top - 24, h.cx + h.halfW + 18, h.top - 24, h.cx + h.halfW + 10, h.chin);
        cairo_close_path(cr);
        fill(cr, rgb(10, 10, 22));
        ears(cr, h, s);
        skin(cr, h, s, rgb(190, 90, 70), 0.2);
        // Lines of age, and the hood's shadow across the brow.
        for (int k = 0; k < 2; ++k) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx - 30, h.top + 46 + k * 10);
            cairo_curve_to(cr, h.cx - 10, h.top + 40 + k * 10, h.cx + 10, h.top + 40 + k * 10, h.cx + 30, h.top + 46 + k * 10);
            stroke(cr, rgb(100, 56, 34, 0.5), 2);
        }
        eyes(cr, h, rgb(140, 180, 200), rgb(40, 24, 14), 0.65, 3.5);
        brows(cr, h, grey, 6, 1, 954);
        nose(cr, h, s, 44);
        cairo_save(cr);
        headPath(cr, h);
        cairo_clip(cr);
        linearSource(cr, 0, h.top, 0, h.eyeY + 6, {{0, rgb(10, 10, 30, 0.85)}, {1, rgb(10, 10, 30, 0)}});
        cairo_paint(cr);
        cairo_restore(cr);
        // A long, thin beard to the chest, with the moustache.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW + 8, h.eyeY + 26);
        cairo_curve_to(cr, h.cx - h.halfW + 4, h.eyeY + 90, h.cx - 30, 290, h.cx - 4, kSize - 10);
        cairo_line_to(cr, h.cx + 6, kSize - 14);
        cairo_curve_to(cr, h.cx + 28, 290, h.cx + h.halfW - 4, h.eyeY + 90, h.cx + h.halfW - 8, h.eyeY + 26);
        cairo_curve_to(cr, h.cx + 24, h.eyeY + 48, h.cx - 24, h.eyeY + 48, h.cx - h.halfW + 8, h.eyeY + 26);
        cairo_close_path(cr);
        linearSource(cr, h.cx - 50, 0, h.cx + 50, 0, {{0, grey}, {1, greyDark}});
        cairo_fill(cr);
        strands(cr, 80, 955, rgb(240, 240, 244), rgb(80, 80, 90), 1.6, [&](double u) {
            const double x = h.cx - h.halfW + 10 + u * (2 * h.halfW - 20);
            return Strand{x, h.eyeY + 34 + 10 * std::abs(u - 0.5), h.cx + (x - h.cx) * 0.2,
                          kSize - 20 - 50 * std::abs(u - 0.5), (u - 0.5) * 12};
        });
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, h.cx, h.eyeY + 44);
            cairo_curve_to(cr, h.cx + side * 16, h.eyeY + 40, h.cx + side * 30, h.eyeY + 50, h.cx + side * 34, h.eyeY + 76);
            cairo_curve_to(cr, h.cx + side * 22, h.eyeY + 62, h.cx + side * 12, h.eyeY + 58, h.cx, h.eyeY + 56);
            cairo_close_path(cr);
            fill(cr, side < 0 ? grey : greyDark);
        }
        // Wooden beads on a cord around the neck.
        for (int k = 0; k < 11; ++k) {
            const double a = M_PI * (0.12 + 0.76 * k / 10.0);
            const double x = h.cx - std::cos(a) * 92, y = 250 + std::sin(a) * 40;
            cairo_arc(cr, x, y, 7, 0, 2 * M_PI);
            radialSource(cr, x - 2, y - 2, 1, x, y, 7, {{0, rgb(210, 150, 90)}, {1, rgb(90, 50, 24)}});
            cairo_fill(cr);
        }
        // The hood's rim over the brow.
        cairo_new_path(cr);
        cairo_move_to(cr, h.cx - h.halfW - 14, h.chin);
        cairo_curve_to(cr, h.cx - h.halfW - 22, h.top - 28, h.cx + h.halfW + 22, h.top - 28, h.cx + h.halfW + 14, h.chin);
        strokePreserve(cr, mix(hood, rgb(180, 200, 240), 0.3), 12);
        stroke(cr, hoodDark, 3);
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
