// Whole screens: the studio card, the title screen, the main menu's background and the
// boss-key spreadsheet. The two painted scenes share one landscape recipe: sky with clouds,
// two mountain ranges, a castle on its crag, pine hills and mist.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Brush.h"
#include "Layout.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace layout = tools::layout;

namespace {

// Adds b, scaled by f, to a channel by channel and caps each channel at 1, keeping a's alpha; for
// example a.r = 0.8, b.r = 1 and f = 0.55 give min(1, 1.35) = 1, so a strong glow saturates rather
// than wrapping.
Col add(const Col& a, const Col& b, double f) {
    return Col{std::min(1.0, a.r + b.r * f), std::min(1.0, a.g + b.g * f), std::min(1.0, a.b + b.b * f), a.a};
}

// A painted landscape: the sky and its light, clouds, two mountain ranges, the castle on its
// crag, the hills and, where it has one, a lake.
struct Sky {
    // paintSky blends top to mid over the first 55% of the rows down to horizonY, then mid to
    // horizon; rows below horizonY keep the horizon colour.
    Col top, mid, horizon;
    double horizonY;
};
// x, y and r are the disc's centre and radius in pixels; glow is added to the sky around it; moon
// selects the textured disc instead of the radial sun, and stars scatters stars over the sky.
struct Light {  // the sun or the moon
    double x, y, r;
    Col glow;
    bool moon, stars;
};
// cover lowers both noise thresholds of the cloud density (0.62 - cover and 0.78 - cover / 2), so
// a larger cover gives more and denser cloud.
struct Clouds {
    Col lit, shade;
    double cover;
};
// Rows grow downward: a range's crest lies up to its amp above its base row, and crests above
// snowLine (smaller rows) carry snow.
struct Mountains {
    Col farRock, nearRock, snow, haze;
    double farBase, farAmp, nearBase, nearAmp, snowLine;
};
// x, y is the foot of the walls and scale multiplies every castle measure.
struct CastleLook {
    Col lit, dark, windows;
    double x, y, scale;
};
struct Lake {
    double top = 0, bottom = 0;  // none unless the bottom is below the top
    Col water;
};
// Listed in aggregate order, as titleScreen and mainMenuScreen fill it; seed feeds every noise
// call, each layer adding its own offset so layers do not share a pattern.
struct Scene {
    std::uint32_t seed;
    Sky sky;
    Light light;
    Clouds clouds;
    Mountains mountains;
    CastleLook castle;
    Col hills;
    double hillY;
    Lake lake;
};

// Builds the whole sky as one per-pixel texture (gradient, glow, clouds, stars) and paints it,
// then draws the moon or sun disc on top.
void paintSky(Canvas& canvas, const Scene& s) {
    const int w = canvas.width(), h = canvas.height();
    Texture sky(w, h, [&](int x, int y) {
        const double t = std::clamp(y / s.sky.horizonY, 0.0, 1.0);
        Col c = t < 0.55 ? mix(s.sky.top, s.sky.mid, t / 0.55) : mix(s.sky.mid, s.sky.horizon, (t - 0.55) / 0.45);
        // Stretching y by 1.2 makes the glow reach a little further sideways than up and down.
        const double d = std::hypot(x - s.light.x, (y - s.light.y) * 1.2);
        // Two falloffs, a tight one at 2.5 radii and a broad one at 9 radii; at the centre they
        // add to 0.9, the value add then scales the glow colour by.
        const double glow = 0.55 * std::exp(-d / (s.light.r * 2.5)) + 0.35 * std::exp(-d / (s.light.r * 9));
        c = add(c, s.light.glow, glow);
        // The noise runs about three times slower across than down, which flattens clouds into
        // horizontal banks.
        const double n = fbm(x / 170.0, y / 52.0, 5, s.seed);
        // Clouds fade in between rows 10 and 80 and fade out over the 80 rows ending 10 above the
        // horizon, so they never touch the top edge or the mountains.
        const double band = smoothstep(10, 80, y) * (1 - smoothstep(s.sky.horizonY - 90, s.sky.horizonY - 10, y));
        // With cover 0.06 (title) the density ramps over noise 0.56..0.75; with cover 0 (main
        // menu) over 0.62..0.78.
        const double dens = smoothstep(0.62 - s.clouds.cover, 0.78 - s.clouds.cover * 0.5, n) * band;
        if (dens > 0) {
            // Lit where the cloud thins toward the light.
            const double towardX = (s.light.x - x) / (std::abs(s.light.x - x) + 40.0);
            // towardX runs from -1 to 1, near zero under the light, so the second sample is taken
            // up to 8 pixels toward the light and 7 rows higher.
            const double n2 = fbm((x + towardX * 8) / 170.0, (y - 7) / 52.0, 5, s.seed);
            // Where the noise drops toward the light (n > n2) the cloud edge faces it and
            // brightens; the glow term also lights clouds near the disc.
            const double lit = std::clamp(0.45 + (n - n2) * 7 + glow * 0.8, 0.0, 1.0);
            c = mix(c, mix(s.clouds.shade, s.clouds.lit, lit), std::min(1.0, dens * 0.95));
        }
        // Stars only on a starry sky and only above 85% of the horizon row.
        if (s.light.stars && y < s.sky.horizonY * 0.85) {
            const double star = hashUnit(x, y, s.seed + 77);
            // Only hash values in the top quarter of a percent become stars; the brightness then
            // runs 0..1 over that slice and dims under cloud and toward the horizon.
            if (star > 0.9975) {
                const double b = (star - 0.9975) / 0.0025 * (1 - dens) * (1 - t);
                c = mix(c, rgb(255, 255, 240), std::clamp(b * 1.5, 0.0, 1.0));
            }
        }
        return c;
    });
    sky.use(canvas.cr(), 0, 0);
    cairo_paint(canvas.cr());

    cairo_t* cr = canvas.cr();
    if (s.light.moon) {
        // The texture is two pixels wider than the disc on each side so the antialiased rim is not
        // cut off.
        Texture disc(static_cast<int>(s.light.r * 2 + 4), static_cast<int>(s.light.r * 2 + 4), [&](int x, int y) {
            const double dx = x - s.light.r - 2, dy = y - s.light.r - 2;
            const double d = std::hypot(dx, dy);
            // Alpha ramps over one pixel at the rim: full inside r - 0.5, zero beyond r + 0.5.
            const double a = std::clamp(s.light.r - d + 0.5, 0.0, 1.0);
            const double mare = smoothstep(0.5, 0.7, fbm(x / 9.0, y / 9.0, 3, s.seed + 5));
            Col c = mix(rgb(250, 248, 232), rgb(196, 200, 204), mare * 0.8);
            // Darkens toward the lower right (dx + dy positive, screen y down) by up to 25%: at dx
            // = dy = r the factor is 0.75.
            c = scale(c, 1.0 - 0.25 * std::max(0.0, (dx + dy) / (2 * s.light.r)));
            c.a = a;
            return c;
        });
        // Offsets by r + 2 so the disc's centre lands on the light's position.
        disc.use(cr, s.light.x - s.light.r - 2, s.light.y - s.light.r - 2);
        cairo_paint(cr);
    } else {
        // The sun's gradient reaches transparent at r, so its edge melts into the glow.
        radialSource(cr, s.light.x, s.light.y, 0, s.light.x, s.light.y, s.light.r,
                     {{0, rgb(255, 252, 230)}, {0.7, rgb(255, 228, 160)}, {1, rgb(255, 200, 120, 0)}});
        cairo_arc(cr, s.light.x, s.light.y, s.light.r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// One mountain range: a ridge per column; the faces are shaded from a ridged height field
// (gullies running down and across) and from the slope of the ridge above them, capped with
// snow above the snow line and faded into the haze toward the foot.
void paintRange(Canvas& canvas, const Scene& s, std::uint32_t seed, double base, double amp, const Col& rock,
                double hazeTop, double hazeFoot, bool snowy) {
    // Each range is one ridge line per column, 100 columns wider on each side so the slope samples
    // further out stay inside the table.
    const int w = canvas.width(), h = canvas.height();
    std::vector<double> ridge(static_cast<std::size_t>(w) + 200);
    for (int x = -100; x < w + 100; ++x) {
        const double n = fbm(x / 230.0, 0.37, 5, seed);
        // Ridged noise: 1 - |2n - 1| peaks where the noise crosses 0.5, and squaring it sharpens
        // those peaks.
        const double peaks = 1 - std::abs(2 * fbm(x / 120.0, 4.1, 4, seed + 9) - 1);
        // For noise in 0..1 the crest row lies between base - amp and base, since a smaller row is
        // higher on screen.
        ridge[static_cast<std::size_t>(x + 100)] = base - amp * (0.5 * n + 0.5 * peaks * peaks);
    }
    // Clamps to the table so samples past the extra margin repeat the last crest.
    auto top = [&](int x) { return ridge[static_cast<std::size_t>(std::clamp(x, -100, w + 99) + 100)]; };
    double highest = base;
    // The smallest row is the highest crest; the texture starts one row above it so no rows above
    // the range are computed.
    for (double r : ridge) highest = std::min(highest, r);
    const int y0 = std::max(0, static_cast<int>(highest) - 1);
    // -1 when the light is in the left half of the canvas, +1 in the right.
    const double toward = s.light.x < w / 2.0 ? -1.0 : 1.0;  // light comes from this side
    auto height = [&](double x, double y) {
        // u shifts with y in the direction opposite to toward, so the gullies of the height field
        // slant down across the face.
        const double u = x / 90.0 + y / 110.0 * -toward, v = y / 52.0;
        return 1 - std::abs(2 * fbm(u, v, 4, seed + 3) - 1);
    };
    Texture range(w, h - y0, [&](int x, int yy) {
        const int y = yy + y0;
        const double t0 = top(x);
        // Antialiases the crest: zero above it, full half a pixel below.
        const double a = std::clamp(y - t0 + 0.5, 0.0, 1.0);
        if (a <= 0) return Col{0, 0, 0, 0};
        const double depth = y - t0;
        // Facets: the slopes of the ridge on both sides of a spur that runs down and out from
        // each peak, so a face is lit or shaded as the ridge above it.
        auto slopeAt = [&](double sx) {
            const int i = static_cast<int>(std::lround(sx));
            // Crest rows 12 columns to each side; positive when the right crest is lower, i.e. the
            // ground rises to the left.
            return (top(i + 12) - top(i - 12)) / 24.0;  // > 0: ground rises to the left
        };
        // Deeper pixels average the ridge slope over a wider spread, up to 72 columns at 120 rows
        // down, so a face follows the larger spur above it.
        const double spread = 0.6 * std::min(depth, 120.0);
        const double slope = 0.5 * (slopeAt(x - spread) + slopeAt(x + spread));
        // Example: slope 0.1 with the light on the left (toward = -1) gives +0.18; 100 rows down
        // the depth factor is 0.75, so facet = 0.135; it is clamped to ±0.4 and halved at 200
        // rows.
        const double facet = std::clamp(-slope * toward * 1.8, -0.4, 0.4) * (1 - 0.5 * std::min(1.0, depth / 200.0));
        const double gx = height(x + 1.5, y) - height(x - 1.5, y);
        const double gy = height(x, y + 1.5) - height(x, y - 1.5);
        // The central-difference gradient of the height field adds small bumps, at most ±0.16
        // brightness.
        const double bump = std::clamp((gx * toward - gy * 0.5) * 1.8, -0.16, 0.16);
        double f = 0.78 + facet + bump;
        Col c = scale(rock, f);
        // Snow only under crests that rise above the snow line.
        if (snowy && t0 < s.mountains.snowLine) {
            // Snow reaches further down below higher crests: a crest 30 rows above the line with
            // height 0.5 gets 30 × 0.8 = 24 rows of snow; the height field makes the lower edge
            // ragged.
            const double snowDepth = (s.mountains.snowLine - t0) * (0.35 + 0.9 * height(x * 0.7, y * 0.5));
            if (depth < snowDepth) c = scale(s.mountains.snow, 0.82 + facet * 0.6 + bump * 0.8);
        }
        // Haze goes from hazeTop at the crest to hazeFoot 160 rows below it.
        const double fade = std::clamp(depth / 160.0, 0.0, 1.0);
        c = mix(c, s.mountains.haze, hazeTop + (hazeFoot - hazeTop) * fade);
        c.a = a;
        return c;
    });
    // The texture begins at row y0, matching the yy + y0 offset inside it.
    range.use(canvas.cr(), 0, y0);
    cairo_paint(canvas.cr());
}

// A horizontal band whose alpha rises from zero at y0 to alpha at the middle and falls to zero at
// y1, so it has no visible edges.
void mist(cairo_t* cr, double y0, double y1, const Col& c, double alpha, int width) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    Col a = c;
    a.a = 0;
    addStop(p, 0, a);
    a.a = alpha;
    addStop(p, 0.5, a);
    a.a = 0;
    addStop(p, 1, a);
    cairo_rectangle(cr, 0, y0, width, y1 - y0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The 0.01 lets a last merlon end exactly on x1; for x0 = -96, x1 = -66, merlon 5 and gap 4 it
// adds merlons at -96, -87 and -78 and stops at -69, which would end at -64.
void battlements(cairo_t* cr, double x0, double x1, double y, double merlon, double gap, double height) {
    // Appends merlons along the top edge y from x0 to x1 to the current path.
    for (double x = x0; x + merlon <= x1 + 0.01; x += merlon + gap) cairo_rectangle(cr, x, y - height, merlon, height);
}

// Adds the tower body and then either a pointed roof overhanging 4 units on each side or, with
// roofH 0, battlements; nothing is filled here, so one fill covers every piece.
void tower(cairo_t* cr, double x0, double x1, double top, double bottom, double roofH) {
    cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
    if (roofH > 0) {
        cairo_move_to(cr, x0 - 4, top);
        cairo_line_to(cr, (x0 + x1) / 2, top - roofH);
        cairo_line_to(cr, x1 + 4, top);
        cairo_close_path(cr);
    } else {
        battlements(cr, x0, x1, top, 5, 4, 6);
    }
}

// The castle on its crag, (x, y) being the foot of the walls.
void castle(Canvas& canvas, const Scene& s) {
    // Draws the crag, then the walls and their stone shading, then flags, windows and gate, in
    // that order so each layer lies over the one before.
    cairo_t* cr = canvas.cr();
    const double x = s.castle.x, y = s.castle.y, k = s.castle.scale;
    // Crag: a jagged rock under the walls, widening to the ground.
    cairo_new_path(cr);
    const int steps = 24;
    // The crag's top edge: 25 points from -105 to 105 units, each jittered 2..10 units below the
    // wall foot.
    for (int i = 0; i <= steps; ++i) {
        const double u = static_cast<double>(i) / steps;
        const double px = x + (-105 + 210 * u) * k;
        const double py = y + (2 + 8 * hashUnit(i, 1, s.seed + 40)) * k;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    for (int i = 0; i <= steps; ++i) {
        const double u = static_cast<double>(i) / steps;
        const double side = (1 - u);  // right side down, then back along the bottom
        const double px = x + (105 + 90 * u) * k + 10 * hashUnit(i, 2, s.seed + 41) * k;
        const double py = y + (8 + 130 * u) * k;
        (void)side;
        cairo_line_to(cr, px, py);
    }
    // The bottom corners sit 140 units down, so the rock spreads toward the ground; the left side
    // then runs back up to the top edge.
    cairo_line_to(cr, x - 200 * k, y + 140 * k);
    for (int i = steps; i >= 0; --i) {
        const double u = static_cast<double>(i) / steps;
        const double px = x - (105 + 95 * u) * k - 10 * hashUnit(i, 3, s.seed + 42) * k;
        const double py = y + (8 + 130 * u) * k;
        cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    // The rock texture covers 420 by 160 units starting 210 left and 10 above the foot, enough for
    // the crag path.
    const int tw = static_cast<int>(420 * k), th = static_cast<int>(160 * k);
    const double ox = x - 210 * k, oy = y - 10 * k;
    Texture rock(tw, th, [&](int px, int py) {
        const double f = 0.7 + 0.45 * fbm(px / 14.0, py / 9.0, 4, s.seed + 43) +
                         0.25 * (fbm(px / 40.0, py / 5.0, 2, s.seed + 45) - 0.5);
        // lit runs 0..1 across the texture toward the light's side.
        const double lit = s.light.x < x ? 1 - px / static_cast<double>(tw) : px / static_cast<double>(tw);
        // Mostly the dark colour with at most 45% lit at the lit end, varied by noise and darkened
        // up to 45% toward the bottom.
        return scale(mix(s.castle.dark, s.castle.lit, 0.1 + 0.35 * lit * lit), f * (1 - 0.45 * py / th));
    });
    rock.use(cr, ox, oy);
    cairo_fill(cr);

    // Walls, towers and keep as one path.
    cairo_new_path(cr);
    cairo_save(cr);
    // The walls are laid out in castle units with the origin at the foot, so k scales them all.
    cairo_translate(cr, x, y);
    cairo_scale(cr, k, k);
    // A curtain wall 144 wide and 42 tall with a tower at each end, then a keep rising from -38 to
    // -118 with a spire and a flat-topped turret on it.
    cairo_rectangle(cr, -72, -42, 144, 42);
    battlements(cr, -72, 72, -42, 6, 5, 7);
    tower(cr, -96, -66, -98, 0, 40);
    tower(cr, 62, 90, -86, 0, 36);
    cairo_rectangle(cr, -34, -118, 68, 80);
    battlements(cr, -34, 34, -118, 6, 5, 7);
    tower(cr, -12, 12, -160, -118, 42);
    tower(cr, 20, 36, -136, -118, 0);
    cairo_restore(cr);
    // The gradient spans 100 units to each side; whichever end faces the light is the brightest
    // stop.
    cairo_pattern_t* body = cairo_pattern_create_linear(x - 100 * k, 0, x + 100 * k, 0);
    const bool lightLeft = s.light.x < x;
    addStop(body, 0, lightLeft ? mix(s.castle.lit, s.castle.dark, 0.2) : s.castle.dark);
    addStop(body, 0.3, mix(s.castle.lit, s.castle.dark, 0.75));
    addStop(body, 0.7, mix(s.castle.lit, s.castle.dark, 0.85));
    addStop(body, 1, lightLeft ? s.castle.dark : mix(s.castle.lit, s.castle.dark, 0.2));
    cairo_set_source(cr, body);
    // Keeping the path lets the same outline clip the stone shading.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_save(cr);
    // The clip confines the mortar shading to the walls and towers.
    cairo_clip(cr);
    Texture stones(tw, th * 2, [&](int px, int py) {
        // Mortar lines and block tones as shade only.
        const Col c = stoneAt(px, py, s.seed + 44, static_cast<int>(std::max(4.0, 7 * k)),
                              static_cast<int>(std::max(3.0, 4 * k)), rgb(255, 255, 255));
        // Turns the stone pattern, drawn on white, into black shade: darker mortar and blocks give
        // more alpha, capped at 0.45.
        return Col{0, 0, 0, std::clamp((1.0 - c.r) * 0.7, 0.0, 0.45)};
    });
    // The shading texture is two crag heights tall and starts 200 units above the foot so it
    // reaches the spire.
    stones.use(cr, ox, y - 200 * k);
    cairo_paint(cr);
    cairo_restore(cr);

    // Flags on the roofs, lit windows and the gate.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, k, k);
    // Each flag sits on a roof's apex: the left tower is centred at -81 with top -98 and roof 40,
    // so -138; the right at 76 with -86 and 36, so -122; the spire at 0 with -160 and 42, so -202.
    const double flags[][2] = {{-81, -138}, {76, -122}, {0, -202}};
    for (const auto& f : flags) {
        cairo_move_to(cr, f[0], f[1]);
        // A 14-unit pole, then a pennant 12 units long.
        cairo_line_to(cr, f[0], f[1] - 14);
        stroke(cr, s.castle.dark, 1.2);
        cairo_move_to(cr, f[0], f[1] - 14);
        cairo_line_to(cr, f[0] + 12, f[1] - 11);
        cairo_line_to(cr, f[0], f[1] - 8);
        cairo_close_path(cr);
        fill(cr, rgb(170, 30, 26));
    }
    const double windows[][2] = {{-84, -80}, {-84, -56}, {72, -70}, {-20, -100}, {8, -100}, {-6, -146},
                                 {-22, -72}, {14, -72},  {-50, -26}, {46, -26}, {27, -128}};
    // Each of the 11 windows is lit when its hash exceeds 0.25, so most are lit and the choice
    // stays fixed for a seed.
    for (int i = 0; i < 11; ++i) {
        const double wx = windows[i][0], wy = windows[i][1];
        const bool lit = hashUnit(i, 7, s.seed) > 0.25;
        // A window 5 units wide and 8 tall under a round arch of radius 2.5.
        cairo_move_to(cr, wx, wy + 8);
        cairo_line_to(cr, wx, wy + 2);
        cairo_arc(cr, wx + 2.5, wy + 2, 2.5, M_PI, 2 * M_PI);
        cairo_line_to(cr, wx + 5, wy + 8);
        cairo_close_path(cr);
        fill(cr, lit ? s.castle.windows : scale(s.castle.dark, 0.5));
    }
    // The gate is 18 units wide and 23 tall at the top of its arch.
    cairo_move_to(cr, -9, 0);
    cairo_line_to(cr, -9, -14);
    cairo_arc(cr, 0, -14, 9, M_PI, 2 * M_PI);
    cairo_line_to(cr, 9, 0);
    cairo_close_path(cr);
    fill(cr, scale(s.castle.dark, 0.4));
    cairo_restore(cr);
}

// Rolling hills with pines along their ridge.
void hills(Canvas& canvas, const Scene& s) {
    cairo_t* cr = canvas.cr();
    const int w = canvas.width(), h = canvas.height();
    std::vector<double> ridge(static_cast<std::size_t>(w) + 1);
    // The hill crest lies up to 34 rows above hillY, one value per column including the right
    // edge.
    for (int x = 0; x <= w; ++x) ridge[static_cast<std::size_t>(x)] = s.hillY - 34 * fbm(x / 160.0, 2.3, 4, s.seed + 60);
    // Closes the region from the lower left corner along the crest to the lower right corner.
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; ++x) cairo_line_to(cr, x, ridge[static_cast<std::size_t>(x)]);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    Texture ground(w, h, [&](int x, int y) {
        const double f = 0.8 + 0.35 * fbm(x / 12.0, y / 6.0, 3, s.seed + 61);
        // Darkens by up to 40% over the first 100 rows below hillY.
        return scale(s.hills, f * (1 - 0.4 * std::clamp((y - s.hillY) / 100.0, 0.0, 1.0)));
    });
    ground.use(cr, 0, 0);
    cairo_fill(cr);
    // Pines, back row lighter than the front.
    for (int row = 0; row < 2; ++row) {
        // One slot every 6 columns, running 10 past the width so pines reach the right edge.
        for (int i = 0; i * 6 < w + 10; ++i) {
            const double r = hashUnit(i, row, s.seed + 62);
            // About a third of the slots stay empty; r also sets the height, 16..38 rows (80% of
            // that in the back row).
            if (r < 0.35) continue;
            const double tx = i * 6 + 4 * hashUnit(i, row + 5, s.seed + 63);
            // Jitter can put tx past the right edge, so the ridge index is clamped.
            const int xi = std::clamp(static_cast<int>(tx), 0, w);
            const double base = ridge[static_cast<std::size_t>(xi)] + 4 + row * 6;
            const double th = (16 + 22 * r) * (row == 0 ? 0.8 : 1.0);
            const double hw = th * 0.26;
            cairo_new_path(cr);
            // Three stacked triangles, each higher by th / 3.2 and 25% narrower; each apex is 0.55
            // th above its own base.
            for (int tier = 0; tier < 3; ++tier) {
                const double ty = base - th * tier / 3.2;
                const double tw2 = hw * (1 - tier * 0.25);
                cairo_move_to(cr, tx - tw2, ty);
                cairo_line_to(cr, tx, ty - th * 0.55);
                cairo_line_to(cr, tx + tw2, ty);
                cairo_close_path(cr);
            }
            fill(cr, scale(s.hills, row == 0 ? 1.15 : 0.7));
        }
    }
}

void vignette(cairo_t* cr, int w, int h, double strength) {
    cairo_rectangle(cr, 0, 0, w, h);
    // Transparent inside 0.35 of the height from the centre, reaching the given black alpha at
    // 0.85.
    radialSource(cr, w / 2.0, h / 2.0, h * 0.35, w / 2.0, h / 2.0, h * 0.85,
                 {{0, rgb(0, 0, 0, 0)}, {1, rgb(0, 0, 0, strength)}});
    cairo_fill(cr);
}

// Fine brush grain over a whole picture.
void grain(Canvas& canvas, std::uint32_t seed, double alpha) {
    Texture t(canvas.width(), canvas.height(), [&](int x, int y) {
        // Fine noise as grey with a fixed alpha, so it both lightens and darkens around middle
        // grey.
        const double v = fbm(x / 2.5, y / 2.5, 2, seed);
        return Col{v, v, v, alpha};
    });
    t.use(canvas.cr(), 0, 0);
    cairo_paint(canvas.cr());
}

// Still water between the near range and the hills, mirroring what lies above it with small
// ripples and a glitter path under the light.
void lake(Canvas& canvas, const Scene& s) {
    // Reflects what is already painted above the lake, so it must run after the sky, the ranges
    // and the castle and before the hills.
    const int w = canvas.width();
    const int y0 = static_cast<int>(s.lake.top), y1 = static_cast<int>(s.lake.bottom);
    cairo_surface_t* src = canvas.surface();
    // Flushing makes pending drawing reach the image memory before it is read.
    cairo_surface_flush(src);
    const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(src));
    // The stride is in bytes; dividing by 4 gives pixels per row for 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(src) / 4;
    // Copies the rows above the lake before the water is painted onto the same surface.
    std::vector<std::uint32_t> above(static_cast<std::size_t>(stride) * y0);
    std::copy(data, data + above.size(), above.begin());
    Texture water(w, y1 - y0, [&](int x, int yy) {
        const double depth = yy / static_cast<double>(y1 - y0);
        // The sideways ripple grows up to three times larger toward the lake's bottom, where the
        // water is nearer the viewer.
        const double ripple = std::sin(yy * 0.9 + fbm(x / 30.0, yy / 3.0, 2, s.seed + 90) * 6) * (1 + 2 * depth);
        const int sx = std::clamp(x + static_cast<int>(ripple), 0, w - 1);
        // Mirrors about the lake's top row, reading 1.6 source rows per water row: water row 10
        // shows row y0 - 17.
        const int sy = std::clamp(y0 - 1 - static_cast<int>(yy * 1.6), 0, y0 - 1);
        const std::uint32_t v = above[static_cast<std::size_t>(sy) * stride + sx];
        // Unpacks the red, green and blue bytes of the 32-bit pixel.
        Col c{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, 1};
        // The water colour covers 35% at the top and 70% at the bottom.
        c = mix(c, s.lake.water, 0.35 + 0.35 * depth);
        // Glitter falls off with distance from the light's column; the path widens from 14 to 54
        // pixels with depth.
        const double glitter = std::exp(-std::abs(x - s.light.x) / (14.0 + 40 * depth));
        // Sparkles only where glitter exceeds 0.2, and more often nearer the path; hashing x / 3
        // makes them 3 pixels wide.
        if (hashUnit(x / 3, yy, s.seed + 91) > 0.8 - 0.3 * glitter && glitter > 0.2)
            c = mix(c, s.light.glow, 0.6 * glitter);
        return c;
    });
    water.use(canvas.cr(), 0, y0);
    cairo_paint(canvas.cr());
}

// The order sets the overlaps: far range, mist at its foot, near range, castle, the lake
// reflecting them, mist over the lowland and the hills in front.
void landscape(Canvas& canvas, const Scene& s) {
    cairo_t* cr = canvas.cr();
    paintSky(canvas, s);
    // The far range gets more haze (0.12..0.55) than the near one (0.04..0.4), and the two use
    // different seeds.
    paintRange(canvas, s, s.seed + 100, s.mountains.farBase, s.mountains.farAmp, s.mountains.farRock, 0.12, 0.55, true);
    mist(cr, s.mountains.farBase - 40, s.mountains.farBase + 30, s.mountains.haze, 0.3, canvas.width());
    paintRange(canvas, s, s.seed + 200, s.mountains.nearBase, s.mountains.nearAmp, s.mountains.nearRock, 0.04, 0.4,
               true);
    castle(canvas, s);
    // A default Lake has top and bottom 0, so a scene that leaves it empty gets no water.
    if (s.lake.bottom > s.lake.top) lake(canvas, s);
    mist(cr, s.hillY - 50, s.hillY + 10, s.mountains.haze, 0.25, canvas.width());
    hills(canvas, s);
}

void birds(cairo_t* cr, double x, double y, const Col& c) {
    // Each bird is an x, y offset from the given point and a half wingspan.
    const double at[][3] = {{0, 0, 7}, {22, -9, 5}, {-16, -14, 4.5}, {38, 6, 4}};
    for (const auto& b : at) {
        const double bx = x + b[0], by = y + b[1], s = b[2];
        // Two curves meet at the body and lift toward the wing tips, giving the bird its shallow
        // wing shape; all four birds are stroked together.
        cairo_move_to(cr, bx - s, by - s * 0.4);
        cairo_curve_to(cr, bx - s * 0.5, by - s * 0.7, bx - s * 0.2, by - s * 0.3, bx, by);
        cairo_curve_to(cr, bx + s * 0.2, by - s * 0.3, bx + s * 0.5, by - s * 0.7, bx + s, by - s * 0.4);
    }
    stroke(cr, c, 1.4);
}

void titleFlourish(cairo_t* cr, double cx, double y, double half) {
    // Two arms from 20 pixels beside the centre out to ±half, each ending in a small ring.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * 20, y);
        cairo_curve_to(cr, cx + side * half * 0.4, y - 6, cx + side * half * 0.7, y + 6, cx + side * half, y);
        cairo_move_to(cr, cx + side * half, y);
        cairo_arc(cr, cx + side * half + side * 3, y, 3, 0, 2 * M_PI);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A dark 4-pixel stroke under a 2-pixel gold one outlines the gold; the diamond covers the gap
    // between the arms.
    strokePreserve(cr, rgb(30, 16, 6), 4);
    goldStroke(cr, 2, y - 6, y + 6, 1.1);
    gildedDiamond(cr, cx, y, 8, rgb(30, 16, 6), 2, 1.2);
}

// Letters set one by one with extra spacing.
void spacedGold(cairo_t* cr, const std::string& s, double cx, double baseline, double spacing, double outline) {
    // The total width counts a spacing after every letter, less the last one, so the word is
    // centred: three letters 10 wide with spacing 5 give 40 and start at cx - 20.
    double total = 0;
    for (char ch : s) total += textWidth(cr, std::string(1, ch)) + spacing;
    total -= spacing;
    double x = cx - total / 2;
    for (char ch : s) {
        const std::string one(1, ch);
        goldText(cr, one, x, baseline, Align::Left, outline);
        x += textWidth(cr, one) + spacing;
    }
}

}  // namespace

Picture studioCard() {
    Canvas canvas(layout::kStudioW, layout::kStudioH);
    cairo_t* cr = canvas.cr();
    const double w = layout::kStudioW, cx = w / 2;
    // A black base first, then a red-brown radial glow behind the medallion.
    setSource(cr, rgb(0, 0, 0));
    cairo_paint(cr);
    radialSource(cr, cx, 110, 10, cx, 110, 260, {{0, rgb(70, 28, 12)}, {1, rgb(0, 0, 0)}});
    cairo_paint(cr);

    // Medallion: a gold ring around a forge flame over an anvil.
    const double my = 96, r = 54;
    // A dark disc 3 pixels larger than the gold ring gives it an outline.
    disc(cr, cx, my, r + 3, rgb(24, 12, 4));
    goldDisc(cr, cx, my, r, r, 1.05);
    // The inner face is 7 pixels inside the ring, lit from just above its centre.
    cairo_arc(cr, cx, my, r - 7, 0, 2 * M_PI);
    radialSource(cr, cx, my - 10, 4, cx, my, r - 7, {{0, rgb(92, 30, 14)}, {1, rgb(26, 8, 4)}});
    cairo_fill(cr);
    // Notches around the ring.
    for (int i = 0; i < 24; ++i) {
        // 24 notches, one every 15 degrees, between 4 and 1 pixels inside the ring's radius.
        const double a = i * M_PI / 12;
        cairo_move_to(cr, cx + std::cos(a) * (r - 4), my + std::sin(a) * (r - 4));
        cairo_line_to(cr, cx + std::cos(a) * (r - 1), my + std::sin(a) * (r - 1));
    }
    stroke(cr, rgb(90, 54, 14), 1.5);
    // Flame.
    cairo_move_to(cr, cx, my - 40);
    cairo_curve_to(cr, cx + 20, my - 16, cx + 22, my + 2, cx, my + 6);
    cairo_curve_to(cr, cx - 22, my + 2, cx - 18, my - 18, cx - 4, my - 26);
    cairo_curve_to(cr, cx - 4, my - 14, cx + 2, my - 20, cx, my - 40);
    cairo_close_path(cr);
    linearSource(cr, 0, my - 40, 0, my + 6, {{0, rgb(255, 240, 150)}, {0.6, rgb(255, 150, 40)}, {1, rgb(200, 50, 10)}});
    cairo_fill(cr);
    // Anvil.
    cairo_move_to(cr, cx - 34, my + 8);
    cairo_line_to(cr, cx + 26, my + 8);
    cairo_curve_to(cr, cx + 30, my + 8, cx + 38, my + 10, cx + 40, my + 14);
    cairo_line_to(cr, cx + 18, my + 18);
    cairo_line_to(cr, cx + 12, my + 26);
    cairo_line_to(cr, cx + 20, my + 34);
    cairo_line_to(cr, cx - 22, my + 34);
    cairo_line_to(cr, cx - 14, my + 26);
    cairo_line_to(cr, cx - 18, my + 18);
    cairo_line_to(cr, cx - 32, my + 16);
    cairo_close_path(cr);
    gildWithEdge(cr, rgb(24, 12, 4), 2, my + 8, my + 34, 0.95);

    setFont(cr, Face::Display, 42);
    spacedGold(cr, "VORN WORKS", cx, 204, 5, 1.4);
    setFont(cr, Face::SerifItalic, 19);
    text(cr, "presents", cx, 238, Align::Centre, rgb(206, 184, 150));
    return canvas.finish(false);
}

Picture titleScreen() {
    Canvas canvas(layout::kTitleW, layout::kTitleH);
    cairo_t* cr = canvas.cr();
    // Fields in Scene's order: seed; sky; a sun at (118, 226) of radius 22 without stars; thin
    // cloud; the ranges and snow line; the castle at the right, scale 0.86; the hills and their
    // row; and an empty lake, so no water.
    const Scene s{
        1001,
        {rgb(26, 34, 84), rgb(122, 84, 136), rgb(250, 176, 112), 330},
        {118, 226, 22, rgb(255, 170, 90), false, false},
        {rgb(255, 196, 150), rgb(106, 72, 118), 0.06},
        {rgb(122, 106, 156), rgb(78, 62, 104), rgb(255, 226, 214), rgb(236, 160, 128), 330, 150, 372, 110, 220},
        {rgb(160, 100, 92), rgb(34, 24, 48), rgb(255, 206, 120), 486, 330, 0.86},
        rgb(34, 34, 48), 418, {}};
    landscape(canvas, s);
    // The birds go over the landscape but under the vignette and the title.
    birds(cr, 262, 236, rgb(40, 26, 48));
    // The vignette comes before the text so the title is not darkened at the edges.
    vignette(cr, layout::kTitleW, layout::kTitleH, 0.55);

    setFont(cr, Face::Display, 112);
    goldText(cr, "Kestrune", 320, 138, Align::Centre, 3.6, 1.05);
    titleFlourish(cr, 320, 162, 190);
    setFont(cr, Face::SerifItalic, 23);
    carvedText(cr, "Chronicles of the Northern Marches", 320, 198, Align::Centre, rgb(255, 238, 204),
               rgb(40, 16, 20, 0.85), rgb(0, 0, 0, 0));
    // Grain last, over the whole picture including the text.
    grain(canvas, 1002, 0.05);
    return canvas.finish(false);
}

Picture mainMenuScreen() {
    Canvas canvas(640, 480);
    cairo_t* cr = canvas.cr();
    // A night scene: the moon and stars at the upper right, no cloud, the castle on the left, and
    // a lake between rows 360 and 440.
    const Scene s{
        2001,
        {rgb(6, 8, 26), rgb(22, 32, 76), rgb(72, 84, 134), 330},
        {540, 84, 24, rgb(120, 140, 190), true, true},
        {rgb(178, 190, 224), rgb(30, 36, 70), 0.0},
        {rgb(58, 66, 108), rgb(34, 40, 72), rgb(206, 218, 244), rgb(70, 82, 130), 330, 140, 370, 100, 230},
        {rgb(74, 84, 124), rgb(16, 18, 34), rgb(255, 196, 96), 112, 330, 0.78},
        rgb(14, 18, 28), 446, {360, 440, rgb(10, 16, 40)}};
    landscape(canvas, s);
    vignette(cr, 640, 480, 0.6);

    setFont(cr, Face::Display, 80);
    goldText(cr, "Kestrune", 320, 100, Align::Centre, 2.8, 1.0);
    titleFlourish(cr, 320, 120, 140);

    // The plaque behind the four buttons: dark slate in a gold-trimmed stone rim.
    const layout::Box p = layout::kMainPlaque;
    Texture stone(p.w, p.h, [](int x, int y) { return stoneAt(x, y, 2003, 22, 11, rgb(112, 110, 118)); });
    // The rim's stone fills a rounded rectangle and gets a dark 2-pixel edge.
    roundedRect(cr, p.x, p.y, p.w, p.h, 12);
    stone.use(cr, p.x, p.y);
    cairo_fill_preserve(cr);
    stroke(cr, rgb(10, 8, 14), 2);
    // The inner slate is inset 9 pixels, leaving the stone rim visible around it.
    roundedRect(cr, p.x + 9, p.y + 9, p.w - 18, p.h - 18, 6);
    radialSource(cr, p.x + p.w / 2.0, p.y + p.h * 0.4, 10, p.x + p.w / 2.0, p.y + p.h / 2.0, p.h * 0.7,
                 {{0, rgb(40, 40, 62)}, {1, rgb(10, 10, 18)}});
    cairo_fill_preserve(cr);
    // The gold trim follows the inner panel's path kept by the preserving fill.
    goldTrim(cr, p.y, p.y + p.h, 1.5);
    cairo_new_path(cr);
    // Four gold studs, each 5 pixels in from a corner of the plaque.
    for (double x : {p.x + 5.0, p.x + p.w - 5.0})
        for (double y : {p.y + 5.0, p.y + p.h - 5.0}) {
            goldDisc(cr, x, y, 3.5, 3, 1.1);
        }

    setFont(cr, Face::SerifItalic, 13);
    text(cr, "Vorn Works", 320, 470, Align::Centre, rgb(190, 196, 220, 0.7));
    grain(canvas, 2002, 0.04);
    return canvas.finish(false);
}

namespace {

// Grey 3D edges of the office program.
void raised(cairo_t* cr, double x, double y, double w, double h, bool sunken = false) {
    // Light top and left edges with dark bottom and right ones read as raised; sunken swaps the
    // two colours; the half-pixel offsets put 1-pixel lines on whole pixels.
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x + 0.5, y + h - 0.5);
    cairo_line_to(cr, x + 0.5, y + 0.5);
    cairo_line_to(cr, x + w - 0.5, y + 0.5);
    setSource(cr, sunken ? rgb(128, 128, 128) : rgb(255, 255, 255));
    cairo_stroke(cr);
    cairo_move_to(cr, x + w - 0.5, y + 0.5);
    cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
    cairo_line_to(cr, x + 0.5, y + h - 0.5);
    setSource(cr, sunken ? rgb(255, 255, 255) : rgb(64, 64, 64));
    cairo_stroke(cr);
}

std::string thousands(long v) {
    char buf[32];
    // Adds one comma only, with zero padding after it: 1005 gives "1,005" and 52345 gives
    // "52,345"; the sheet's values, totals included, stay below a million.
    if (v >= 1000)
        std::snprintf(buf, sizeof buf, "%ld,%03ld", v / 1000, v % 1000);
    else
        std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

}  // namespace

Picture bossKeyScreen() {
    const int W = layout::kBossKeyW, H = layout::kBossKeyH;
    Canvas canvas(W, H);
    cairo_t* cr = canvas.cr();
    const Col grey = rgb(192, 192, 192), black = rgb(0, 0, 0);
    setSource(cr, grey);
    cairo_paint(cr);

    // Title bar.
    cairo_rectangle(cr, 0, 0, W, 20);
    linearSource(cr, 0, 0, W, 0, {{0, rgb(0, 0, 128)}, {1, rgb(16, 132, 208)}});
    cairo_fill(cr);
    setFont(cr, Face::SansBold, 11);
    text(cr, "Ledger - cost_summary_q3.sht", 24, 14, Align::Left, rgb(255, 255, 255));
    cairo_rectangle(cr, 4, 3, 14, 14);
    fill(cr, rgb(40, 150, 60));
    setFont(cr, Face::SansBold, 9);
    text(cr, "L", 11, 14, Align::Centre, rgb(255, 255, 255));
    for (int i = 0; i < 3; ++i) {
        // Three caption buttons, 16 pixels apart, at the right end of the title bar.
        const double bx = W - 52 + i * 16;
        cairo_rectangle(cr, bx, 3, 14, 13);
        fill(cr, grey);
        raised(cr, bx, 3, 14, 13);
        static const char* const glyphs[] = {"_", "\xE2\x96\xA1", "x"};
        text(cr, glyphs[i], bx + 7, 13, Align::Centre, black);
    }

    // Menu bar and toolbar.
    setFont(cr, Face::Sans, 11);
    static const char* const menus[] = {"File", "Edit", "View", "Insert", "Format", "Tools", "Data", "Window", "Help"};
    double mx = 8;
    for (const char* m : menus) {
        text(cr, m, mx, 34, Align::Left, black);
        mx += textWidth(cr, m) + 14;
    }
    raised(cr, 0, 40, W, 26);
    for (int i = 0; i < 18; ++i) {
        // 18 toolbar buttons 23 pixels apart, with an extra 8-pixel gap after every four.
        const double bx = 6 + i * 23 + (i / 4) * 8;
        const Col icon[] = {rgb(255, 255, 255), rgb(230, 200, 60), rgb(60, 90, 200), rgb(200, 40, 40),
                            rgb(40, 150, 60), rgb(120, 120, 120)};
        cairo_rectangle(cr, bx + 3, 46, 14, 14);
        fill(cr, icon[i % 6]);
        cairo_rectangle(cr, bx + 3.5, 46.5, 13, 13);
        stroke(cr, rgb(64, 64, 64), 1);
    }

    // Formula bar.
    cairo_rectangle(cr, 4, 70, 64, 18);
    fill(cr, rgb(255, 255, 255));
    raised(cr, 4, 70, 64, 18, true);
    cairo_rectangle(cr, 76, 70, W - 80, 18);
    fill(cr, rgb(255, 255, 255));
    raised(cr, 76, 70, W - 80, 18, true);
    text(cr, "H7", 10, 83, Align::Left, black);
    text(cr, "=SUM(B7:G7)", 82, 83, Align::Left, black);

    // The sheet.
    const int top = 92, rowH = 18, headW = 32, firstW = 130, colW = 64, cols = 7;
    const int gridRight = W - 16, gridBottom = 440;
    cairo_rectangle(cr, 0, top, gridRight, gridBottom - top);
    fill(cr, rgb(255, 255, 255));
    // colX(1) = 32 + 130 = 162 and colX(7) = 162 + 6 × 64 = 546; column 0 starts after the row
    // header.
    auto colX = [&](int c) { return c == 0 ? headW : headW + firstW + (c - 1) * colW; };
    auto colWidth = [&](int c) { return c == 0 ? firstW : colW; };
    // Headers.
    cairo_rectangle(cr, 0, top, gridRight, rowH);
    fill(cr, grey);
    cairo_rectangle(cr, 0, top, headW, gridBottom - top);
    cairo_fill(cr);
    // (440 - 92) / 18 is 19 rows, less the header row, leaving 18 numbered rows.
    const int rows = (gridBottom - top) / rowH - 1;
    setFont(cr, Face::Sans, 11);
    for (int c = 0; c <= cols + 1; ++c) {
        const double x = colX(c);
        if (x >= gridRight) break;
        // The last column that starts inside the grid is cut at its right edge.
        const double cw = std::min<double>(colWidth(c), gridRight - x);
        raised(cr, x, top, cw, rowH);
        text(cr, std::string(1, static_cast<char>('A' + c)), x + cw / 2, top + 13, Align::Centre, black);
    }
    for (int r = 0; r < rows; ++r) {
        const double y = top + rowH * (r + 1);
        raised(cr, 0, y, headW, rowH);
        text(cr, std::to_string(r + 1), headW / 2.0, y + 13, Align::Centre, black);
    }
    // Grid lines.
    setSource(cr, rgb(192, 192, 192));
    cairo_set_line_width(cr, 1);
    // All the lines are added to one path and stroked once after both loops.
    for (int r = 1; r <= rows + 1; ++r) {
        cairo_move_to(cr, headW, top + r * rowH + 0.5);
        cairo_line_to(cr, gridRight, top + r * rowH + 0.5);
    }
    for (int c = 1; colX(c) < gridRight; ++c) {
        cairo_move_to(cr, colX(c) + 0.5, top + rowH);
        cairo_line_to(cr, colX(c) + 0.5, gridBottom);
    }
    cairo_stroke(cr);

    // r counts rows below the header row, so row r carries the label r + 1; the baseline sits 13
    // pixels into the row and text keeps 4 pixels from the cell's edges.
    auto cell = [&](int c, int r, const std::string& s, bool right, bool bold) {
        setFont(cr, bold ? Face::SansBold : Face::Sans, 11);
        const double x = colX(c), y = top + rowH * (r + 1) + 13;
        if (right)
            text(cr, s, x + colWidth(c) - 4, y, Align::Right, black);
        else
            text(cr, s, x + 4, y, Align::Left, black);
    };
    cell(0, 0, "Quarterly cost summary", false, true);
    static const char* const months[] = {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    cell(0, 2, "Department", false, true);
    for (int m = 0; m < 6; ++m) cell(m + 1, 2, months[m], true, true);
    cell(7, 2, "Total", true, true);
    static const char* const depts[] = {"Administration", "Facilities", "Logistics",   "Procurement", "Payroll",
                                        "Training",       "Travel",     "Utilities",   "Maintenance", "Insurance"};
    long sums[7] = {};
    for (int d = 0; d < 10; ++d) {
        cell(0, 3 + d, depts[d], false, false);
        long total = 0;
        for (int m = 0; m < 6; ++m) {
            // Each month's figure is 1200..9999, from a hash of department and month, so the sheet
            // is the same on every run.
            const long v = 1200 + static_cast<long>(hash(d, m, 3003) % 8800);
            total += v;
            sums[m] += v;
            cell(m + 1, 3 + d, thousands(v), true, false);
        }
        sums[6] += total;
        cell(7, 3 + d, thousands(total), true, false);
    }
    cell(0, 14, "Total", false, true);
    for (int m = 0; m < 7; ++m) cell(m + 1, 14, thousands(sums[m]), true, true);
    cell(0, 16, "Plan", false, false);
    cell(0, 17, "Variance", false, false);
    for (int m = 0; m < 6; ++m) {
        // The plan is the next thousand above the month's sum: 52,345 gives 53,000 and a variance
        // of -1.2%; an exact thousand still gets 1000 more.
        const long plan = (sums[m] / 1000 + 1) * 1000;
        cell(m + 1, 16, thousands(plan), true, false);
        char pct[16];
        std::snprintf(pct, sizeof pct, "%.1f%%", 100.0 * (sums[m] - plan) / plan);
        cell(m + 1, 17, pct, true, false);
    }
    // The selected cell.
    cairo_rectangle(cr, colX(7) + 0.5, top + rowH * 7 + 0.5, colW - 1, rowH);
    stroke(cr, black, 2);

    // Scroll bars, sheet tabs and the status bar.
    cairo_rectangle(cr, gridRight, top, 16, gridBottom - top);
    fill(cr, rgb(224, 224, 224));
    raised(cr, gridRight, top, 16, 16);
    raised(cr, gridRight, gridBottom - 16, 16, 16);
    raised(cr, gridRight, top + 20, 16, 40);
    raised(cr, 0, gridBottom, W, 20);
    static const char* const tabs[] = {"Sheet1", "Sheet2", "Sheet3"};
    double tx = 40;
    setFont(cr, Face::Sans, 11);
    for (int i = 0; i < 3; ++i) {
        const double tw = textWidth(cr, tabs[i]) + 20;
        cairo_rectangle(cr, tx, gridBottom + 1, tw, 17);
        // Only the first tab is white, as the one in front.
        fill(cr, i == 0 ? rgb(255, 255, 255) : grey);
        raised(cr, tx, gridBottom + 1, tw, 17);
        text(cr, tabs[i], tx + tw / 2, gridBottom + 14, Align::Centre, black);
        tx += tw + 2;
    }
    // The sunken status bar along the bottom edge.
    raised(cr, 0, H - 20, W, 20, true);
    text(cr, "Ready", 6, H - 6, Align::Left, black);
    text(cr, "NUM", W - 40, H - 6, Align::Left, black);
    return canvas.finish(false);
}

std::vector<Recipe> uiRecipes() {
    // Each recipe pairs an entry name with a function that draws it later; the lambdas copy their
    // caption and seed so they remain valid after this function returns.
    std::vector<Recipe> r;
    r.push_back({"studio.bmp", studioCard});
    r.push_back({"title.bmp", titleScreen});
    r.push_back({"mainmenu.bmp", mainMenuScreen});
    r.push_back({"bosskey.bmp", bossKeyScreen});
    r.push_back({"credits.bmp", creditsScreen});
    r.push_back({"endpic.bmp", resultScreen});
    struct Main {
        const char* stem;
        const char* caption;
    };
    static const Main mains[] = {{"mm_new", "New Game"}, {"mm_load", "Load Game"}, {"mm_credits", "Credits"},
                                 {"mm_exit", "Exit"}};
    // Seeds count up from 300 one per caption, so each button has its own grain while its hover
    // picture shares the seed of its normal one.
    std::uint32_t seed = 300;
    for (const Main& m : mains) {
        const std::string caption = m.caption;
        const std::uint32_t s = seed++;
        r.push_back({std::string(m.stem) + ".bmp", [caption, s] {
                         return plankButton(layout::kMainButtonW, layout::kMainButtonH, caption, false, s, 22);
                     }});
        r.push_back({std::string(m.stem) + "_h.bmp", [caption, s] {
                         return plankButton(layout::kMainButtonW, layout::kMainButtonH, caption, true, s, 22);
                     }});
    }
    r.push_back({"menu_bg.bmp", menuPanel});
    static const Main menus[] = {{"menu_back", "Return"},   {"menu_save", "Save Game"}, {"menu_load", "Load Game"},
                                 {"menu_help", "Help"},     {"menu_exit", "Main Menu"}};
    for (const Main& m : menus) {
        const std::string caption = m.caption;
        const std::uint32_t s = seed++;
        r.push_back({std::string(m.stem) + ".bmp", [caption, s] {
                         return plankButton(layout::kMenuButtonW, layout::kMenuButtonH, caption, false, s, 20);
                     }});
    }
    r.push_back({"dlg_bg.bmp", dialogPanel});
    r.push_back({"dlg_close.bmp", [] {
                     return plankButton(layout::kDlgClose.w, layout::kDlgClose.h, "Close", false, 410, 17);
                 }});
    r.push_back({"dlg_up.bmp", [] { return knobButton(layout::kDlgUp.w, Arrow::Up); }});
    r.push_back({"dlg_down.bmp", [] { return knobButton(layout::kDlgDown.w, Arrow::Down); }});
    r.push_back({"save_bg.bmp", savePanel});
    r.push_back({"save_back.bmp", [] {
                     return plankButton(layout::kSaveBack.w, layout::kSaveBack.h, "Back", false, 420, 17);
                 }});
    for (int page = 0; page < 3; ++page)
        r.push_back({"tut_page" + std::to_string(page + 1) + ".bmp", [page] { return tutorialPage(page); }});
    r.push_back({"tut_prev.bmp", [] {
                     return plankButton(layout::kTutorialPrev.w, layout::kTutorialPrev.h, "Prev", false, 430, 14,
                                        Arrow::Left);
                 }});
    r.push_back({"tut_next.bmp", [] {
                     return plankButton(layout::kTutorialNext.w, layout::kTutorialNext.h, "Next", false, 431, 14,
                                        Arrow::Right);
                 }});
    r.push_back({"tut_close.bmp", [] { return closeButton(layout::kTutorialClose.w); }});
    // The pack panels and the player panel's pieces join the same list.
    for (Recipe& recipe : packPanelRecipes()) r.push_back(std::move(recipe));
    for (Recipe& recipe : playerPanelRecipes()) r.push_back(std::move(recipe));
    return r;
}

}  // namespace tools::art
