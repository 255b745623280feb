// The pack panels' pictures: a carved walnut case with gold studs, a parchment plaque for the
// title the game writes in black, a tooled leather field and a bronze-rimmed socket under every
// cell of the 3x3, 4x4 and 5x5 grids; and the close button of their corner.
#include <cmath>
#include <string>
#include <vector>

#include "Brush.h"
#include "Layout.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace layout = tools::layout;

namespace {

Col caseWood(int x, int y, std::uint32_t seed) { return woodAt(x, y, seed, rgb(132, 84, 44), rgb(58, 32, 14)); }
Col leather(int x, int y, std::uint32_t seed) {
    // Tooled leather: a dark hide with a faint pebbled grain.
    const double grain = fbm(x / 3.0, y / 3.0, 2, seed) * 0.5 + hashUnit(x, y, seed + 1) * 0.2;
    return mix(rgb(104, 52, 30), rgb(52, 24, 12), std::clamp(0.25 + grain, 0.0, 1.0));
}
Col plaque(int x, int y, std::uint32_t seed) { return parchmentAt(x, y, seed, rgb(246, 230, 190), rgb(206, 176, 122)); }

// The case: rounded walnut with a light bevel above and a shadow below, a dark outline, a carved
// groove along the edge and gold studs at the corners.
void woodenCase(Canvas& canvas, std::uint32_t seed) {
    cairo_t* cr = canvas.cr();
    const int w = canvas.width(), h = canvas.height();
    Texture wood(w, h, [&](int x, int y) { return caseWood(x, y, seed); });
    roundedRect(cr, 1, 1, w - 2, h - 2, 12);
    wood.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    shadeInside(cr, 0, 0, w * 0.25, h,
                {{0, rgb(255, 236, 200, 0.22)}, {0.6, rgb(0, 0, 0, 0)}, {1, rgb(0, 0, 0, 0.35)}});
    stroke(cr, rgb(28, 14, 6), 2);
    // The groove: a dark cut with a light lip below it.
    roundedRect(cr, 5.5, 5.5, w - 11, h - 11, 9);
    stroke(cr, rgb(30, 16, 6, 0.8), 1.5);
    roundedRect(cr, 6.5, 6.5, w - 13, h - 13, 8);
    stroke(cr, rgb(236, 196, 140, 0.25), 1);
    for (double x : {7.0, w - 7.0})
        for (double y : {7.0, h - 7.0}) {
            disc(cr, x, y, 3.5, rgb(36, 18, 4));
            goldDisc(cr, x, y, 2.6, 3, 1.15);
        }
}

// A parchment plaque with cut corners and gold trim, for a title drawn in black.
void titlePlaque(cairo_t* cr, const layout::Box& b, std::uint32_t seed) {
    cutRect(cr, b.x + 2, b.y + 3, b.w, b.h, 7);
    fill(cr, rgb(0, 0, 0, 0.45));
    Texture vellum(b.x + b.w, b.y + b.h, [seed](int x, int y) { return plaque(x, y, seed); });
    cutRect(cr, b.x, b.y, b.w, b.h, 7);
    vellum.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    shadeInside(cr, 0, b.y, 0, b.y + b.h, {{0, rgb(255, 255, 240, 0.25)}, {1, rgb(90, 50, 10, 0.25)}});
    goldTrim(cr, b.y, b.y + b.h, 1.5);
    cairo_new_path(cr);
    // Small gold leaves at the plaque's ends.
    for (int side = -1; side <= 1; side += 2) {
        const double cx = side < 0 ? b.x + 34 : b.x + b.w - 34, cy = b.y + b.h / 2.0;
        cairo_move_to(cr, cx - 6, cy);
        cairo_curve_to(cr, cx - 2, cy - 5, cx + 2, cy - 5, cx + 6, cy);
        cairo_curve_to(cr, cx + 2, cy + 5, cx - 2, cy + 5, cx - 6, cy);
        cairo_close_path(cr);
        gildWithEdge(cr, rgb(70, 40, 10), 1.2, cy - 5, cy + 5, 1.05);
    }
}

// A carved recess with a gold rosette in its middle, for the case's side beside a narrow grid.
void sidePanel(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, 4);
    fill(cr, rgb(30, 14, 4, 0.55));
    roundedRect(cr, x + 1.5, y + 1.5, w - 2, h - 2, 3);
    stroke(cr, rgb(236, 196, 140, 0.22), 1);
    const double cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) / 2 - 4;
    for (int petal = 0; petal < 8; ++petal) {
        const double a = petal * M_PI / 4;
        cairo_save(cr);
        cairo_translate(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55);
        cairo_rotate(cr, a);
        cairo_scale(cr, 1.0, 0.5);
        cairo_arc(cr, 0, 0, r * 0.45, 0, 2 * M_PI);
        cairo_restore(cr);
        gildWithEdge(cr, rgb(60, 34, 8), 1.2, cy - r, cy + r, 0.95);
    }
    disc(cr, cx, cy, r * 0.3, rgb(60, 34, 8));
    goldDisc(cr, cx, cy, r * 0.22, r * 0.3, 1.2);
    // Carved flutes above and below the rosette.
    for (double dy : {-1.0, 1.0}) {
        const double y0 = cy + dy * (r + 6), y1 = dy < 0 ? y + 8 : y + h - 8;
        if ((y1 - y0) * dy < 8) continue;
        for (double fxo : {-4.0, 0.0, 4.0}) {
            cairo_move_to(cr, cx + fxo, y0);
            cairo_line_to(cr, cx + fxo, y1);
            stroke(cr, rgb(24, 12, 4, 0.7), 1.5);
            cairo_move_to(cr, cx + fxo + 1.2, y0);
            cairo_line_to(cr, cx + fxo + 1.2, y1);
            stroke(cr, rgb(236, 196, 140, 0.25), 0.8);
        }
    }
}

}  // namespace

Picture packPanel(int grid) {
    const layout::PackGrid& g = layout::kPackGrids[grid];
    const int w = layout::kPackPanelW, h = g.h;
    const std::uint32_t seed = 500 + static_cast<std::uint32_t>(grid) * 7;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    woodenCase(canvas, seed);

    // The leather field under the grid, set into the case with a gold edge.
    const double span = g.side * layout::kPackCell + (g.side - 1) * g.dis;
    const double fx = g.firstX - 10, fy = g.firstY - 8, fw = span + 20, fh = span + 16;
    Texture hide(w, h, [seed](int x, int y) { return leather(x, y, seed + 3); });
    roundedRect(cr, fx, fy, fw, fh, 5);
    hide.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {
        roundedRect(cr, fx + i + 0.5, fy + i + 0.5, fw - 2 * i - 1, fh - 2 * i - 1, 5);
        stroke(cr, rgb(0, 0, 0, 0.45 * (5 - i) / 10.0), 1);
    }
    // A tooled line inside the field's edge.
    roundedRect(cr, fx + 4.5, fy + 4.5, fw - 9, fh - 9, 3);
    setSource(cr, rgb(170, 110, 60, 0.35));
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, std::vector<double>{3, 2}.data(), 2, 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_restore(cr);
    roundedRect(cr, fx - 0.5, fy - 0.5, fw + 1, fh + 1, 5.5);
    goldTrim(cr, fy, fy + fh, 1.2);
    cairo_new_path(cr);

    // Beside a grid narrower than the case, carved side panels fill the wood.
    const double side = fx - 12;
    if (side >= 14) {
        sidePanel(cr, 9, fy, side, fh);
        sidePanel(cr, w - 9 - side, fy, side, fh);
    }

    for (int row = 0; row < g.side; ++row)
        for (int col = 0; col < g.side; ++col)
            cellSocket(cr, g.firstX + col * (layout::kPackCell + g.dis), g.firstY + row * (layout::kPackCell + g.dis),
                       layout::kPackCell);

    titlePlaque(cr, layout::kPackTitleBand, seed + 5);
    return canvas.finish(true);
}

std::vector<Recipe> packPanelRecipes() {
    std::vector<Recipe> r;
    static const char* const names[3] = {"pack_3x3.bmp", "pack_4x4.bmp", "pack_5x5.bmp"};
    for (int grid = 0; grid < 3; ++grid) r.push_back({names[grid], [grid] { return packPanel(grid); }});
    r.push_back({"pack_close.bmp", [] { return closeButton(layout::kPackClose.w); }});
    return r;
}

}  // namespace tools::art
