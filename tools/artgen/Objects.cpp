// The objects of the tiles package's obj.bmp: the village's cottages, the elder's house, the
// shop and the market stalls, trees of three kinds, rocks, bushes, fences along both grid axes,
// the well, a wooden bridge, the bandit camp's tents and campfire, and the watchtower ruin,
// each painted around its origin cell in the map's view with the light from the upper left.
// The pictures are packed into obj.bmp, and the atlas (tools/mapwriter/Atlas.h) records each
// one's rectangle, the cell its picture stands on, the cells it blocks and its ground pieces:
// the 64x32 blocks of its base band, where a figure standing in front overlaps it, which go to
// the ground layer under the roles.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Atlas.h"
#include "Brush.h"
#include "Iso.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace {

using iso::Face;
using iso::IsoCanvas;
using iso::Pt;
using iso::kScale;

constexpr int kSheetWidth = 2048;
constexpr int kSheetMaxHeight = 1600;
constexpr int kMaxPieces = 30;

// --- Shared shapes ----------------------------------------------------------------------

// An ellipse of ground radius r around ground point (gx, gy) at height z, as a path.
void groundEllipse(cairo_t* cr, const IsoCanvas& c, double gx, double gy, double z, double r) {
    const Pt p = c.at(gx, gy, z);
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_scale(cr, r * 45.25 * kScale, r * 22.63 * kScale);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// An upright cylinder: its side painted per canvas pixel from the angle around it (the lit side
// toward the upper left) and the height, its top left to the caller.
void cylinderSide(cairo_t* cr, const IsoCanvas& c, double gx, double gy, double r, double z0, double z1,
                  const std::function<Col(double around, double z)>& shade) {
    const Pt base = c.at(gx, gy, z0);
    const double rx = r * 45.25 * kScale, ry = r * 22.63 * kScale, hz = (z1 - z0) * kScale;
    const int x0 = static_cast<int>(std::floor(base.x - rx)) - 1, x1 = static_cast<int>(std::ceil(base.x + rx)) + 1;
    const int y0 = static_cast<int>(std::floor(base.y - hz - ry)) - 1, y1 = static_cast<int>(std::ceil(base.y + ry)) + 1;
    Texture tex(x1 - x0, y1 - y0, [&](int x, int y) -> Col {
        const double px = x0 + x + 0.5, py = y0 + y + 0.5;
        const double nx = (px - base.x) / rx;
        if (std::abs(nx) >= 1) return Col{0, 0, 0, 0};
        const double ny = std::sqrt(1 - nx * nx);  // the front half
        const double yBottom = base.y + ny * ry;
        const double z = (yBottom - py) / kScale;  // height above z0 on the front surface
        if (z < 0 || z > z1 - z0) return Col{0, 0, 0, 0};
        const double around = std::atan2(ny, nx);  // 0 right .. pi left, pi/2 front
        Col col = shade(around, z0 + z);
        // Lit toward the left, dark toward the right and at the edges.
        const double light = 0.55 + 0.55 * std::clamp(0.5 - 0.5 * nx, 0.0, 1.0) - 0.2 * std::pow(std::abs(nx), 6);
        col = scale(col, light);
        col.a = 1;
        return col;
    });
    cairo_set_source_surface(cr, tex.surface(), x0, y0);
    cairo_paint(cr);
}

// A trunk: a tapered column from the ground to `top`, bark lit on the left.
void trunk(cairo_t* cr, const IsoCanvas& c, double gx, double gy, double r0, double r1, double top, const Col& bark,
           std::uint32_t seed, bool birch = false) {
    const Pt b = c.at(gx, gy, 0), t = c.at(gx, gy, top);
    const double w0 = r0 * kScale, w1 = r1 * kScale;
    const int x0 = static_cast<int>(b.x - w0 * 1.8) - 2, x1 = static_cast<int>(b.x + w0 * 1.8) + 2;
    const int y0 = static_cast<int>(t.y) - 2, y1 = static_cast<int>(b.y) + 6;
    Texture tex(x1 - x0, y1 - y0, [&](int x, int y) -> Col {
        const double px = x0 + x + 0.5, py = y0 + y + 0.5;
        const double k = std::clamp((b.y - py) / (b.y - t.y), 0.0, 1.0);
        // Roots flare at the foot.
        const double flare = 1 + 0.8 * std::pow(std::max(0.0, 1 - k * 6), 2);
        const double w = (w0 + (w1 - w0) * k) * flare;
        const double wob = 1.2 * std::sin(py * 0.21 + seed) * kScale * 0.5;
        const double dx = px - (b.x + wob * k);
        if (std::abs(dx) > w || py > b.y + 3 * kScale * (1 - std::abs(dx) / w)) return Col{0, 0, 0, 0};
        const double n = dx / w;
        Col col = bark;
        if (birch) {
            const double mark = fbm(px / 3, py / 1.3, 2, seed + 3);
            col = mark > 0.68 ? rgb(46, 40, 36) : mix(rgb(216, 212, 198), rgb(170, 166, 152), fbm(px / 8, py / 8, 2, seed));
        } else {
            const double ridges = std::sin((px - b.x) * 0.9 + fbm(px / 4, py / 20, 2, seed) * 6);
            col = scale(bark, 0.8 + 0.2 * ridges + 0.1 * fbm(px / 3, py / 3, 2, seed + 1));
        }
        col = scale(col, 1.2 - 0.75 * (n + 1) / 2);
        if (std::abs(n) > 0.82) col = scale(col, 0.45);
        return col;
    });
    cairo_set_source_surface(cr, tex.surface(), x0, y0);
    cairo_paint(cr);
}

// Foliage: a crown of leafy clusters around (cx, cy), painted per pixel. Each cluster is a
// ball of leaves lit from the upper left and front; its rim breaks up into single leaves, the
// clusters in front cover those behind, and the lower, inner parts lie in shade. A dark line
// follows the crown's outside.
struct Cluster {
    double x, y, r;
};

std::vector<Cluster> clusters(double cx, double cy, double rx, double ry, int n, std::uint32_t seed) {
    std::vector<Cluster> out;
    for (int i = 0; i < n; ++i) {
        const double ang = hashUnit(i, 1, seed) * 2 * M_PI, rad = std::sqrt(hashUnit(i, 2, seed)) * 0.7;
        const double r = (0.27 + 0.15 * hashUnit(i, 3, seed)) * std::min(rx, ry);
        out.push_back({cx + std::cos(ang) * rad * rx, cy + std::sin(ang) * rad * ry, r});
    }
    // A top cluster, so that crowns are rounded above.
    out.push_back({cx - rx * 0.1, cy - ry * 0.55, std::min(rx, ry) * 0.42});
    return out;
}

void foliage(cairo_t* cr, const std::vector<Cluster>& parts, double cy, double ry, const Col& light, const Col& mid,
             const Col& dark, std::uint32_t seed) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Cluster& c : parts) {
        x0 = std::min(x0, c.x - c.r * 1.2), y0 = std::min(y0, c.y - c.r * 1.2);
        x1 = std::max(x1, c.x + c.r * 1.2), y1 = std::max(y1, c.y + c.r * 1.2);
    }
    const int ox = static_cast<int>(std::floor(x0)) - 3, oy = static_cast<int>(std::floor(y0)) - 3;
    const int w = static_cast<int>(std::ceil(x1)) - ox + 6, h = static_cast<int>(std::ceil(y1)) - oy + 6;
    // Front to back: the cluster lowest on the screen is in front.
    std::vector<Cluster> order = parts;
    std::sort(order.begin(), order.end(), [](const Cluster& a, const Cluster& b) { return a.y > b.y; });
    auto cover = [&](double px, double py, double& nx, double& ny, double& nz, int& which) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            const Cluster& c = order[i];
            const double dx = (px - c.x) / c.r, dy = (py - c.y) / c.r;
            const double d2 = dx * dx + dy * dy;
            // A leafy rim: the edge wanders with fine noise.
            const double rim = 1.0 + 0.16 * (fbm(px / 3.2, py / 3.2, 2, seed + 11 + static_cast<std::uint32_t>(i)) - 0.5) * 2;
            if (d2 < rim * rim) {
                nx = dx / rim, ny = dy / rim;
                nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
                which = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    Texture tex(w, h, [&](int x, int y) -> Col {
        const double px = ox + x + 0.5, py = oy + y + 0.5;
        double nx, ny, nz;
        int which;
        if (!cover(px, py, nx, ny, nz, which)) {
            // The outline: a pixel next to the crown.
            for (int k = 0; k < 8; ++k) {
                const double ax = px + 2.4 * std::cos(k * M_PI / 4), ay = py + 2.4 * std::sin(k * M_PI / 4);
                double a, b, c;
                int wch;
                if (cover(ax, ay, a, b, c, wch)) return rgb(18, 28, 12);
            }
            return Col{0, 0, 0, 0};
        }
        // Leaf clumps: small balls of leaves (cells of scattered points, about 7 canvas pixels
        // apart), each lit on its own, tilting the cluster's roundness.
        const double cell = 7.0;
        const int ix = static_cast<int>(std::floor(px / cell)), iy = static_cast<int>(std::floor(py / cell));
        double best = 1e9, bx = 0, by = 0;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const double qx = (ix + i + hashUnit(ix + i, iy + j, seed + 21)) * cell;
                const double qy = (iy + j + hashUnit(ix + i, iy + j, seed + 22)) * cell;
                const double d = std::hypot(px - qx, py - qy);
                if (d < best) best = d, bx = qx, by = qy;
            }
        const double cxn = (px - bx) / cell, cyn = (py - by) / cell;
        const double leaf = fbm(px / 1.9, py / 1.9, 2, seed + 3);
        const double tx = nx * 0.7 + cxn * 0.6 + 0.25 * (leaf - 0.5), ty = ny * 0.7 + cyn * 0.6;
        const double tz = std::sqrt(std::max(0.05, 1 - std::min(1.0, tx * tx + ty * ty)));
        const double l = std::clamp(-0.55 * tx - 0.62 * ty + 0.55 * tz, -1.0, 1.0);
        // Depth in the crown: clusters further back and the crown's lower part are darker; the
        // gaps between clumps are darkest.
        const double back = static_cast<double>(which) / std::max<std::size_t>(1, order.size() - 1);
        const double low = std::clamp((py - cy) / ry, -1.0, 1.0);
        const double gap = smoothstep(0.55, 0.85, best / cell);
        double t = 0.42 + 0.6 * l - 0.1 * back - 0.22 * std::max(0.0, low) - 0.35 * gap + 0.12 * (leaf - 0.5);
        t = std::clamp(t, 0.0, 1.0);
        Col col = t < 0.5 ? mix(dark, mid, t * 2) : mix(mid, light, t * 2 - 1);
        if (l > 0.5 && leaf > 0.7) col = mix(col, rgb(200, 210, 120), 0.35);
        col.a = 1;
        return col;
    });
    cairo_set_source_surface(cr, tex.surface(), ox, oy);
    cairo_paint(cr);
}

// Branches from the trunk's top into the crown.
void branches(cairo_t* cr, double x, double y, double spread, double rise, const Col& bark, std::uint32_t seed) {
    for (int i = 0; i < 4; ++i) {
        const double side = (i % 2 ? 1 : -1) * (0.4 + 0.6 * hashUnit(i, 1, seed));
        const double ex = x + side * spread, ey = y - rise * (0.5 + 0.5 * hashUnit(i, 2, seed));
        cairo_new_path(cr);
        cairo_move_to(cr, x, y + 6);
        cairo_curve_to(cr, x + side * spread * 0.3, y - rise * 0.2, ex - side * 4, ey + 8, ex, ey);
        strokePreserve(cr, scale(bark, 0.45), 6.5 - i);
        stroke(cr, bark, 3.8 - i * 0.6);
    }
}

// Undergrowth at a foot: ferns and grass fanning out, so that the base band of a trunk is
// solid painting.
void undergrowth(cairo_t* cr, const IsoCanvas& c, double gx, double gy, double spread, std::uint32_t seed,
                 const Col& light, const Col& dark) {
    const Pt p = c.at(gx, gy, 0);
    for (int i = 0; i < 46; ++i) {
        const double ang = -M_PI * (0.08 + 0.84 * hashUnit(i, 1, seed));
        const double len = (7 + 9 * hashUnit(i, 2, seed)) * kScale;
        const double ox = (hashUnit(i, 3, seed) - 0.5) * spread * kScale, oy = (hashUnit(i, 4, seed) - 0.3) * 6 * kScale;
        const double x0 = p.x + ox, y0 = p.y + oy;
        const double x1 = x0 + std::cos(ang) * len, y1 = y0 + std::sin(ang) * len * 0.8;
        const double t = hashUnit(i, 5, seed);
        setSource(cr, mix(dark, light, 0.3 + 0.7 * t * (x1 < x0 ? 1.0 : 0.6)));
        cairo_set_line_width(cr, (1.4 + 1.6 * (1 - t)) * kScale);
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_curve_to(cr, x0, y0 - len * 0.4, (x0 + x1) / 2, y1, x1, y1 + len * 0.15);
        cairo_stroke(cr);
    }
}

// A dithered shadow on the ground (every other pixel of the 1x picture): reads as half shade
// over whatever ground lies under it.
void groundShadow(cairo_t* cr, const IsoCanvas& c, double gx, double gy, double r, double stretch) {
    const Pt p = c.at(gx, gy, 0);
    const double rx = r * 45.25 * kScale * stretch, ry = r * 22.63 * kScale;
    const int x0 = static_cast<int>(p.x - rx) - 2, x1 = static_cast<int>(p.x + rx) + 2;
    const int y0 = static_cast<int>(p.y - ry) - 2, y1 = static_cast<int>(p.y + ry) + 2;
    Texture tex(x1 - x0, y1 - y0, [&](int x, int y) -> Col {
        const int px = x0 + x, py = y0 + y;
        const double dx = (px + 0.5 - p.x) / rx, dy = (py + 0.5 - p.y) / ry;
        if (dx * dx + dy * dy > 1) return Col{0, 0, 0, 0};
        if (((px / kScale) + (py / kScale)) % 2) return Col{0, 0, 0, 0};
        return rgb(24, 30, 16);
    });
    cairo_set_source_surface(cr, tex.surface(), x0, y0);
    cairo_paint(cr);
}

// --- Buildings --------------------------------------------------------------------------

struct House {
    int cellsX = 2, cellsY = 2;
    double wallHeight = 38, plinth = 10, roofRise = 30;
    bool ridgeAlongX = true;
    bool thatched = true;
    bool timbered = true;  // plaster and beams above the stone plinth; else planks
    Col stone = rgb(150, 140, 124), plasterCol = rgb(222, 206, 170), wood = rgb(92, 62, 36), roof = rgb(120, 64, 44);
    bool chimney = true;
    std::uint32_t seed = 1;
};

// Timber framing on a face: posts at the ends and between, a rail under the eaves and over
// the plinth, and braces.
void timberFrame(cairo_t* cr, const Face& f, double plinth, const Col& wood, std::uint32_t seed) {
    iso::inFace(cr, f, [&] {
        setSource(cr, wood);
        const double beam = 5;
        cairo_rectangle(cr, 0, plinth, f.w, beam);
        cairo_rectangle(cr, 0, f.h - beam, f.w, beam);
        const int bays = std::max(1, static_cast<int>(f.w / 46));
        for (int i = 0; i <= bays; ++i) {
            const double u = i * (f.w - beam) / bays;
            cairo_rectangle(cr, u, plinth, beam, f.h - plinth);
        }
        cairo_fill(cr);
        cairo_set_line_width(cr, beam * 0.9);
        for (int i = 0; i < bays; ++i) {
            const double u0 = i * (f.w - beam) / bays + beam, u1 = (i + 1) * (f.w - beam) / bays;
            if (hash(i, 0, seed) % 3 == 0) continue;
            cairo_new_path(cr);
            if (i % 2) {
                cairo_move_to(cr, u0, plinth + beam);
                cairo_line_to(cr, u1, f.h - beam);
            } else {
                cairo_move_to(cr, u1, plinth + beam);
                cairo_line_to(cr, u0, f.h - beam);
            }
            cairo_stroke(cr);
        }
    });
}

// A door at face position u (its left edge), w wide, h high: planks in a dark frame.
void door(cairo_t* cr, const Face& f, double u, double w, double h, const Col& wood, double light) {
    iso::inFace(cr, f, [&] {
        setSource(cr, scale(rgb(44, 30, 20), light));
        cairo_rectangle(cr, u - 3, 0, w + 6, h + 3);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            setSource(cr, scale(wood, light * (0.9 + 0.1 * i)));
            cairo_rectangle(cr, u + i * w / 3 + 0.8, 0, w / 3 - 1.6, h);
            cairo_fill(cr);
        }
        setSource(cr, scale(rgb(34, 24, 16), light));
        cairo_rectangle(cr, u, h * 0.3, w, 2.2);
        cairo_rectangle(cr, u, h * 0.75, w, 2.2);
        cairo_fill(cr);
        setSource(cr, rgb(196, 170, 90));
        cairo_new_path(cr);
        cairo_arc(cr, u + w * 0.8, h * 0.5, 1.6, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

// A small window with a frame, a cross bar, dark panes with a glint and shutters.
void window(cairo_t* cr, const Face& f, double u, double v, double w, double h, const Col& wood, double light,
            const Col& shutter) {
    iso::inFace(cr, f, [&] {
        setSource(cr, scale(shutter, light));
        cairo_rectangle(cr, u - w * 0.55, v, w * 0.5, h);
        cairo_rectangle(cr, u + w * 1.05, v, w * 0.5, h);
        cairo_fill(cr);
        setSource(cr, scale(wood, light * 0.8));
        cairo_rectangle(cr, u - 2, v - 2, w + 4, h + 4);
        cairo_fill(cr);
        linearSource(cr, u, v + h, u + w, v,
                     {{0, scale(rgb(36, 44, 58), light)},
                      {0.7, scale(rgb(70, 88, 104), light)},
                      {1, scale(rgb(150, 170, 180), light)}});
        cairo_rectangle(cr, u, v, w, h);
        cairo_fill(cr);
        setSource(cr, scale(wood, light * 0.8));
        cairo_rectangle(cr, u + w / 2 - 1, v, 2, h);
        cairo_rectangle(cr, u, v + h / 2 - 1, w, 2);
        cairo_fill(cr);
    });
}

void house(IsoCanvas& c, const House& s) {
    cairo_t* cr = c.cr();
    const double in = 0.14, o = 0.16;
    const double x0 = in, y0 = in, x1 = s.cellsX - in, y1 = s.cellsY - in;
    const double hw = s.wallHeight, rh = s.roofRise;
    const double lit = 1.0, shade = 0.68;

    groundShadow(c.cr(), c, x1 + 0.35, (y0 + y1) / 2 + 0.2, (x1 - x0) * 0.45, 1.0);

    auto wallSet = [&](const Face& f, double brightness, bool front) {
        // Stone plinth, then plaster with beams or planks above it.
        iso::paintFace(cr, f, [&](double u, double v) {
            if (v < s.plinth * kScale) return iso::stoneCourses(u, v, s.seed, s.stone);
            return s.timbered ? iso::plaster(u, v, s.seed + 1, s.plasterCol) : iso::planks(u, v, s.seed + 2, s.wood, true);
        }, brightness);
        if (s.timbered) timberFrame(cr, f, s.plinth * kScale, scale(s.wood, brightness), s.seed + (front ? 3 : 4));
        // Soft shade under the eaves.
        iso::inFace(cr, f, [&] {
            linearSource(cr, 0, f.h, 0, f.h - 14 * kScale, {{0, Col{0, 0, 0, 0.35}}, {1, Col{0, 0, 0, 0}}});
            cairo_rectangle(cr, 0, 0, f.w, f.h);
            cairo_fill(cr);
        });
        iso::facePath(cr, f);
        iso::outline(cr);
    };

    const Face right = iso::wall(c, x1, y1, x1, y0, 0, hw);
    const Face front = iso::wall(c, x0, y1, x1, y1, 0, hw);

    auto roofTexture = [&](double u, double v) {
        return s.thatched ? iso::thatch(u, v, s.seed + 5) : iso::shingles(u, v, s.seed + 5, s.roof);
    };
    // A gable: the wall face f painted within its triangle (feet a and b, the apex), outlined.
    auto gable = [&](const Face& f, Pt a, Pt b, Pt apex, double brightness) {
        cairo_save(cr);
        iso::polygon(cr, {a, b, apex});
        cairo_clip(cr);
        iso::paintFace(
            cr, f,
            [&](double u, double v) {
                return s.timbered ? iso::plaster(u, v, s.seed + 6, s.plasterCol)
                                  : iso::planks(u, v, s.seed + 7, s.wood, true);
            },
            brightness);
        cairo_restore(cr);
        iso::polygon(cr, {a, b, apex});
        iso::outline(cr);
    };
    // A stone chimney on the roof, its front left corner at (cx, cy), rising from z0.
    auto chimney = [&](double cx, double cy, double z0) {
        const Face cf = iso::wall(c, cx, cy + 0.22, cx + 0.22, cy + 0.22, z0, hw + rh + 14);
        const Face cr2 = iso::wall(c, cx + 0.22, cy + 0.22, cx + 0.22, cy, z0, hw + rh + 14);
        auto stone = iso::stoneTexture(s.seed + 9, s.stone);
        iso::paintFace(cr, cr2, stone, shade);
        iso::paintOutlined(cr, cf, stone, lit);
        iso::facePath(cr, cr2);
        iso::outline(cr);
    };
    // The ridge along the roof's top from r0 to r1.
    auto ridge = [&](Pt r0, Pt r1) {
        cairo_new_path(cr);
        cairo_move_to(cr, r0.x, r0.y);
        cairo_line_to(cr, r1.x, r1.y);
        stroke(cr, s.thatched ? rgb(96, 70, 36) : scale(s.roof, 0.6), 5);
    };

    if (s.ridgeAlongX) {
        const double ym = (y0 + y1) / 2;
        const Face back = iso::makeFace(c.at(x0 - o, y0 - o, hw), c.at(x1 + o, y0 - o, hw), c.at(x0 - o, ym, hw + rh));
        iso::paintOutlined(cr, back, roofTexture, 0.8);
        wallSet(right, shade, false);
        wallSet(front, lit, true);
        // The gable over the right wall.
        gable(iso::wall(c, x1, y1, x1, y0, hw, hw + rh), c.at(x1, y1, hw), c.at(x1, y0, hw), c.at(x1, ym, hw + rh),
              shade);
        door(cr, front, front.w * 0.58, 15 * kScale, 26 * kScale, s.wood, lit);
        window(cr, front, front.w * 0.22, 16 * kScale, 10 * kScale, 10 * kScale, s.wood, lit, rgb(70, 100, 60));
        window(cr, right, right.w * 0.42, 16 * kScale, 10 * kScale, 10 * kScale, s.wood, shade, rgb(70, 100, 60));
        if (s.chimney) chimney(x0 + (x1 - x0) * 0.72, ym - 0.1, hw + rh * 0.5);
        const Face frontRoof =
            iso::makeFace(c.at(x0 - o, y1 + o, hw), c.at(x1 + o, y1 + o, hw), c.at(x0 - o, ym, hw + rh));
        iso::paintFace(cr, frontRoof, roofTexture, 1.08);
        iso::inFace(cr, frontRoof, [&] {
            linearSource(
                cr, 0, 0, 0, frontRoof.h,
                {{0, Col{0, 0, 0, 0.25}}, {0.3, Col{0, 0, 0, 0}}, {0.9, Col{1, 1, 0.9, 0}}, {1, Col{1, 1, 0.9, 0.18}}});
            cairo_rectangle(cr, 0, 0, frontRoof.w, frontRoof.h);
            cairo_fill(cr);
        });
        iso::facePath(cr, frontRoof);
        iso::outline(cr);
        ridge(c.at(x0 - o, ym, hw + rh), c.at(x1 + o, ym, hw + rh));
    } else {
        const double xm = (x0 + x1) / 2;
        const Face back = iso::makeFace(c.at(x0 - o, y1 + o, hw), c.at(x0 - o, y0 - o, hw), c.at(xm, y1 + o, hw + rh));
        iso::paintOutlined(cr, back, roofTexture, 0.9);
        wallSet(right, shade, false);
        wallSet(front, lit, true);
        const Face frontGable = iso::wall(c, x0, y1, x1, y1, hw, hw + rh);
        gable(frontGable, c.at(x0, y1, hw), c.at(x1, y1, hw), c.at(xm, y1, hw + rh), lit);
        door(cr, front, front.w * 0.4, 15 * kScale, 26 * kScale, s.wood, lit);
        window(cr, front, front.w * 0.16, 16 * kScale, 10 * kScale, 10 * kScale, s.wood, lit, rgb(120, 60, 44));
        window(cr, right, right.w * 0.5, 16 * kScale, 10 * kScale, 10 * kScale, s.wood, shade, rgb(120, 60, 44));
        window(cr, frontGable, frontGable.w * 0.44, 8 * kScale, 8 * kScale, 8 * kScale, s.wood, lit, rgb(120, 60, 44));
        const Face frontRoof =
            iso::makeFace(c.at(x1 + o, y1 + o, hw), c.at(x1 + o, y0 - o, hw), c.at(xm, y1 + o, hw + rh));
        iso::paintOutlined(cr, frontRoof, roofTexture, 0.74);
        ridge(c.at(xm, y1 + o, hw + rh), c.at(xm, y0 - o, hw + rh));
        if (s.chimney) chimney(xm + 0.05, y0 + (y1 - y0) * 0.25, hw + rh * 0.45);
    }
}

// The shop: a plank house with an awning over its front window and a hanging sign.
void shop(IsoCanvas& c) {
    House s;
    s.cellsX = 3;
    s.cellsY = 2;
    s.timbered = false;
    s.thatched = false;
    s.roof = rgb(84, 96, 120);
    s.wood = rgb(128, 92, 56);
    s.wallHeight = 40;
    s.seed = 31;
    house(c, s);
    cairo_t* cr = c.cr();
    const double y1 = s.cellsY - 0.14;
    // The awning: a striped slope over the front wall's left half.
    const double ax0 = 0.3, ax1 = 1.5;
    const Face awning = iso::makeFace(c.at(ax0, y1 + 0.4, 22), c.at(ax1, y1 + 0.4, 22), c.at(ax0, y1, 32));
    iso::paintFace(cr, awning, [&](double u, double) {
        return static_cast<int>(u / 12) % 2 ? rgb(226, 214, 180) : rgb(160, 50, 40);
    }, 1.0);
    iso::facePath(cr, awning);
    iso::outline(cr);
    // Its scalloped hem.
    for (int i = 0; i < 8; ++i) {
        const Pt p = c.at(ax0 + (ax1 - ax0) * (i + 0.5) / 8, y1 + 0.4, 22);
        setSource(cr, i % 2 ? rgb(226, 214, 180) : rgb(160, 50, 40));
        cairo_new_path(cr);
        cairo_arc(cr, p.x, p.y, 4.2, 0, M_PI);
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.4);
    }
    // The sign on its bracket at the right corner: a board with a painted pouch.
    const Pt b = c.at(s.cellsX - 0.14, y1, 34);
    iso::segment(cr, b, {b.x + 22, b.y + 11}, rgb(40, 30, 20), 3);
    const Face sign = iso::makeFace({b.x + 6, b.y + 30}, {b.x + 24, b.y + 39}, {b.x + 6, b.y + 8});
    iso::paintOutlined(cr, sign, iso::plankTexture(77, rgb(150, 108, 60), false), 1.0, 1.8);
    const Pt m = sign.point(sign.w / 2, sign.h / 2);
    iso::blob(cr, m.x, m.y, 5.5, rgb(230, 196, 90), rgb(140, 96, 30));
}

// --- Trees, bushes, rocks -----------------------------------------------------------------

void oak(IsoCanvas& c, std::uint32_t seed, double size) {
    cairo_t* cr = c.cr();
    groundShadow(cr, c, 0.85, 0.68, 0.46 * size, 1.2);
    undergrowth(cr, c, 0.5, 0.5, 40, seed + 1, rgb(120, 150, 60), rgb(40, 62, 26));
    trunk(cr, c, 0.5, 0.5, 7 * size, 5 * size, 66 * size, rgb(104, 76, 50), seed);
    const Pt top = c.at(0.5, 0.5, 84 * size);
    const double rx = 54 * size * kScale, ry = 42 * size * kScale;
    branches(cr, top.x, c.at(0.5, 0.5, 52 * size).y, rx * 0.55, ry * 0.5, rgb(104, 76, 50), seed + 5);
    foliage(cr, clusters(top.x, top.y, rx, ry, 15, seed + 2), top.y, ry, rgb(120, 152, 58), rgb(56, 90, 36),
            rgb(14, 34, 14), seed + 2);
    undergrowth(cr, c, 0.5, 0.55, 28, seed + 3, rgb(136, 164, 66), rgb(46, 70, 30));
}

void pine(IsoCanvas& c, std::uint32_t seed, double size) {
    cairo_t* cr = c.cr();
    groundShadow(cr, c, 0.75, 0.62, 0.34 * size, 1.1);
    undergrowth(cr, c, 0.5, 0.5, 34, seed + 1, rgb(110, 140, 56), rgb(36, 56, 24));
    trunk(cr, c, 0.5, 0.5, 5 * size, 2.5 * size, 110 * size, rgb(88, 60, 40), seed);
    const Pt base = c.at(0.5, 0.5, 0);
    const int tiers = 6;
    for (int t = 0; t < tiers; ++t) {
        const double k = t / (tiers - 1.0);
        const double y = base.y - (26 + 100 * k) * size * kScale;
        const double w = (40 - 28 * k) * size * kScale, h = (30 - 6 * k) * size * kScale;
        // A drooping tier: a jagged skirt under a pointed top.
        cairo_new_path(cr);
        cairo_move_to(cr, base.x, y - h);
        const int teeth = 9;
        for (int i = 0; i <= teeth; ++i) {
            const double f = i / static_cast<double>(teeth);
            const double x = base.x - w + 2 * w * f;
            const double droop = y + (1 - std::pow(2 * f - 1, 2)) * h * 0.25 + (i % 2 ? -5 : 3) * size;
            cairo_line_to(cr, x, droop);
        }
        cairo_close_path(cr);
        linearSource(cr, base.x - w, y - h, base.x + w, y,
                     {{0, rgb(80, 124, 62)}, {0.45, rgb(40, 84, 44)}, {1, rgb(16, 40, 24)}});
        cairo_fill_preserve(cr);
        iso::outline(cr, 2.2, rgb(12, 26, 14));
        cairo_new_path(cr);
        // Needle strokes lighter on the left.
        for (int i = 0; i < 26; ++i) {
            const double f = hashUnit(i, t, seed);
            const double x = base.x - w * 0.9 + 1.8 * w * f;
            const double yy = y - h * 0.1 - hashUnit(i, t + 9, seed) * h * 0.6 * (1 - std::abs(2 * f - 1));
            setSource(cr, f < 0.4 ? rgb(120, 164, 84) : rgb(30, 66, 38));
            cairo_set_line_width(cr, 1.8);
            cairo_move_to(cr, x, yy);
            cairo_line_to(cr, x + (f - 0.5) * 8, yy + 7);
            cairo_stroke(cr);
        }
    }
}

void birch(IsoCanvas& c, std::uint32_t seed) {
    cairo_t* cr = c.cr();
    groundShadow(cr, c, 0.8, 0.66, 0.38, 1.1);
    undergrowth(cr, c, 0.5, 0.5, 34, seed + 1, rgb(140, 168, 70), rgb(50, 76, 32));
    trunk(cr, c, 0.5, 0.5, 4.5, 3, 84, rgb(210, 206, 190), seed, true);
    const Pt top = c.at(0.5, 0.5, 96);
    const double rx = 34 * kScale, ry = 44 * kScale;
    foliage(cr, clusters(top.x, top.y, rx, ry, 15, seed + 2), top.y, ry, rgb(156, 172, 74), rgb(88, 116, 44),
            rgb(26, 50, 22), seed + 2);
    undergrowth(cr, c, 0.5, 0.55, 24, seed + 3, rgb(150, 176, 76), rgb(56, 80, 34));
}

void bush(IsoCanvas& c, std::uint32_t seed) {
    cairo_t* cr = c.cr();
    groundShadow(cr, c, 0.72, 0.62, 0.34, 1.1);
    const Pt p = c.at(0.5, 0.5, 14);
    const double rx = 28 * kScale, ry = 16 * kScale;
    foliage(cr, clusters(p.x, p.y, rx, ry, 7, seed), p.y, ry, rgb(132, 162, 62), rgb(68, 102, 40),
            rgb(20, 44, 18), seed);
    undergrowth(cr, c, 0.5, 0.55, 30, seed + 3, rgb(130, 160, 64), rgb(40, 64, 28));
}

// A boulder: an irregular lump of facets lit from the upper left, moss on its top.
void rock(IsoCanvas& c, std::uint32_t seed, double size, bool mossy) {
    cairo_t* cr = c.cr();
    const Pt p = c.at(0.5, 0.5, 0);
    const double rx = 24 * size * kScale, ry = 13 * size * kScale, hz = 22 * size * kScale;
    groundShadow(cr, c, 0.65, 0.58, 0.36 * size, 1.1);
    const int n = 9;
    std::vector<Pt> rim, top;
    for (int i = 0; i < n; ++i) {
        const double ang = 2 * M_PI * i / n + 0.3 * hashUnit(i, 1, seed);
        const double r = 0.82 + 0.22 * hashUnit(i, 2, seed);
        rim.push_back({p.x + std::cos(ang) * rx * r, p.y + std::sin(ang) * ry * r});
        const double r2 = 0.45 + 0.2 * hashUnit(i, 3, seed);
        top.push_back({p.x + std::cos(ang) * rx * r2 - rx * 0.08, p.y + std::sin(ang) * ry * r2 - hz * (0.9 + 0.2 * hashUnit(i, 4, seed))});
    }
    // Facets between the rim and the top ring, then the top.
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double midAng = 2 * M_PI * (i + 0.5) / n;
        const double light = 0.75 + 0.45 * std::clamp(-std::cos(midAng - M_PI * 1.15), -1.0, 1.0) * 0.8;
        const double tone = 0.9 + 0.2 * hashUnit(i, 5, seed);
        iso::polygon(cr, {rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>(j)], top[static_cast<std::size_t>(j)], top[static_cast<std::size_t>(i)]});
        fillPreserve(cr, scale(rgb(128, 122, 110), light * tone));
        iso::outline(cr, 1.4, rgb(50, 46, 40));
        cairo_new_path(cr);
    }
    cairo_new_path(cr);
    for (std::size_t i = 0; i < top.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, top[i].x, top[i].y);
    cairo_close_path(cr);
    fillPreserve(cr, mossy ? rgb(104, 128, 56) : rgb(170, 164, 150));
    iso::outline(cr, 1.4, rgb(50, 46, 40));
    // The outline of the whole lump.
    cairo_new_path(cr);
    for (std::size_t i = 0; i < rim.size(); ++i) (i ? cairo_line_to : cairo_move_to)(cr, rim[i].x, rim[i].y);
    cairo_close_path(cr);
    iso::outline(cr, 2.4);
    cairo_new_path(cr);
    // Speckles.
    for (int i = 0; i < 40; ++i) {
        const double x = p.x + (hashUnit(i, 7, seed) - 0.5) * rx * 1.2, y = p.y - hashUnit(i, 8, seed) * hz;
        setSource(cr, Col{0.2, 0.18, 0.16, 0.35});
        cairo_new_path(cr);
        cairo_arc(cr, x, y, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// --- Village furniture --------------------------------------------------------------------

// A fence along one grid axis through the middle of the cell: posts at its ends and middle,
// two rails.
void fence(IsoCanvas& c, bool alongX) {
    cairo_t* cr = c.cr();
    const Col wood = rgb(132, 96, 58);
    auto pt = [&](double t, double z) { return alongX ? c.at(t, 0.5, z) : c.at(0.5, 1 - t, z); };
    auto rail = [&](double z) {
        const Pt a = pt(0, z), b = pt(1, z), a2 = pt(0, z - 4), b2 = pt(1, z - 4);
        iso::polygon(cr, {a, b, b2, a2});
        linearSource(cr, 0, a.y, 0, a2.y, {{0, scale(wood, alongX ? 1.1 : 0.8)}, {1, scale(wood, alongX ? 0.8 : 0.6)}});
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.6);
        cairo_new_path(cr);
    };
    auto post = [&](double t) {
        const Pt b = pt(t, 0), top = pt(t, 24);
        cairo_new_path(cr);
        cairo_rectangle(cr, b.x - 3.5, top.y, 7, b.y - top.y);
        linearSource(cr, b.x - 3.5, 0, b.x + 3.5, 0, {{0, scale(wood, 1.15)}, {1, scale(wood, 0.6)}});
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.6);
        cairo_new_path(cr);
        // A pointed top.
        iso::polygon(cr, {{b.x - 3.5, top.y}, {b.x, top.y - 4}, {b.x + 3.5, top.y}});
        iso::fillOutlined(cr, scale(wood, 0.9), 1.4);
        cairo_new_path(cr);
    };
    post(0.02);
    rail(21);
    rail(11);
    post(0.5);
    post(0.98);
}

void well(IsoCanvas& c) {
    cairo_t* cr = c.cr();
    const double gx = 0.5, gy = 0.5, r = 0.36, ringH = 16;
    groundShadow(cr, c, gx + 0.25, gy + 0.15, 0.5, 1.1);
    // The back half of the roof's posts, the ring, the water, then the front.
    auto postAt = [&](double px, double py) {
        const Pt b = c.at(px, py, ringH - 2), t = c.at(px, py, 58);
        cairo_new_path(cr);
        cairo_rectangle(cr, b.x - 3, t.y, 6, b.y - t.y);
        linearSource(cr, b.x - 3, 0, b.x + 3, 0, {{0, rgb(140, 100, 60)}, {1, rgb(70, 48, 30)}});
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.6);
        cairo_new_path(cr);
    };
    const Col stone = rgb(150, 142, 128);
    cylinderSide(cr, c, gx, gy, r, 0, ringH, [&](double around, double z) {
        return iso::stoneCourses(around * 60, z * kScale, 55, stone);
    });
    groundEllipse(cr, c, gx, gy, 0, r);
    // Outline of the ring's bottom and sides.
    {
        const Pt b = c.at(gx, gy, 0), t = c.at(gx, gy, ringH);
        const double rx = r * 45.25 * kScale, ry = r * 22.63 * kScale;
        cairo_new_path(cr);
        ellipse(cr, b.x, b.y, rx, ry, 1, 0, M_PI);
        iso::outline(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, b.x - rx, b.y);
        cairo_line_to(cr, t.x - rx, t.y);
        cairo_move_to(cr, b.x + rx, b.y);
        cairo_line_to(cr, t.x + rx, t.y);
        iso::outline(cr);
        cairo_new_path(cr);
    }
    // The top: a stone rim around dark water.
    groundEllipse(cr, c, gx, gy, ringH, r);
    iso::fillOutlined(cr, rgb(170, 162, 146));
    groundEllipse(cr, c, gx, gy, ringH, r * 0.72);
    linearSource(cr, 0, c.at(gx, gy, ringH).y - 10, 0, c.at(gx, gy, ringH).y + 10,
                 {{0, rgb(14, 22, 28)}, {1, rgb(40, 70, 86)}});
    cairo_fill_preserve(cr);
    iso::outline(cr, 1.6);
    cairo_new_path(cr);
    postAt(gx - 0.32, gy + 0.32);
    postAt(gx + 0.32, gy - 0.32);
    // The crank bar and the rope with its bucket.
    {
        const Pt a = c.at(gx - 0.32, gy + 0.32, 44), b = c.at(gx + 0.32, gy - 0.32, 44);
        iso::segment(cr, a, b, rgb(88, 62, 38), 4.5);
        const Pt m = c.at(gx, gy, 44), bucket = c.at(gx, gy, 26);
        iso::segment(cr, m, bucket, rgb(70, 56, 40), 1.4);
        cairo_new_path(cr);
        cairo_move_to(cr, bucket.x - 7, bucket.y);
        cairo_line_to(cr, bucket.x + 7, bucket.y);
        cairo_line_to(cr, bucket.x + 5, bucket.y + 12);
        cairo_line_to(cr, bucket.x - 5, bucket.y + 12);
        cairo_close_path(cr);
        linearSource(cr, bucket.x - 7, 0, bucket.x + 7, 0, {{0, rgb(160, 118, 70)}, {1, rgb(86, 60, 36)}});
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.6);
        cairo_new_path(cr);
    }
    // A little shingled roof on the posts.
    const double hw = 58, rh = 14, o = 0.12;
    const double x0 = gx - 0.42, x1 = gx + 0.42, y0 = gy - 0.42, y1 = gy + 0.42, ym = gy;
    const Face back = iso::makeFace(c.at(x0 - o, y0, hw), c.at(x1 + o, y0, hw), c.at(x0 - o, ym, hw + rh));
    auto shingles = [](double u, double v) { return iso::shingles(u, v, 61, rgb(120, 70, 48)); };
    iso::paintOutlined(cr, back, shingles, 0.8);
    const Face front = iso::makeFace(c.at(x0 - o, y1, hw), c.at(x1 + o, y1, hw), c.at(x0 - o, ym, hw + rh));
    iso::paintOutlined(cr, front, shingles, 1.1);
    cairo_new_path(cr);
}

// A blob (see iso::blob) outlined width wide around its rim.
void outlinedBlob(cairo_t* cr, double x, double y, double r, const Col& light, const Col& dark, double width) {
    iso::blob(cr, x, y, r, light, dark);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    iso::outline(cr, width);
    cairo_new_path(cr);
}

// A market stall: a counter under a striped awning on four posts, and the goods of its trade.
enum class Goods { Potions, Weapons, Armour, Ornaments, Books, Bags };

void stall(IsoCanvas& c, Goods goods, const Col& stripe) {
    cairo_t* cr = c.cr();
    const double x0 = 0.15, x1 = 1.85, y0 = 0.2, y1 = 0.8, counterH = 18, postH = 44;
    const double ay = (y0 + y1) / 2 + 0.05;  // the awning's front edge
    groundShadow(cr, c, 1.2, 0.8, 0.6, 1.3);
    const Col wood = rgb(140, 100, 60);
    auto post = [&](double px, double py) {
        const Pt b = c.at(px, py, 0), t = c.at(px, py, postH);
        cairo_new_path(cr);
        cairo_rectangle(cr, b.x - 3, t.y, 6, b.y - t.y);
        iso::fillOutlined(cr, scale(wood, 0.8), 1.6);
        cairo_new_path(cr);
    };
    post(x0, y0);
    post(x1, y0);
    // A back board under the awning, hung with cloth.
    {
        const Face board = iso::wall(c, x0, y0 + 0.02, x1, y0 + 0.02, counterH, postH);
        iso::paintOutlined(cr, board, iso::plankTexture(70, scale(wood, 0.8), true), 0.9);
        cairo_new_path(cr);
    }
    // The counter: a plank box.
    const Face right = iso::wall(c, x1 - 0.05, y1, x1 - 0.05, y0 + 0.1, 0, counterH);
    const Face front = iso::wall(c, x0 + 0.05, y1, x1 - 0.05, y1, 0, counterH);
    const Face top = iso::makeFace(c.at(x0 + 0.05, y1, counterH), c.at(x1 - 0.05, y1, counterH), c.at(x0 + 0.05, y0 + 0.1, counterH));
    iso::paintOutlined(cr, right, iso::plankTexture(71, wood, true), 0.66);
    iso::paintOutlined(cr, front, iso::plankTexture(72, wood, true), 1.0);
    iso::paintOutlined(cr, top, iso::plankTexture(73, scale(wood, 1.15), false), 1.0);
    cairo_new_path(cr);
    // The goods along the counter, each standing on the counter top.
    for (int i = 0; i < 5; ++i) {
        const double gx = x0 + 0.3 + i * 0.32, gy = (y0 + y1) / 2 + 0.05;
        const Pt p = c.at(gx, gy, counterH);
        const std::uint32_t h = hash(i, static_cast<int>(goods), 83);
        switch (goods) {
        case Goods::Potions: {
            static const Col colours[] = {rgb(200, 40, 40), rgb(60, 90, 210), rgb(80, 170, 70), rgb(180, 80, 190)};
            const Col liquid = colours[h % 4];
            outlinedBlob(cr, p.x, p.y - 9, 7, mix(liquid, rgb(255, 255, 255), 0.5), scale(liquid, 0.5), 1.6);
            cairo_rectangle(cr, p.x - 2.5, p.y - 22, 5, 7);
            iso::fillOutlined(cr, rgb(150, 170, 170), 1.2);
            cairo_new_path(cr);
            cairo_rectangle(cr, p.x - 2.5, p.y - 25, 5, 3);
            fill(cr, rgb(120, 84, 50));
            break;
        }
        case Goods::Weapons: {
            // A sword leaning on the awning post line, blade catching the light.
            const double lean = (h % 2) ? 6 : -6;
            cairo_new_path(cr);
            cairo_move_to(cr, p.x, p.y - 2);
            cairo_line_to(cr, p.x + lean, p.y - 34);
            strokePreserve(cr, rgb(40, 40, 44), 5.5);
            stroke(cr, rgb(200, 206, 214), 3);
            cairo_new_path(cr);
            cairo_move_to(cr, p.x - 6 + lean * 0.2, p.y - 9);
            cairo_line_to(cr, p.x + 6 + lean * 0.2, p.y - 9);
            stroke(cr, rgb(170, 130, 50), 3.5);
            break;
        }
        case Goods::Armour: {
            // Round shields, painted.
            outlinedBlob(cr, p.x, p.y - 12, 11, mix(stripe, rgb(255, 240, 220), 0.3), scale(stripe, 0.5), 2);
            iso::blob(cr, p.x, p.y - 12, 3.5, rgb(230, 210, 140), rgb(120, 90, 40));
            break;
        }
        case Goods::Ornaments: {
            iso::blob(cr, p.x, p.y - 5, 5, rgb(250, 230, 140), rgb(150, 110, 30));
            iso::blob(cr, p.x + 4, p.y - 9, 2.6, rgb(220, 250, 255), rgb(60, 120, 200));
            cairo_new_path(cr);
            cairo_arc(cr, p.x, p.y - 5, 5, 0, 2 * M_PI);
            iso::outline(cr, 1.4);
            cairo_new_path(cr);
            break;
        }
        case Goods::Books: {
            static const Col covers[] = {rgb(140, 40, 40), rgb(40, 70, 130), rgb(60, 110, 60), rgb(120, 90, 40)};
            for (int k = 0; k < 3; ++k) {
                const double y = p.y - 5 - k * 6;
                cairo_new_path(cr);
                cairo_rectangle(cr, p.x - 9 + k, y, 18 - k * 2, 6);
                iso::fillOutlined(cr, covers[(h + static_cast<std::uint32_t>(k)) % 4], 1.2);
                cairo_new_path(cr);
                cairo_rectangle(cr, p.x - 8 + k, y + 1.5, 2, 3);
                fill(cr, rgb(230, 220, 190));
            }
            break;
        }
        case Goods::Bags: {
            outlinedBlob(cr, p.x, p.y - 9, 9, rgb(200, 160, 100), rgb(100, 70, 40), 1.6);
            setSource(cr, rgb(70, 50, 30));
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, p.x - 4, p.y - 17);
            cairo_line_to(cr, p.x + 4, p.y - 17);
            cairo_stroke(cr);
            break;
        }
        }
    }
    post(x0, ay);
    post(x1, ay);
    // The awning: sloping down toward the front, striped.
    const Face awning = iso::makeFace(c.at(x0 - 0.1, ay, postH), c.at(x1 + 0.1, ay, postH), c.at(x0 - 0.1, y0 - 0.1, postH + 12));
    iso::paintFace(cr, awning, [&](double u, double v) {
        const bool band = static_cast<int>(u / 14) % 2;
        Col col = band ? rgb(232, 222, 196) : stripe;
        return scale(col, 0.9 + 0.15 * fbm(u / 10, v / 10, 2, 91));
    }, 1.05);
    iso::facePath(cr, awning);
    iso::outline(cr);
    cairo_new_path(cr);
    for (int i = 0; i < 12; ++i) {
        const Pt p = c.at(x0 - 0.1 + (x1 - x0 + 0.2) * (i + 0.5) / 12, ay, postH);
        setSource(cr, static_cast<int>(((x1 - x0 + 0.2) * (i + 0.5) / 12 * 64 * kScale) / 14) % 2 ? rgb(232, 222, 196) : stripe);
        cairo_new_path(cr);
        cairo_arc(cr, p.x, p.y, 4.4, 0, M_PI);
        cairo_fill_preserve(cr);
        iso::outline(cr, 1.4);
        cairo_new_path(cr);
    }
}

// --- The bridge ---------------------------------------------------------------------------

// Along the X axis over `length` cells: its deck and the far railing (the ground part), or its
// near railing (drawn on top, over whoever walks on the deck).
void bridge(IsoCanvas& c, int length, bool nearRail) {
    cairo_t* cr = c.cr();
    const double x0 = -0.05, x1 = length + 0.05, y0 = 0.08, y1 = 0.92, deck = 6;
    const Col wood = rgb(134, 96, 58);
    auto railing = [&](double gy, double brightness) {
        for (int i = 0; i <= length * 2; ++i) {
            const double gx = x0 + 0.1 + (x1 - x0 - 0.2) * i / (length * 2);
            const Pt b = c.at(gx, gy, deck - 4), t = c.at(gx, gy, deck + 22);
            cairo_new_path(cr);
            cairo_rectangle(cr, b.x - 3, t.y, 6, b.y - t.y);
            iso::fillOutlined(cr, scale(wood, 0.85 * brightness), 1.5);
        }
        const Pt a = c.at(x0, gy, deck + 20), b = c.at(x1, gy, deck + 20), a2 = c.at(x0, gy, deck + 15), b2 = c.at(x1, gy, deck + 15);
        iso::polygon(cr, {a, b, b2, a2});
        iso::fillOutlined(cr, scale(wood, 1.05 * brightness), 1.6);
        cairo_new_path(cr);
    };
    if (nearRail) {
        railing(y1, 1.0);
        return;
    }
    // Piers into the water, then the deck's near side and top.
    for (int i = 0; i <= length; i += length) {
        const double gx = i == 0 ? x0 + 0.2 : x1 - 0.2;
        const Face f = iso::wall(c, gx - 0.15, y1, gx + 0.15, y1, -10, deck);
        iso::paintOutlined(cr, f, iso::stoneTexture(101, rgb(130, 124, 110)), 1.0);
    }
    const Face side = iso::wall(c, x0, y1, x1, y1, deck - 6, deck);
    iso::paintOutlined(cr, side, iso::plankTexture(103, scale(wood, 0.7), false), 0.9);
    const Face end = iso::wall(c, x1, y1, x1, y0, deck - 6, deck);
    iso::paintOutlined(cr, end, iso::plankTexture(104, scale(wood, 0.6), false), 0.8);
    const Face top = iso::makeFace(c.at(x0, y1, deck), c.at(x1, y1, deck), c.at(x0, y0, deck));
    // Planks across the bridge: along Y, so the face's u runs along the bridge.
    iso::paintFace(cr, top, [&](double u, double v) {
        const double width = 11;
        const int plank = static_cast<int>(std::floor(u / width));
        const double f = u - plank * width;
        Col col = scale(wood, 0.85 + 0.3 * hashUnit(plank, 0, 105));
        col = scale(col, 0.9 + 0.2 * fbm(v / 20, u / 3, 2, 106 + static_cast<std::uint32_t>(plank)));
        if (f < 1.6) return scale(wood, 0.35);
        if (f < 3.5) col = scale(col, 1.15);
        return col;
    }, 1.05);
    iso::facePath(cr, top);
    iso::outline(cr);
    cairo_new_path(cr);
    railing(y0, 0.9);
}

// --- The camp -------------------------------------------------------------------------------

void tent(IsoCanvas& c, const Col& cloth, std::uint32_t seed) {
    cairo_t* cr = c.cr();
    const double x0 = 0.1, x1 = 1.9, y0 = 0.2, y1 = 1.8, ym = 1.0, h = 46;
    groundShadow(cr, c, 1.5, 1.1, 0.8, 1.1);
    auto canvasTex = [&](double u, double v) {
        Col col = scale(cloth, 0.9 + 0.18 * fbm(u / 18, v / 18, 3, seed));
        if (static_cast<int>(u) % 34 < 2) col = scale(col, 0.7);  // seams
        return col;
    };
    // The back slope, the dark opening in the front gable, the front slope.
    const Face back = iso::makeFace(c.at(x0, y0, 0), c.at(x1, y0, 0), c.at(x0, ym, h));
    iso::paintOutlined(cr, back, canvasTex, 0.75);
    // The +X gable: cloth with the door flaps open.
    iso::polygon(cr, {c.at(x1, y1, 0), c.at(x1, y0, 0), c.at(x1, ym, h)});
    iso::fillOutlined(cr, scale(cloth, 0.62));
    iso::polygon(cr, {c.at(x1, ym + 0.45, 0), c.at(x1, ym - 0.45, 0), c.at(x1, ym, h * 0.8)});
    iso::fillOutlined(cr, rgb(26, 20, 16), 1.6);
    const Face front = iso::makeFace(c.at(x0, y1, 0), c.at(x1, y1, 0), c.at(x0, ym, h));
    iso::paintOutlined(cr, front, canvasTex, 1.1);
    cairo_new_path(cr);
    // The ridge pole's ends and the guy ropes.
    for (double gx : {x0 - 0.15, x1 + 0.15}) {
        const Pt top = c.at(gx, ym, h + 6), peg = c.at(gx + (gx < 1 ? -0.3 : 0.3), ym, 0);
        iso::segment(cr, c.at(gx, ym, 0), top, rgb(80, 58, 36), 3.5);
        iso::segment(cr, top, peg, rgb(200, 186, 150), 1.2);
    }
}

void campfire(IsoCanvas& c) {
    cairo_t* cr = c.cr();
    const double gx = 0.5, gy = 0.5;
    // The scorched ground, the ring of stones, the logs, the flames.
    groundEllipse(cr, c, gx, gy, 0, 0.4);
    fill(cr, rgb(44, 34, 26));
    for (int i = 0; i < 9; ++i) {
        const double ang = 2 * M_PI * i / 9;
        const Pt p = c.at(gx + std::cos(ang) * 0.3, gy + std::sin(ang) * 0.3, 3);
        if (std::sin(ang + M_PI / 4) > 0.3) continue;  // the front stones come after the fire
        iso::blob(cr, p.x, p.y, 6, rgb(160, 154, 140), rgb(70, 66, 60));
    }
    for (int i = 0; i < 3; ++i) {
        const double ang = i * 2.1 + 0.4;
        const Pt a = c.at(gx + std::cos(ang) * 0.25, gy + std::sin(ang) * 0.25, 3), b = c.at(gx - std::cos(ang) * 0.2, gy - std::sin(ang) * 0.2, 8);
        iso::segment(cr, a, b, rgb(40, 28, 20), 8);
        iso::segment(cr, a, b, rgb(110, 76, 46), 5);
    }
    const Pt f = c.at(gx, gy, 6);
    struct Tongue {
        double dx, h, w;
        Col col;
    };
    const Tongue tongues[] = {{-6, 30, 10, rgb(200, 60, 20)}, {7, 26, 9, rgb(210, 70, 24)}, {0, 40, 12, rgb(236, 120, 30)},
                              {-3, 26, 8, rgb(250, 190, 60)}, {4, 20, 6, rgb(255, 230, 140)}};
    for (const Tongue& t : tongues) {
        cairo_new_path(cr);
        cairo_move_to(cr, f.x + t.dx - t.w, f.y);
        cairo_curve_to(cr, f.x + t.dx - t.w, f.y - t.h * 0.5, f.x + t.dx - 2, f.y - t.h * 0.7, f.x + t.dx + 1, f.y - t.h);
        cairo_curve_to(cr, f.x + t.dx + 2, f.y - t.h * 0.6, f.x + t.dx + t.w, f.y - t.h * 0.4, f.x + t.dx + t.w, f.y);
        cairo_close_path(cr);
        fill(cr, t.col);
    }
    for (int i = 0; i < 9; ++i) {
        const double ang = 2 * M_PI * i / 9;
        if (std::sin(ang + M_PI / 4) <= 0.3) continue;
        const Pt p = c.at(gx + std::cos(ang) * 0.3, gy + std::sin(ang) * 0.3, 3);
        iso::blob(cr, p.x, p.y, 6, rgb(160, 154, 140), rgb(70, 66, 60));
    }
}

// --- The watchtower ruin ----------------------------------------------------------------------

void towerRuin(IsoCanvas& c) {
    cairo_t* cr = c.cr();
    const double gx = 1.5, gy = 1.5, r = 1.05;
    const Col stone = rgb(146, 140, 126);
    groundShadow(cr, c, gx + 0.9, gy + 0.5, 1.2, 1.0);
    // The broken top: its height goes round the tower, high at the back left.
    auto topAt = [](double around) {
        return 96 + 40 * std::max(0.0, std::cos(around - 2.2)) + 14 * std::sin(around * 7) * std::sin(around * 3 + 1);
    };
    // Fallen blocks: those behind the tower first, the others after it.
    auto blocks = [&](bool front) {
        for (int i = 0; i < 9; ++i) {
            const double ang = 0.2 + i * 0.7 + 0.3 * hashUnit(i, 1, 131);
            if ((std::cos(ang) + std::sin(ang) > 0) != front) continue;
            const double d = r + 0.18 + 0.3 * hashUnit(i, 2, 131);
            const double bx = gx + std::cos(ang) * d, by = gy + std::sin(ang) * d;
            if (bx < 0.15 || by < 0.15 || bx > 2.85 || by > 2.85) continue;
            const double sz = 0.1 + 0.06 * hashUnit(i, 3, 131), hz = 6 + 4 * hashUnit(i, 4, 131);
            const Face f = iso::wall(c, bx - sz, by + sz, bx + sz, by + sz, 0, hz);
            const Face g = iso::wall(c, bx + sz, by + sz, bx + sz, by - sz, 0, hz);
            const Face t = iso::makeFace(c.at(bx - sz, by + sz, hz), c.at(bx + sz, by + sz, hz), c.at(bx - sz, by - sz, hz));
            const std::uint32_t sd = 140 + static_cast<std::uint32_t>(i);
            iso::paintOutlined(cr, g, iso::stoneTexture(sd, stone), 0.65, 1.6);
            iso::paintOutlined(cr, f, iso::stoneTexture(sd + 10, stone), 1.0, 1.6);
            auto top = [&](double u, double v) { return scale(iso::stoneCourses(u, v, sd + 20, stone), 1.15); };
            iso::paintOutlined(cr, t, top, 1.0, 1.6);
            cairo_new_path(cr);
        }
    };
    blocks(false);
    // Inside the broken top the far wall's inner face shows, in shade, its top as ragged as the
    // front's.
    {
        const Pt base = c.at(gx, gy, 0);
        const double rx = r * 45.25 * kScale * 0.9, ry = r * 22.63 * kScale * 0.9;
        const int x0 = static_cast<int>(base.x - rx) - 1, x1 = static_cast<int>(base.x + rx) + 1;
        const int y0 = static_cast<int>(base.y - 150 * kScale), y1 = static_cast<int>(base.y);
        Texture tex(x1 - x0, y1 - y0, [&](int x, int y) -> Col {
            const double px = x0 + x + 0.5, py = y0 + y + 0.5;
            const double nx = (px - base.x) / rx;
            if (std::abs(nx) >= 1) return Col{0, 0, 0, 0};
            const double ny = -std::sqrt(1 - nx * nx);  // the back half, seen from inside
            const double around = std::atan2(ny, nx) + 2 * M_PI;
            const double z = (base.y + ny * ry - py) / kScale;
            if (z < 40 || z > topAt(around)) return Col{0, 0, 0, 0};
            Col col = scale(iso::stoneCourses(around * r * 70, z * kScale, 127, stone), 0.5 + 0.2 * (1 + nx) / 2);
            if (topAt(around) - z < 2.5) col = scale(col, 1.6);
            col.a = 1;
            return col;
        });
        cairo_set_source_surface(cr, tex.surface(), x0, y0);
        cairo_paint(cr);
    }
    // The outer wall: stone courses, lit on the left, to its ragged top.
    {
        const Pt base = c.at(gx, gy, 0);
        const double rx = r * 45.25 * kScale, ry = r * 22.63 * kScale;
        const int x0 = static_cast<int>(base.x - rx) - 1, x1 = static_cast<int>(base.x + rx) + 1;
        const int y0 = static_cast<int>(base.y - 150 * kScale), y1 = static_cast<int>(base.y + ry) + 1;
        Texture tex(x1 - x0, y1 - y0, [&](int x, int y) -> Col {
            const double px = x0 + x + 0.5, py = y0 + y + 0.5;
            const double nx = (px - base.x) / rx;
            if (std::abs(nx) >= 1) return Col{0, 0, 0, 0};
            const double ny = std::sqrt(1 - nx * nx);
            const double around = std::atan2(ny, nx);
            const double z = (base.y + ny * ry - py) / kScale;
            if (z < 0 || z > topAt(around)) return Col{0, 0, 0, 0};
            Col col = iso::stoneCourses(around * r * 70, z * kScale, 121, stone);
            // Moss and ivy low on the shaded side, soot-dark seams.
            const double ivy = fbm(around * 6, z / 14, 3, 123);
            if (ivy > 0.6 && z < 80 && nx > -0.2) col = mix(col, rgb(56, 86, 36), smoothstep(0.6, 0.7, ivy));
            const double light = 0.55 + 0.55 * std::clamp(0.5 - 0.5 * nx, 0.0, 1.0) - 0.2 * std::pow(std::abs(nx), 6);
            col = scale(col, light);
            if (topAt(around) - z < 2.5) col = scale(col, 1.25);  // the broken edge catches the light
            col.a = 1;
            return col;
        });
        cairo_set_source_surface(cr, tex.surface(), x0, y0);
        cairo_paint(cr);
        // Outline: the sides and the bottom.
        cairo_new_path(cr);
        ellipse(cr, base.x, base.y, rx, ry, 1, 0, M_PI);
        iso::outline(cr);
        cairo_new_path(cr);
        for (int side = -1; side <= 1; side += 2) {
            const double around = side < 0 ? M_PI : 0;
            cairo_move_to(cr, base.x + side * rx, base.y);
            cairo_line_to(cr, base.x + side * rx, base.y - topAt(around) * kScale);
        }
        iso::outline(cr);
        cairo_new_path(cr);
        for (int i = 0; i <= 60; ++i) {
            const double around = M_PI * i / 60.0;
            const double x = base.x + std::cos(around) * rx, y = base.y + std::sin(around) * ry - topAt(around) * kScale;
            (i ? cairo_line_to : cairo_move_to)(cr, x, y);
        }
        iso::outline(cr);
        cairo_new_path(cr);
        // A doorway arch toward the lower left, and a window slit.
        const double da = 2.1;
        const double dx = base.x + std::cos(da) * rx, dy = base.y + std::sin(da) * ry;
        cairo_new_path(cr);
        cairo_move_to(cr, dx - 18, dy);
        cairo_line_to(cr, dx - 18, dy - 52);
        cairo_arc(cr, dx, dy - 52, 18, M_PI, 2 * M_PI);
        cairo_line_to(cr, dx + 18, dy);
        cairo_close_path(cr);
        iso::fillOutlined(cr, rgb(22, 18, 16));
        const double wa = 1.2;
        const double wx = base.x + std::cos(wa) * rx, wy = base.y + std::sin(wa) * ry - 130;
        cairo_new_path(cr);
        cairo_rectangle(cr, wx - 3, wy - 24, 6, 24);
        iso::fillOutlined(cr, rgb(22, 18, 16), 1.6);
        cairo_new_path(cr);
    }
    blocks(true);
    for (int i = 0; i < 5; ++i) {
        const double ang = 0.1 + i * 0.45;
        undergrowth(cr, c, gx + std::cos(ang) * (r + 0.05), gy + std::sin(ang) * (r + 0.05), 18, 171 + static_cast<std::uint32_t>(i),
                    rgb(130, 160, 64), rgb(44, 70, 30));
    }
}

// A stretch of broken wall along the X axis: a ragged top over courses of stone.
void ruinWall(IsoCanvas& c, std::uint32_t seed) {
    cairo_t* cr = c.cr();
    const Col stone = rgb(146, 140, 126);
    const double t0 = 0.04, t1 = 0.96, y0 = 0.38, y1 = 0.62;
    const int steps = 14;
    auto heightAt = [&](int i) {
        const double t = i / static_cast<double>(steps);
        return 12 + 26 * std::max(0.0, std::sin(t * 2.6 + 0.4)) + 7 * hashUnit(i, 0, seed);
    };
    auto along = [&](int i) { return t0 + (t1 - t0) * i / steps; };
    groundShadow(cr, c, 0.7, 0.7, 0.4, 1.1);
    // The end, in shade.
    {
        const double hz = heightAt(steps);
        const Face e = iso::wall(c, t1, y1, t1, y0, 0, hz);
        iso::paintOutlined(cr, e, iso::stoneTexture(seed + 2, stone), 0.65, 1.8);
        cairo_new_path(cr);
    }
    // The front face, clipped to the ragged top.
    const Face f = iso::wall(c, t0, y1, t1, y1, 0, 48);
    cairo_save(cr);
    cairo_new_path(cr);
    Pt p = c.at(t0, y1, 0);
    cairo_move_to(cr, p.x, p.y);
    p = c.at(t1, y1, 0);
    cairo_line_to(cr, p.x, p.y);
    for (int i = steps; i >= 0; --i) {
        p = c.at(along(i), y1, heightAt(i));
        cairo_line_to(cr, p.x, p.y);
    }
    cairo_close_path(cr);
    cairo_clip_preserve(cr);
    iso::paintFace(cr, f, iso::stoneTexture(seed, stone), 1.0);
    cairo_restore(cr);
    iso::outline(cr, 1.8);
    cairo_new_path(cr);
    // The top of the broken courses.
    for (int i = 0; i < steps; ++i) {
        const double ha = heightAt(i), hb = heightAt(i + 1);
        iso::polygon(cr, {c.at(along(i), y1, ha), c.at(along(i + 1), y1, hb), c.at(along(i + 1), y0, hb), c.at(along(i), y0, ha)});
        fill(cr, scale(stone, 1.18 - 0.08 * hashUnit(i, 3, seed)));
    }
    cairo_new_path(cr);
    p = c.at(along(0), y0, heightAt(0));
    cairo_move_to(cr, p.x, p.y);
    for (int i = 1; i <= steps; ++i) {
        p = c.at(along(i), y0, heightAt(i));
        cairo_line_to(cr, p.x, p.y);
    }
    iso::outline(cr, 1.8);
    cairo_new_path(cr);
    // Moss along the top, grass at the foot.
    for (int i = 0; i < steps; ++i) {
        if (hash(i, 9, seed) % 3) continue;
        const Pt m = c.at(along(i) + 0.03, (y0 + y1) / 2, heightAt(i));
        iso::blob(cr, m.x, m.y, 4.5, rgb(120, 150, 60), rgb(50, 80, 30));
    }
    undergrowth(cr, c, 0.5, 0.64, 56, seed + 7, rgb(130, 160, 64), rgb(44, 70, 30));
}

// Barrels and crates for the village and the camp.
void barrels(IsoCanvas& c) {
    cairo_t* cr = c.cr();
    for (int i = 0; i < 2; ++i) {
        const double gx = 0.35 + 0.3 * i, gy = 0.62 - 0.3 * i;
        const double r = 0.18;
        cylinderSide(cr, c, gx, gy, r, 0, 22, [&](double around, double z) {
            Col col = iso::planks(around * 40, z * kScale, 181 + static_cast<std::uint32_t>(i), rgb(140, 96, 54), true);
            if (std::abs(z - 5) < 1.6 || std::abs(z - 17) < 1.6) col = rgb(70, 66, 60);
            return col;
        });
        groundEllipse(cr, c, gx, gy, 22, r);
        iso::fillOutlined(cr, rgb(160, 116, 70), 1.8);
        cairo_new_path(cr);
        const Pt b = c.at(gx, gy, 0), t = c.at(gx, gy, 22);
        const double rx = r * 45.25 * kScale;
        cairo_move_to(cr, b.x - rx, b.y);
        cairo_line_to(cr, t.x - rx, t.y);
        cairo_move_to(cr, b.x + rx, b.y);
        cairo_line_to(cr, t.x + rx, t.y);
        iso::outline(cr, 1.8);
        cairo_new_path(cr);
    }
}

void crates(IsoCanvas& c) {
    cairo_t* cr = c.cr();
    auto crate = [&](double x0, double y0, double s, double z0) {
        const double x1 = x0 + s, y1 = y0 + s, hz = s * 60;
        const Face f = iso::wall(c, x0, y1, x1, y1, z0, z0 + hz);
        const Face g = iso::wall(c, x1, y1, x1, y0, z0, z0 + hz);
        const Face t = iso::makeFace(c.at(x0, y1, z0 + hz), c.at(x1, y1, z0 + hz), c.at(x0, y0, z0 + hz));
        const Col wood = rgb(150, 110, 64);
        iso::paintOutlined(cr, g, iso::plankTexture(191, wood, false), 0.65);
        iso::paintOutlined(cr, f, iso::plankTexture(192, wood, false), 1.0);
        iso::paintOutlined(cr, t, iso::plankTexture(193, wood, true), 1.15);
        cairo_new_path(cr);
    };
    crate(0.15, 0.3, 0.45, 0);
    crate(0.55, 0.1, 0.35, 0);
    crate(0.25, 0.35, 0.3, 27);
}

// --- The sheet and the atlas ------------------------------------------------------------------

struct PartArt {
    Picture picture;
    int anchorX = 0, anchorY = 0;
    bool allGround = false;  // every block with paint goes to the ground (a bridge deck)
    bool noGround = false;   // drawn wholly on top (the bridge's near railing)
};

struct ObjectArt {
    std::string name;
    int cellsX = 1, cellsY = 1;
    std::vector<maps::AtlasCell> cells;
    std::vector<PartArt> parts;
};

// A picture with room around its footprint: `left`/`right` pixels beyond its corners, `below`
// under its bottom corner, `height` in all.
IsoCanvas canvasFor(int cellsX, int cellsY, int left, int right, int below, int height) {
    const int width = 32 * (cellsX + cellsY) + left + right;
    const int anchorX = left + 32 * cellsY - 32;
    const int anchorY = height - below - 16 * (cellsX + cellsY);
    return IsoCanvas(width, height, anchorX, anchorY);
}

// Cuts a part down to its painted rectangle.
PartArt cropped(IsoCanvas& c, bool allGround = false, bool noGround = false) {
    Picture p = c.finish();
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* q = &p.rgb[static_cast<std::size_t>((y * p.width + x) * 3)];
            if (q[0] == kKeyR && q[1] == kKeyG && q[2] == kKeyB) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    PartArt out;
    out.allGround = allGround;
    out.noGround = noGround;
    if (x1 < 0) {
        out.picture = p;
        out.anchorX = c.anchorX();
        out.anchorY = c.anchorY();
        return out;
    }
    Picture q;
    q.width = x1 - x0 + 1;
    q.height = y1 - y0 + 1;
    q.rgb.resize(static_cast<std::size_t>(q.width) * q.height * 3);
    for (int y = 0; y < q.height; ++y)
        std::copy_n(&p.rgb[static_cast<std::size_t>(((y0 + y) * p.width + x0) * 3)], q.width * 3,
                    &q.rgb[static_cast<std::size_t>(y * q.width * 3)]);
    out.picture = q;
    out.anchorX = c.anchorX() - x0;
    out.anchorY = c.anchorY() - y0;
    return out;
}

std::vector<maps::AtlasCell> blockAll(int cx, int cy) {
    std::vector<maps::AtlasCell> out;
    for (int x = 0; x < cx; ++x)
        for (int y = 0; y < cy; ++y) out.push_back({x, y, false});
    return out;
}

ObjectArt single(const std::string& name, int cx, int cy, std::vector<maps::AtlasCell> cells, IsoCanvas&& c,
                 const std::function<void(IsoCanvas&)>& paint) {
    paint(c);
    ObjectArt o{name, cx, cy, std::move(cells), {}};
    o.parts.push_back(cropped(c));
    return o;
}

std::vector<ObjectArt> paintObjects() {
    std::vector<ObjectArt> out;
    auto houseArt = [&](const std::string& name, House h) {
        out.push_back(single(name, h.cellsX, h.cellsY, blockAll(h.cellsX, h.cellsY),
                             canvasFor(h.cellsX, h.cellsY, 16, 16, 6, 16 * (h.cellsX + h.cellsY) + static_cast<int>(h.wallHeight + h.roofRise) + 40),
                             [h](IsoCanvas& c) { house(c, h); }));
    };
    House cottage;
    cottage.seed = 11;
    houseArt("cottage", cottage);
    House cottage2;
    cottage2.seed = 12;
    cottage2.ridgeAlongX = false;
    cottage2.thatched = false;
    cottage2.roof = rgb(132, 60, 40);
    cottage2.plasterCol = rgb(214, 196, 160);
    houseArt("cottage_red", cottage2);
    House cottage3;
    cottage3.seed = 13;
    cottage3.plasterCol = rgb(228, 216, 186);
    cottage3.stone = rgb(140, 134, 124);
    cottage3.wood = rgb(72, 50, 32);
    cottage3.chimney = false;
    houseArt("cottage_white", cottage3);
    House elder;
    elder.cellsX = 3;
    elder.cellsY = 3;
    elder.wallHeight = 58;
    elder.plinth = 22;
    elder.roofRise = 40;
    elder.thatched = false;
    elder.roof = rgb(78, 84, 104);
    elder.plasterCol = rgb(230, 214, 178);
    elder.seed = 21;
    houseArt("elder_house", elder);
    out.push_back(single("shop", 3, 2, blockAll(3, 2), canvasFor(3, 2, 16, 40, 6, 80 + 40 + 40 + 40), shop));

    const struct {
        const char* name;
        Goods goods;
        Col stripe;
    } stalls[] = {{"stall_potions", Goods::Potions, rgb(150, 46, 40)},   {"stall_weapons", Goods::Weapons, rgb(60, 70, 120)},
                  {"stall_armour", Goods::Armour, rgb(70, 110, 60)},     {"stall_ornaments", Goods::Ornaments, rgb(150, 110, 40)},
                  {"stall_books", Goods::Books, rgb(110, 60, 120)},      {"stall_bags", Goods::Bags, rgb(160, 90, 40)}};
    for (const auto& s : stalls) {
        const Goods g = s.goods;
        const Col stripe = s.stripe;
        out.push_back(single(s.name, 2, 1, blockAll(2, 1), canvasFor(2, 1, 20, 20, 6, 48 + 70),
                             [g, stripe](IsoCanvas& c) { stall(c, g, stripe); }));
    }

    for (int i = 0; i < 3; ++i) {
        const double size = 1.0 - 0.12 * i;
        out.push_back(single("oak" + std::to_string(i + 1), 1, 1, blockAll(1, 1), canvasFor(1, 1, 70, 70, 8, 200),
                             [i, size](IsoCanvas& c) { oak(c, 301 + static_cast<std::uint32_t>(i) * 17, size); }));
        out.push_back(single("pine" + std::to_string(i + 1), 1, 1, blockAll(1, 1), canvasFor(1, 1, 50, 50, 8, 190),
                             [i, size](IsoCanvas& c) { pine(c, 401 + static_cast<std::uint32_t>(i) * 17, size); }));
    }
    for (int i = 0; i < 2; ++i)
        out.push_back(single("birch" + std::to_string(i + 1), 1, 1, blockAll(1, 1), canvasFor(1, 1, 50, 50, 8, 190),
                             [i](IsoCanvas& c) { birch(c, 501 + static_cast<std::uint32_t>(i) * 17); }));
    for (int i = 0; i < 2; ++i)
        out.push_back(single("bush" + std::to_string(i + 1), 1, 1, blockAll(1, 1), canvasFor(1, 1, 30, 30, 8, 80),
                             [i](IsoCanvas& c) { bush(c, 601 + static_cast<std::uint32_t>(i) * 17); }));
    out.push_back(single("boulder", 1, 1, blockAll(1, 1), canvasFor(1, 1, 20, 20, 8, 80),
                         [](IsoCanvas& c) { rock(c, 701, 1.0, false); }));
    out.push_back(single("mossy_rock", 1, 1, blockAll(1, 1), canvasFor(1, 1, 20, 20, 8, 80),
                         [](IsoCanvas& c) { rock(c, 702, 0.8, true); }));
    out.push_back(single("stones", 1, 1, blockAll(1, 1), canvasFor(1, 1, 20, 20, 8, 70),
                         [](IsoCanvas& c) { rock(c, 703, 0.55, false); }));
    out.push_back(single("fence_x", 1, 1, blockAll(1, 1), canvasFor(1, 1, 12, 12, 8, 70),
                         [](IsoCanvas& c) { fence(c, true); }));
    out.push_back(single("fence_y", 1, 1, blockAll(1, 1), canvasFor(1, 1, 12, 12, 8, 70),
                         [](IsoCanvas& c) { fence(c, false); }));
    out.push_back(single("well", 1, 1, blockAll(1, 1), canvasFor(1, 1, 20, 20, 8, 120), well));
    out.push_back(single("barrels", 1, 1, blockAll(1, 1), canvasFor(1, 1, 12, 12, 8, 70), barrels));
    out.push_back(single("crates", 1, 1, blockAll(1, 1), canvasFor(1, 1, 12, 12, 8, 80), crates));
    out.push_back(single("tent", 2, 2, blockAll(2, 2), canvasFor(2, 2, 30, 30, 8, 140),
                         [](IsoCanvas& c) { tent(c, rgb(150, 130, 96), 801); }));
    out.push_back(single("tent_dark", 2, 2, blockAll(2, 2), canvasFor(2, 2, 30, 30, 8, 140),
                         [](IsoCanvas& c) { tent(c, rgb(110, 92, 70), 802); }));
    out.push_back(single("campfire", 1, 1, blockAll(1, 1), canvasFor(1, 1, 12, 12, 8, 80), campfire));
    out.push_back(single("tower_ruin", 3, 3, blockAll(3, 3), canvasFor(3, 3, 20, 20, 8, 300), towerRuin));
    out.push_back(single("ruin_wall", 1, 1, blockAll(1, 1), canvasFor(1, 1, 10, 10, 8, 90),
                         [](IsoCanvas& c) { ruinWall(c, 901); }));

    // The bridge: four cells along X over a stream; its cells are walkable.
    {
        ObjectArt b{"bridge", 4, 1, {}, {}};
        for (int x = 0; x < 4; ++x) b.cells.push_back({x, 0, true});
        IsoCanvas deck = canvasFor(4, 1, 16, 16, 16, 120);
        bridge(deck, 4, false);
        b.parts.push_back(cropped(deck, true));
        IsoCanvas rail = canvasFor(4, 1, 16, 16, 16, 120);
        bridge(rail, 4, true);
        b.parts.push_back(cropped(rail, false, true));
        out.push_back(std::move(b));
    }
    return out;
}

// The ground pieces of a part: the 64x32 blocks of its picture where a figure standing on a
// cell in front of the object (next to its footprint's two front sides, or at its front corner;
// a 64x96 frame on the cell's box, reaching 64 pixels above the front edges) overlaps it: the
// object's base. They go to the ground layer, under the roles, so
// that such a figure is drawn over them. A block must be at least half painted and lie mostly
// in that front band, so that moving it opens few holes in what lies behind; in the two rows at
// the object's foot (a trunk among its undergrowth, a well's ring) a quarter will do, since
// little of what stands behind reaches down there. A bridge deck gives every block it paints.
std::vector<maps::AtlasPart::Piece> piecesOf(const ObjectArt& o, const PartArt& part) {
    std::vector<maps::AtlasPart::Piece> out;
    const Picture& p = part.picture;
    if (part.noGround) return out;
    auto painted = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) return false;
        const std::uint8_t* q = &p.rgb[static_cast<std::size_t>((y * p.width + x) * 3)];
        return !(q[0] == kKeyR && q[1] == kKeyG && q[2] == kKeyB);
    };
    struct Frame {
        int x0, y0, x1, y1;
    };
    std::vector<Frame> front;
    auto frameOf = [&](int cx, int cy) {
        const int bx = part.anchorX + 32 * (cx - cy), by = part.anchorY + 16 * (cx + cy);
        front.push_back({bx, by + 32 - 96, bx + 64, by + 32});
    };
    for (int y = 0; y < o.cellsY; ++y) frameOf(o.cellsX, y);
    for (int x = 0; x < o.cellsX; ++x) frameOf(x, o.cellsY);
    frameOf(o.cellsX, o.cellsY);
    // The footprint's front edges: from its left corner down to its bottom corner and up to its
    // right corner. A figure on a cell in front reaches 64 pixels above them.
    const double lx = part.anchorX + 32 - 32.0 * o.cellsY, ly = part.anchorY + 16.0 * o.cellsY;
    const double bx = part.anchorX + 32 + 32.0 * (o.cellsX - o.cellsY), by = part.anchorY + 16.0 * (o.cellsX + o.cellsY);
    const double rx = part.anchorX + 32 + 32.0 * o.cellsX, ry = part.anchorY + 16.0 * o.cellsX;
    auto edgeAt = [&](double x) {
        if (x <= lx) return ly;
        if (x <= bx) return ly + (x - lx) / 2;
        if (x <= rx) return by - (x - bx) / 2;
        return ry;
    };
    auto inFront = [&](int x, int y) {
        if (y + 0.5 < edgeAt(x + 0.5) - 64) return false;
        for (const Frame& f : front)
            if (x >= f.x0 && x < f.x1 && y >= f.y0 && y < f.y1) return true;
        return false;
    };
    struct Block {
        int x, y, band;
    };
    // The footprint's bottom corner: where the block rows end.
    const int rowEnd = part.anchorY + 16 * (o.cellsX + o.cellsY);
    std::vector<Block> best;
    int bestScore = -1;
    // Try the block grid at four horizontal offsets and keep the one covering the most of the
    // band. Blocks may reach past the picture's edges into the transparent margin the sheet
    // keeps around every part.
    for (int shift = 0; shift < 64; shift += 16) {
        std::vector<Block> chosen;
        int score = 0;
        for (int gy = rowEnd - 32; gy > -32; gy -= 32)
            for (int gx = -shift - 64; gx < p.width; gx += 64) {
                const int x = gx, y = gy;
                int paint = 0, band = 0;
                for (int j = 0; j < 32; ++j)
                    for (int i = 0; i < 64; ++i)
                        if (painted(x + i, y + j)) {
                            ++paint;
                            band += inFront(x + i, y + j);
                        }
                if (paint == 0) continue;
                const int needed = gy + 64 >= rowEnd ? 64 * 32 * 25 / 100 : 64 * 32 * 50 / 100;
                const bool take = part.allGround || (paint >= needed && band * 2 >= paint);
                if (take) {
                    chosen.push_back({x, y, band});
                    score += band;
                }
            }
        if (score > bestScore) {
            bestScore = score;
            best = chosen;
        }
    }
    std::sort(best.begin(), best.end(), [](const Block& a, const Block& b) { return a.band > b.band; });
    if (best.size() > static_cast<std::size_t>(kMaxPieces)) best.resize(kMaxPieces);
    for (const Block& b : best) out.push_back({b.x, b.y});
    return out;
}

struct Sheet {
    Picture picture;
    maps::Atlas atlas;
};

// Shelf packing of every part into obj.bmp, tallest first, each with a transparent margin of
// a ground piece's size around it (pieces may reach into it).
constexpr int kMarginX = 64, kMarginY = 32;

Sheet buildSheet() {
    const std::vector<ObjectArt> objects = paintObjects();
    struct Item {
        std::size_t object, part;
        int x = 0, y = 0;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (std::size_t j = 0; j < objects[i].parts.size(); ++j) items.push_back({i, j});
    std::vector<Item> order = items;
    std::stable_sort(order.begin(), order.end(), [&](const Item& a, const Item& b) {
        return objects[a.object].parts[a.part].picture.height > objects[b.object].parts[b.part].picture.height;
    });
    int x = kMarginX, y = kMarginY, shelf = 0;
    for (Item& it : order) {
        const Picture& p = objects[it.object].parts[it.part].picture;
        if (x + p.width + kMarginX > kSheetWidth) {
            x = kMarginX;
            y += shelf + kMarginY;
            shelf = 0;
        }
        it.x = x;
        it.y = y;
        x += p.width + kMarginX;
        shelf = std::max(shelf, p.height);
    }
    y += kMarginY;
    const int height = std::min(kSheetMaxHeight, ((y + shelf + 31) / 32) * 32);
    Sheet s;
    s.picture.width = kSheetWidth;
    s.picture.height = height;
    s.picture.rgb.assign(static_cast<std::size_t>(kSheetWidth) * height * 3, 0);
    for (std::size_t i = 0; i < s.picture.rgb.size(); i += 3) {
        s.picture.rgb[i] = kKeyR, s.picture.rgb[i + 1] = kKeyG, s.picture.rgb[i + 2] = kKeyB;
    }
    for (const ObjectArt& o : objects) s.atlas.objects.push_back({o.name, {}, o.cells});
    for (const Item& it : items) {
        // Place in painting order per object: find this item's packed place.
        const Item* placed = nullptr;
        for (const Item& p : order)
            if (p.object == it.object && p.part == it.part) placed = &p;
        const ObjectArt& o = objects[it.object];
        const PartArt& part = o.parts[it.part];
        const Picture& p = part.picture;
        for (int yy = 0; yy < p.height && placed->y + yy < height; ++yy)
            std::copy_n(&p.rgb[static_cast<std::size_t>(yy * p.width * 3)], p.width * 3,
                        &s.picture.rgb[static_cast<std::size_t>(((placed->y + yy) * kSheetWidth + placed->x) * 3)]);
        maps::AtlasPart ap;
        ap.x = placed->x;
        ap.y = placed->y;
        ap.width = p.width;
        ap.height = p.height;
        ap.anchorX = part.anchorX;
        ap.anchorY = part.anchorY;
        for (const maps::AtlasPart::Piece& q : piecesOf(o, part)) ap.pieces.push_back({placed->x + q.u, placed->y + q.v});
        s.atlas.objects[it.object].parts.push_back(ap);
    }
    return s;
}

const Sheet& sheet() {
    static const Sheet s = buildSheet();
    return s;
}

}  // namespace

std::vector<Recipe> tilesPackageRecipes() {
    std::vector<Recipe> out = tileRecipes();
    out.push_back({"obj.bmp", [] { return sheet().picture; }});
    return out;
}

std::string objectAtlas() { return maps::formatAtlas(sheet().atlas); }

}  // namespace tools::art
