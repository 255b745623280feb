// The pictures of the skill package: a 32x32 icon per skill for the player panel's skill
// button, and the frames of each skill's effect, which the game draws with the colour key
// centred on the effect point (the middle of the target's frame, or of the user's for a heal):
// the plain blow's impact flash, Flame Strike's fire bursting up from the ground under the
// target and dying to embers and smoke, Mending Light's warm ring rising around the user.
//
// The effects are light and smoke, so they are computed pixel by pixel as fields of intensity;
// where a field is thin the pixels are kept or keyed by an ordered dither, which reads as
// translucence on a keyed picture. Frames that stand on the ground keep the roles' ground line,
// 16 pixels above the lower edge of a 96-pixel frame.
#include <algorithm>
#include <cmath>

#include "Brush.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace {

// A picture computed per pixel: colour and coverage 0..1; coverage is dithered into key or
// opaque, so that thin light shows as a stipple.
template <class Field>
Picture dithered(int width, int height, Field field) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height, 0);
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Col c = field(x + 0.5, y + 0.5);
            const double threshold = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
            if (c.a > threshold) argb[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    return pictureFromArgb(argb.data(), width, height, width, true);
}

// The colours of fire from its heat: dark red, orange, yellow, white.
Col fireColour(double heat) {
    heat = std::clamp(heat, 0.0, 1.0);
    if (heat < 0.3) return mix(rgb(120, 22, 8), rgb(208, 60, 14), heat / 0.3);
    if (heat < 0.6) return mix(rgb(208, 60, 14), rgb(250, 140, 30), (heat - 0.3) / 0.3);
    if (heat < 0.85) return mix(rgb(250, 140, 30), rgb(255, 214, 80), (heat - 0.6) / 0.25);
    return mix(rgb(255, 214, 80), rgb(255, 248, 210), (heat - 0.85) / 0.15);
}

constexpr double kGround = 80;  // the roles' ground line in a 96-pixel frame

// Gaps in a spreading ring, by angle: 0 or 1.
double noiseRing(double angle) { return valueNoise(angle * 2.5 + 10, 3.5, 3302) > 0.42 ? 1.0 : 0.0; }

// --- The blow -----------------------------------------------------------------------------------

Picture strikeFrame(int frame) {
    const double c = 24;
    // A star of uneven rays bursts out and a shock ring spreads; then the star is gone and sparks
    // fly on and fade.
    const double reach[3] = {11, 19, 0};
    const double ring[3] = {0, 15, 20};
    const double sparkOut[3] = {0, 14, 21};
    return dithered(48, 48, [&](double x, double y) {
        const double dx = x - c, dy = y - c;
        const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
        const double rays = 12;
        const double pos = (a + M_PI) / (2 * M_PI) * rays;
        const int ray = static_cast<int>(std::floor(pos));
        const double spoke = 1 - std::abs((pos - ray) - 0.5) * 2;  // 1 on a ray's middle, 0 between
        Col out{0, 0, 0, 0};
        if (reach[frame] > 0) {
            const double len = reach[frame] * (0.5 + 0.5 * hashUnit(ray, 1, 3301)) * (0.3 + 0.7 * std::pow(spoke, 1.5));
            const double inner = reach[frame] * 0.32;
            const double edge = std::max(len, inner);
            if (r < edge) {
                const double k = r / edge;
                out = k < 0.45 ? mix(rgb(255, 255, 250), rgb(255, 236, 140), k / 0.45) : mix(rgb(255, 236, 140), rgb(244, 130, 30), (k - 0.45) / 0.55);
                out.a = 1;
            } else if (r < edge + 1.2) {
                out = rgb(170, 60, 20);
                out.a = 1;
            }
        }
        if (ring[frame] > 0) {
            const double band = 1 - std::abs(r - ring[frame]) / (frame == 1 ? 1.6 : 1.2);
            // The ring breaks up as it spreads.
            const double broken = frame == 2 ? noiseRing(a) : 1;
            if (band > 0 && out.a < 1) {
                out = mix(rgb(255, 200, 90), rgb(255, 250, 220), band);
                out.a = band * (frame == 1 ? 1.0 : 0.7) * broken;
            }
        }
        if (sparkOut[frame] > 0)
            for (int k = 0; k < 9; ++k) {
                const double sa = (k + 0.3 * hashUnit(k, 2, 3303)) * 2 * M_PI / 9;
                const double sr = sparkOut[frame] * (0.8 + 0.3 * hashUnit(k, 3, 3303));
                const double along = dx * std::cos(sa) + dy * std::sin(sa) - sr;
                const double across = std::abs(-dx * std::sin(sa) + dy * std::cos(sa));
                if (along > -3.5 && along < 0.8 && across < 0.8) {
                    out = mix(rgb(255, 160, 40), rgb(255, 250, 210), (along + 3.5) / 4.3);
                    out.a = frame == 2 ? 0.8 : 1.0;
                }
            }
        return out;
    });
}

// --- Flame Strike -------------------------------------------------------------------------------

Picture flameFrame(int frame) {
    const double t = frame / 5.0;
    // Height and strength of the fire, and how much smoke has risen, frame by frame.
    const double height[6] = {34, 62, 72, 66, 40, 22};
    const double heat[6] = {1.1, 1.0, 1.0, 0.8, 0.45, 0.2};
    const double smoke[6] = {0, 0, 0.1, 0.35, 0.7, 0.6};
    const double width[6] = {17, 15, 16, 15, 13, 10};
    return dithered(64, 96, [&](double x, double y) {
        const double v = (kGround - y) / height[frame];  // 0 at the ground, 1 at the tips
        const double u = (x - 32) / width[frame];
        Col out{0, 0, 0, 0};
        // Smoke: grey puffs drifting up behind the fire.
        if (smoke[frame] > 0) {
            const double rise = 10 + 30 * t;
            const double sy = (kGround - 36 - rise * 0.6 - y) / 26.0;
            const double puff = fbm(x / 9.0, (y + 60 * t) / 9.0, 3, 3401) - 0.45 + 0.35 * (1 - std::abs(sy)) -
                                std::abs(x - 32) / 40.0;
            if (puff > 0 && sy > -1.3 && sy < 1.3) {
                const double g = 0.3 + 0.35 * fbm(x / 4.0, y / 4.0, 2, 3402);
                out = Col{g * 0.9, g * 0.86, g * 0.84, std::clamp(puff * 2.2, 0.0, 0.75) * smoke[frame]};
            }
        }
        // The flame: a body narrowing upward, torn into tongues by rising noise.
        if (v > -0.08 && v < 1.25) {
            const double profile = std::pow(std::max(0.0, 1 - std::max(v, 0.0)), 0.55);
            const double turbulence = fbm(x / 7.0, (y + 90 * t) / 9.0, 4, 3403) - 0.5;
            const double tongues = fbm(x / 3.5, (y + 120 * t) / 5.0, 2, 3404) - 0.5;
            // Two lesser tongues lick up beside the main one.
            const double side = 0.75 - std::abs(std::abs(x - 32) - 9) / 5.5 - 1.2 * std::clamp(v / 0.6, 0.0, 1.0);
            const double f = std::max(profile - std::abs(u) * (0.9 + 0.25 * v), side) + 0.9 * turbulence + 0.35 * tongues * v;
            if (f > 0) {
                const double h = std::clamp(f * 1.25 * heat[frame] - 0.2 * v + 0.1, 0.0, 1.0);
                Col c = fireColour(h);
                c.a = std::clamp(f * 4.0, 0.0, 1.0) * std::min(1.0, heat[frame] * 1.4);
                if (c.a > out.a * 0.6) out = c;
            }
        }
        // A flash of heat on the ground at the start, a ring of scorched glow.
        if (frame <= 1) {
            const double dx = (x - 32) / 22.0, dy = (y - kGround) / 8.0;
            const double d = std::hypot(dx, dy);
            if (d < 1 && out.a < 0.5) {
                Col c = fireColour(0.9 - 0.5 * d);
                c.a = (1 - d) * (frame == 0 ? 1.0 : 0.6);
                out = c;
            }
        }
        // Embers: sparks rising and drifting, more of them as the fire breaks up.
        const int embers = 6 + frame * 5;
        for (int k = 0; k < embers; ++k) {
            const double age = std::fmod(hashUnit(k, 1, 3405) + t * (0.8 + hashUnit(k, 2, 3405)), 1.0);
            const double ex = 32 + (hashUnit(k, 3, 3405) - 0.5) * 34 + std::sin(age * 6 + k) * 4;
            const double ey = kGround - 8 - age * (30 + 50 * t);
            if (std::abs(x - ex) < 1.0 && std::abs(y - ey) < 1.0 && frame >= 1) {
                Col c = fireColour(0.95 - age * 0.5);
                c.a = 1;
                out = c;
            }
        }
        return out;
    });
}

// --- Mending Light ------------------------------------------------------------------------------

Picture mendFrame(int frame) {
    // The ring lies flat in the map's view (twice as wide as deep) and rises from the feet.
    const double rise[4] = {0, 20, 40, 58};
    const double strength[4] = {0.85, 1.0, 0.9, 0.55};
    return dithered(64, 96, [&](double x, double y) {
        const double cy = kGround - rise[frame];
        const double rx = 22 - frame * 1.5, ry = rx / 2;
        const double d = std::hypot((x - 32) / rx, (y - cy) / ry);
        Col out{0, 0, 0, 0};
        // A faint column of light inside the ring, from the ground up to it.
        if (std::abs(x - 32) < rx * 0.8 && y < kGround + 4 && y > cy - 6) {
            const double shafts = fbm(x / 3.0, y / 30.0 + frame * 0.7, 2, 3502);
            const double k = (1 - std::abs(x - 32) / (rx * 0.8)) * smoothstep(0.45, 0.7, shafts) * 0.8 * strength[frame];
            out = Col{1.0, 0.93, 0.7, k};
        }
        const double band = 1 - std::abs(d - 1) / 0.22;
        if (band > 0) {
            const double shimmer = 0.75 + 0.25 * std::sin(std::atan2(y - cy, x - 32) * 6 + frame * 1.7);
            const Col c = mix(rgb(255, 176, 60), rgb(255, 250, 220), band);
            out = Col{c.r, c.g, c.b, std::clamp(band * 1.6, 0.0, 1.0) * strength[frame] * shimmer};
        }
        // Motes of light: four-pointed glints rising with the ring.
        for (int k = 0; k < 9; ++k) {
            const double a = hashUnit(k, 1, 3501) * 2 * M_PI;
            const double gx = 32 + std::cos(a) * rx * (0.6 + 0.5 * hashUnit(k, 2, 3501));
            const double gy = cy - 4 - hashUnit(k, 3, 3501) * 18 + std::sin(a) * ry;
            const double ax = std::abs(x - gx), ay = std::abs(y - gy);
            const bool glint = (ax < 0.6 && ay < 2.6) || (ay < 0.6 && ax < 2.6) || (ax < 1.2 && ay < 1.2);
            if (glint && hashUnit(k, frame + 7, 3501) < 0.75) out = Col{1.0, 0.98, 0.86, strength[frame]};
        }
        return out;
    });
}

// --- Icons ----------------------------------------------------------------------------------------

constexpr int kIcon = 32, kIconScale = 4, kIconBig = kIcon * kIconScale;

// A bronze-framed tile with a backdrop glowing behind the symbol; the caller draws the symbol
// on the enlarged canvas and the tile is reduced.
template <class Symbol>
Picture icon(const Col& inner, const Col& outer, std::uint32_t seed, Symbol symbol) {
    Canvas big(kIconBig, kIconBig);
    cairo_t* cr = big.cr();
    const double m = kIconBig / 2.0;
    Texture back(kIconBig, kIconBig, [&](int x, int y) {
        const double d = std::hypot(x - m, y - m) / m;
        const double n = fbm(x / 14.0, y / 14.0, 3, seed) - 0.5;
        return scale(mix(inner, outer, std::clamp(d, 0.0, 1.0)), 1 + 0.25 * n);
    });
    back.use(cr, 0, 0);
    cairo_paint(cr);
    symbol(cr);
    // The frame: dark bevel, bronze band, light inner edge.
    cairo_rectangle(cr, 6, 6, kIconBig - 12, kIconBig - 12);
    goldTrim(cr, 0, kIconBig, 9);
    cairo_new_path(cr);
    cairo_rectangle(cr, 1.5, 1.5, kIconBig - 3, kIconBig - 3);
    stroke(cr, rgb(30, 18, 8), 3);
    cairo_rectangle(cr, 11.5, 11.5, kIconBig - 23, kIconBig - 23);
    stroke(cr, rgb(255, 240, 200, 0.35), 1.5);
    cairo_surface_flush(big.surface());
    Canvas small(kIcon, kIcon);
    cairo_scale(small.cr(), 1.0 / kIconScale, 1.0 / kIconScale);
    cairo_set_source_surface(small.cr(), big.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(small.cr()), CAIRO_FILTER_GOOD);
    cairo_paint(small.cr());
    return small.finish(false);
}

Picture strikeIcon() {
    return icon(rgb(120, 70, 40), rgb(40, 22, 16), 3601, [](cairo_t* cr) {
        // A blade cutting down from the upper right, and the flash where it lands.
        softSpot(cr, 50, 78, 44, rgb(255, 220, 130), 0.9);
        cairo_save(cr);
        cairo_translate(cr, 64, 64);
        cairo_rotate(cr, -M_PI / 4);
        // Blade.
        cairo_new_path(cr);
        cairo_move_to(cr, -6, -8);
        cairo_line_to(cr, -6, -58);
        cairo_line_to(cr, 0, -70);
        cairo_line_to(cr, 6, -58);
        cairo_line_to(cr, 6, -8);
        cairo_close_path(cr);
        linearSource(cr, -6, 0, 6, 0, {{0, rgb(250, 252, 255)}, {0.5, rgb(170, 180, 196)}, {1, rgb(90, 96, 110)}});
        cairo_fill_preserve(cr);
        stroke(cr, rgb(30, 30, 40), 2.5);
        // Guard, grip and pommel.
        cairo_rectangle(cr, -18, -9, 36, 8);
        goldSource(cr, -9, -1);
        cairo_fill_preserve(cr);
        setSource(cr, rgb(50, 30, 10));
        cairo_stroke(cr);
        cairo_rectangle(cr, -4, -1, 8, 20);
        fillPreserve(cr, rgb(96, 56, 28));
        setSource(cr, rgb(40, 20, 8));
        cairo_stroke(cr);
        cairo_arc(cr, 0, 23, 6, 0, 2 * M_PI);
        goldSource(cr, 17, 29);
        cairo_fill(cr);
        cairo_restore(cr);
        // The impact star at the blade's point.
        cairo_new_path(cr);
        for (int k = 0; k < 16; ++k) {
            const double a = k * M_PI / 8, r = k % 2 ? 9 : 22 + 6 * (k % 4 == 0);
            const double px = 30 + std::cos(a) * r, py = 98 + std::sin(a) * r;
            if (k == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
        fillPreserve(cr, rgb(255, 250, 220));
        stroke(cr, rgb(230, 150, 40), 2.5);
    });
}

// A tongue of flame as a path with a hot core.
void flamePath(cairo_t* cr, double x, double base, double w, double h, double lean) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - w, base);
    cairo_curve_to(cr, x - w * 1.2, base - h * 0.45, x - w * 0.2 + lean * 0.3, base - h * 0.6, x + lean, base - h);
    cairo_curve_to(cr, x + w * 0.5 + lean * 0.3, base - h * 0.6, x + w * 1.3, base - h * 0.4, x + w, base);
    cairo_curve_to(cr, x + w * 0.5, base + w * 0.4, x - w * 0.5, base + w * 0.4, x - w, base);
    cairo_close_path(cr);
}

Picture flameIcon() {
    return icon(rgb(150, 40, 16), rgb(36, 8, 6), 3602, [](cairo_t* cr) {
        softSpot(cr, 64, 84, 50, rgb(255, 140, 40), 0.8);
        const struct {
            double x, w, h, lean;
            Col outer, inner;
        } tongues[] = {
            {44, 16, 58, -10, rgb(200, 50, 14), rgb(255, 150, 40)},
            {84, 15, 52, 12, rgb(200, 50, 14), rgb(255, 150, 40)},
            {64, 24, 86, 4, rgb(230, 80, 20), rgb(255, 200, 70)},
            {64, 13, 52, -3, rgb(255, 200, 70), rgb(255, 250, 210)},
        };
        for (const auto& t : tongues) {
            flamePath(cr, t.x, 104, t.w, t.h, t.lean);
            linearSource(cr, 0, 104 - t.h, 0, 104, {{0, t.outer}, {1, t.inner}});
            cairo_fill_preserve(cr);
            stroke(cr, rgb(90, 14, 4, 0.8), 2);
        }
        for (int k = 0; k < 7; ++k) {
            disc(cr, 30 + hashUnit(k, 1, 3603) * 68, 22 + hashUnit(k, 2, 3603) * 30, 2.2, rgb(255, 200, 80));
        }
    });
}

Picture mendIcon() {
    return icon(rgb(70, 120, 110), rgb(14, 34, 36), 3604, [](cairo_t* cr) {
        softSpot(cr, 64, 62, 52, rgb(255, 236, 170), 0.9);
        // A ring of light seen in the map's view, and a leaf-shaped cross of light above it.
        ellipse(cr, 64, 86, 1, 0.45, 36);
        strokePreserve(cr, rgb(255, 190, 70), 7);
        stroke(cr, rgb(255, 250, 220), 2.5);
        for (int k = 0; k < 4; ++k) {
            cairo_save(cr);
            cairo_translate(cr, 64, 54);
            cairo_rotate(cr, k * M_PI / 2);
            cairo_new_path(cr);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 10, -8, 8, -24, 0, -30);
            cairo_curve_to(cr, -8, -24, -10, -8, 0, 0);
            cairo_close_path(cr);
            radialSource(cr, 0, 0, 2, 0, -10, 30, {{0, rgb(255, 255, 240)}, {1, rgb(250, 200, 90)}});
            cairo_fill_preserve(cr);
            stroke(cr, rgb(170, 110, 30), 2);
            cairo_restore(cr);
        }
        for (int k = 0; k < 6; ++k) {
            const double x = 26 + hashUnit(k, 1, 3605) * 76, y = 24 + hashUnit(k, 2, 3605) * 60;
            cairo_move_to(cr, x - 5, y);
            cairo_line_to(cr, x + 5, y);
            cairo_move_to(cr, x, y - 5);
            cairo_line_to(cr, x, y + 5);
        }
        stroke(cr, rgb(255, 255, 230), 2);
    });
}

}  // namespace

std::vector<Recipe> skillRecipes() {
    std::vector<Recipe> out = {{"strike.bmp", strikeIcon}, {"flame.bmp", flameIcon}, {"mend.bmp", mendIcon}};
    for (int f = 0; f < 3; ++f) out.push_back({"strike" + std::to_string(f + 1) + ".bmp", [f] { return strikeFrame(f); }});
    for (int f = 0; f < 6; ++f) out.push_back({"flame" + std::to_string(f + 1) + ".bmp", [f] { return flameFrame(f); }});
    for (int f = 0; f < 4; ++f) out.push_back({"mend" + std::to_string(f + 1) + ".bmp", [f] { return mendFrame(f); }});
    return out;
}

}  // namespace tools::art
