// Wooden buttons with gold trim and carved captions, and the small knobs of the panels.
#include <cmath>

#include "Brush.h"
#include "Paint.h"
#include "Recipes.h"

namespace tools::art {

namespace {

void arrowPath(cairo_t* cr, Arrow arrow, double cx, double cy, double s) {
    // The path is cleared first, so Arrow::None leaves an empty path. Each arrow is a triangle
    // with its tip s from the centre and a base 2s wide, 0.7s behind the centre.
    cairo_new_path(cr);
    switch (arrow) {
        case Arrow::Up:
            cairo_move_to(cr, cx, cy - s);
            cairo_line_to(cr, cx + s, cy + s * 0.7);
            cairo_line_to(cr, cx - s, cy + s * 0.7);
            break;
        case Arrow::Down:
            cairo_move_to(cr, cx, cy + s);
            cairo_line_to(cr, cx - s, cy - s * 0.7);
            cairo_line_to(cr, cx + s, cy - s * 0.7);
            break;
        case Arrow::Left:
            cairo_move_to(cr, cx - s, cy);
            cairo_line_to(cr, cx + s * 0.7, cy - s);
            cairo_line_to(cr, cx + s * 0.7, cy + s);
            break;
        case Arrow::Right:
            cairo_move_to(cr, cx + s, cy);
            cairo_line_to(cr, cx - s * 0.7, cy + s);
            cairo_line_to(cr, cx - s * 0.7, cy - s);
            break;
        case Arrow::None:
            return;
    }
    cairo_close_path(cr);
}

void goldArrow(cairo_t* cr, Arrow arrow, double cx, double cy, double s, double brightness) {
    // A dark translucent copy 0.8 right and down is filled first as a shadow, then the gilded
    // triangle goes on top. Save and restore keep the round join from reaching later strokes.
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    arrowPath(cr, arrow, cx + 0.8, cy + 0.8, s);
    fill(cr, rgb(30, 16, 4, 0.7));
    arrowPath(cr, arrow, cx, cy, s);
    gildWithEdge(cr, rgb(46, 26, 8), 2, cy - s, cy + s, brightness);
    cairo_restore(cr);
}

void stud(cairo_t* cr, double cx, double cy, double r) {
    // A dark disc 1 wider gives the rim, and the gold highlight sits 0.4r up and left of the
    // centre.
    disc(cr, cx, cy, r + 1, rgb(40, 22, 6));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    radialSource(cr, cx - r * 0.4, cy - r * 0.4, 0, cx, cy, r,
                 {{0, rgb(255, 244, 190)}, {0.5, rgb(214, 160, 60)}, {1, rgb(110, 66, 18)}});
    cairo_fill(cr);
}

}  // namespace

Picture plankButton(int w, int h, const std::string& caption, bool hover, std::uint32_t seed, double fontSize,
                    Arrow arrow) {
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    // The corner radius is capped at 8 and at a quarter of the height, so h 24 gives 6.
    const double r = std::min(8.0, h / 4.0);
    const Col light = hover ? rgb(204, 146, 84) : rgb(164, 108, 58);
    const Col dark = hover ? rgb(128, 80, 38) : rgb(92, 54, 26);
    Texture wood(w, h, [&](int x, int y) { return woodAt(x, y, seed, light, dark); });

    roundedRect(cr, 1, 1, w - 2, h - 2, r);
    wood.use(cr, 0, 0);
    // Preserving the path lets the shading and the edge stroke follow the same rounded outline.
    cairo_fill_preserve(cr);
    // Rounded edge: light along the top, shade along the bottom.
    shadeInside(cr, 0, 0, 0, h,
                {{0, rgb(255, 230, 180, 0.35)},
                 {0.25, rgb(255, 230, 180, 0.0)},
                 {0.7, rgb(0, 0, 0, 0.0)},
                 {1, rgb(0, 0, 0, 0.45)}});
    // Dark outer edge, so that the keyed outline stays crisp on any background.
    stroke(cr, rgb(44, 24, 8), 2);
    // Gold inlay.
    roundedRect(cr, 4.5, 4.5, w - 9, h - 9, std::max(2.0, r - 3));
    goldTrim(cr, 4, h - 4, hover ? 1.6 : 1.2);
    // Clears the path so that the arcs of the studs do not join a leftover path with a connecting
    // line.
    cairo_new_path(cr);
    // Studs sit 12 in from each side, only on buttons at least 120 wide.
    if (w >= 120) {
        stud(cr, 12, h / 2.0, 3);
        stud(cr, w - 12, h / 2.0, 3);
    }

    setFont(cr, Face::SerifBold, fontSize);
    double cx = w / 2.0;
    // An empty caption counts as width 0, so only the arrow and the gap are centred.
    const double textW = caption.empty() ? 0 : textWidth(cr, caption);
    if (arrow == Arrow::Left || arrow == Arrow::Right) {
        // Arrow and word side by side, centred together.
        const double gap = 6, s = fontSize * 0.32;
        // Example: textW 60 and fontSize 20 give s 6.4 and total 78.8. On w 160, left is 40.6, a
        // left arrow centres at 47, and the text centre is 40.6 + 12.8 + 6 + 30 = 89.4.
        const double total = textW + gap + 2 * s;
        const double left = (w - total) / 2;
        if (arrow == Arrow::Left) {
            goldArrow(cr, arrow, left + s, h / 2.0, s, hover ? 1.15 : 1.0);
            cx = left + 2 * s + gap + textW / 2;
        } else {
            goldArrow(cr, arrow, left + textW + gap + s, h / 2.0, s, hover ? 1.15 : 1.0);
            cx = left + textW / 2;
        }
    }
    if (!caption.empty()) {
        const double base = centredBaseline(cr, h / 2.0);
        if (hover) {
            goldText(cr, caption, cx, base, Align::Centre, 1.1, 1.2);
        } else {
            carvedText(cr, caption, cx, base, Align::Centre, rgb(244, 228, 186), rgb(30, 14, 4, 0.9),
                       rgb(255, 240, 200, 0.25));
        }
    }
    if (hover && w >= 120) {
        // Small gold diamonds beside the caption mark the chosen button.
        for (int side = -1; side <= 1; side += 2) {
            // Each diamond sits 14 beyond an end of the caption, measured from cx, which is the
            // text centre even beside an arrow.
            const double dx = cx + side * (textW / 2 + 14);
            gildedDiamond(cr, dx, h / 2.0, 5, rgb(40, 20, 6), 1.5, 1.2);
        }
    }
    return canvas.finish(true);
}

Picture knobButton(int size, Arrow arrow) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    Texture wood(size, size, [&](int x, int y) { return woodAt(x, y, 71, rgb(160, 104, 56), rgb(90, 52, 24)); });
    roundedRect(cr, 1, 1, size - 2, size - 2, 6);
    wood.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    shadeInside(cr, 0, 0, size, size,
                {{0, rgb(255, 230, 180, 0.35)}, {0.5, rgb(0, 0, 0, 0.0)}, {1, rgb(0, 0, 0, 0.5)}});
    stroke(cr, rgb(44, 24, 8), 2);
    roundedRect(cr, 4, 4, size - 8, size - 8, 3);
    goldTrim(cr, 4, size - 4, 1);
    cairo_new_path(cr);
    // The arrow is 0.24 of the knob size, so a size of 30 gives s 7.2. Up arrows are moved 1 down
    // and Down arrows 1 up.
    goldArrow(cr, arrow, size / 2.0, size / 2.0 + (arrow == Arrow::Up ? 1 : arrow == Arrow::Down ? -1 : 0),
              size * 0.24, 1.0);
    return canvas.finish(true);
}

Picture closeButton(int size) {
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    // The rings step inward: dark to r, gold to r - 1.5, red to r - 3.5. This leaves a 1.5 wide
    // dark edge and a 2 wide gold band.
    const double c = size / 2.0, r = size / 2.0 - 1;
    disc(cr, c, c, r, rgb(40, 20, 6));
    cairo_arc(cr, c, c, r - 1.5, 0, 2 * M_PI);
    goldSource(cr, 0, size);
    cairo_fill(cr);
    cairo_arc(cr, c, c, r - 3.5, 0, 2 * M_PI);
    radialSource(cr, c - 3, c - 3, 1, c, c, r - 3, {{0, rgb(206, 70, 50)}, {1, rgb(110, 20, 14)}});
    cairo_fill(cr);
    const double d = size * 0.2;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The same cross is stroked twice: 4 wide in dark, then 2.2 wide in light on top, leaving
    // about 0.9 of dark outline on each side. The arms reach 0.2 of the size from the centre.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, c - d, c - d);
        cairo_line_to(cr, c + d, c + d);
        cairo_move_to(cr, c + d, c - d);
        cairo_line_to(cr, c - d, c + d);
        if (pass == 0) {
            setSource(cr, rgb(50, 8, 4));
            cairo_set_line_width(cr, 4);
        } else {
            setSource(cr, rgb(250, 232, 190));
            cairo_set_line_width(cr, 2.2);
        }
        cairo_stroke(cr);
    }
    return canvas.finish(true);
}

}  // namespace tools::art
