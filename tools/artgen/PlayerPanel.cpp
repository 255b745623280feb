// The player panel's pictures: the carved walnut strip at the foot of the screen (a left
// shoulder with the skill socket, the level and money plates and the three gauge troughs, a tab
// for the page buttons, the row of nine numbered quick-slot sockets along the body, a right
// shoulder with the four equipment sockets, and transparent gaps between them where clicks reach
// the map); the five page buttons, small lacquered plaques with a gold emblem each; and the frame
// of the skill slot, which gives the skill button its size.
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

Col stripWood(int x, int y, std::uint32_t seed) { return woodAt(x, y, seed, rgb(128, 80, 42), rgb(54, 30, 12)); }

// The strip's outline: the body, the shoulders and the tab, joined by small concave fillets.
void stripPath(cairo_t* cr) {
    const double body = layout::kStripBodyTop, f = 6;
    const layout::Box l = layout::kStripLeftShoulder, t = layout::kStripTab, r = layout::kStripRightShoulder;
    const double W = layout::kStrip.w, H = layout::kStrip.h;
    cairo_new_path(cr);
    cairo_arc(cr, 5, 5, 5, M_PI, 1.5 * M_PI);
    cairo_arc(cr, l.x + l.w - 12, 12, 12, 1.5 * M_PI, 2 * M_PI);
    cairo_arc_negative(cr, l.x + l.w + f, body - f, f, M_PI, 0.5 * M_PI);
    cairo_arc_negative(cr, t.x - f, body - f, f, 0.5 * M_PI, 0);
    cairo_arc(cr, t.x + 8, 8, 8, M_PI, 1.5 * M_PI);
    cairo_arc(cr, t.x + t.w - 8, 8, 8, 1.5 * M_PI, 2 * M_PI);
    cairo_arc_negative(cr, t.x + t.w + f, body - f, f, M_PI, 0.5 * M_PI);
    cairo_arc_negative(cr, r.x - f, body - f, f, 0.5 * M_PI, 0);
    cairo_arc(cr, r.x + 12, 12, 12, M_PI, 1.5 * M_PI);
    cairo_arc(cr, W - 5, 5, 5, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, W - 5, H - 5, 5, 0, 0.5 * M_PI);
    cairo_arc(cr, 5, H - 5, 5, 0.5 * M_PI, M_PI);
    cairo_close_path(cr);
}

// A dark inset plate with a gold edge, for the white level and the cyan money the game writes.
void plate(cairo_t* cr, const layout::Box& b, std::uint32_t seed) {
    Texture inlay(b.x + b.w, b.y + b.h, [seed](int x, int y) {
        return woodAt(x, y, seed, rgb(58, 34, 20), rgb(22, 12, 6));
    });
    roundedRect(cr, b.x, b.y, b.w, b.h, 5);
    inlay.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, b.x + i + 0.5, b.y + i + 0.5, b.w - 2 * i - 1, b.h - 2 * i - 1, 5);
        stroke(cr, rgb(0, 0, 0, 0.45 - 0.13 * i), 1);
    }
    cairo_restore(cr);
    roundedRect(cr, b.x - 0.5, b.y - 0.5, b.w + 1, b.h + 1, 5.5);
    goldTrim(cr, b.y, b.y + b.h, 1.1);
    cairo_new_path(cr);
}

// The recess a gauge fills: a near-black channel with a bronze rim just outside the bar.
void trough(cairo_t* cr, const layout::Box& b) {
    cairo_rectangle(cr, b.x - 2, b.y - 2, b.w + 4, b.h + 4);
    linearSource(cr, 0, b.y - 2, 0, b.y + b.h + 2, {{0, rgb(70, 40, 14)}, {1, rgb(214, 170, 96)}});
    cairo_fill(cr);
    cairo_rectangle(cr, b.x - 1, b.y - 1, b.w + 2, b.h + 2);
    linearSource(cr, 0, b.y - 1, 0, b.y + b.h + 1, {{0, rgb(6, 4, 2)}, {0.6, rgb(30, 20, 14)}, {1, rgb(48, 34, 24)}});
    cairo_fill(cr);
    // Tick marks at every quarter, cut into the channel's floor.
    for (int q = 1; q < 4; ++q) {
        const double x = b.x + b.w * q / 4.0 + 0.5;
        cairo_move_to(cr, x, b.y + b.h - 2);
        cairo_line_to(cr, x, b.y + b.h + 1);
        stroke(cr, rgb(120, 86, 50, 0.6), 1);
    }
}

// A gold stud with a dark collar.
void stud(cairo_t* cr, double x, double y, double r) {
    disc(cr, x, y, r + 0.9, rgb(36, 18, 4));
    goldDisc(cr, x, y, r, r, 1.1);
}

// A gold coin, face on, beside the money.
void coin(cairo_t* cr, double cx, double cy, double r) {
    disc(cr, cx, cy, r + 1, rgb(46, 26, 6));
    goldDisc(cr, cx, cy, r, r, 1.15);
    cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * M_PI);
    stroke(cr, rgb(120, 70, 16, 0.8), 1);
    // A square hole through the middle.
    cairo_rectangle(cr, cx - r * 0.22, cy - r * 0.22, r * 0.44, r * 0.44);
    fill(cr, rgb(30, 16, 6));
}

// The faint emblem engraved in an equipment socket's floor: which piece belongs there.
void emblem(cairo_t* cr, int slot, double x, double y) {
    const double cx = x + 16, cy = y + 16;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    if (slot == 0) {  // a sword, point up to the right
        cairo_move_to(cr, cx - 8, cy + 8);
        cairo_line_to(cr, cx + 8, cy - 8);
        cairo_move_to(cr, cx - 8, cy + 1);
        cairo_line_to(cr, cx - 1, cy + 8);
        cairo_set_line_width(cr, 2.4);
    } else if (slot == 1) {  // a cuirass: shoulders, body and the neck cut out
        cairo_move_to(cr, cx - 10, cy - 6);
        cairo_line_to(cr, cx - 4, cy - 9);
        cairo_curve_to(cr, cx - 2, cy - 5, cx + 2, cy - 5, cx + 4, cy - 9);
        cairo_line_to(cr, cx + 10, cy - 6);
        cairo_line_to(cr, cx + 7, cy - 1);
        cairo_line_to(cr, cx + 6, cy + 9);
        cairo_line_to(cr, cx - 6, cy + 9);
        cairo_line_to(cr, cx - 7, cy - 1);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 1.8);
    } else {  // a ring with a stone
        cairo_arc(cr, cx, cy + 2, 7, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy - 7, 2.6, 0, 2 * M_PI);
        cairo_set_line_width(cr, 2);
    }
    // Cut in: a dark groove with a lit lower lip.
    cairo_save(cr);
    cairo_translate(cr, 0.6, 0.6);
    setSource(cr, rgb(120, 84, 50, 0.28));
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    setSource(cr, rgb(0, 0, 0, 0.55));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A small lacquered plaque with a gold rim, the ground of a page button and the skill frame.
void plaque(cairo_t* cr, double w, double h, double radius, const Col& lacquer) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
    fill(cr, rgb(34, 16, 4));
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, radius - 1);
    goldSource(cr, 0, h, 1.0);
    cairo_fill(cr);
    roundedRect(cr, 3, 3, w - 6, h - 6, std::max(radius - 2.5, 1.0));
    linearSource(cr, 0, 3, 0, h - 3, {{0, scale(lacquer, 1.35)}, {0.5, lacquer}, {1, scale(lacquer, 0.55)}});
    cairo_fill(cr);
    // A gloss along the top.
    roundedRect(cr, 4, 3.5, w - 8, (h - 7) * 0.4, std::max(radius - 3.0, 1.0));
    fill(cr, rgb(255, 240, 220, 0.16));
}

// Fills the current path in gold with a dark outline: the emblems of the page buttons.
void goldShape(cairo_t* cr, double y0, double y1) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    gildWithEdge(cr, rgb(40, 20, 4), 1.6, y0, y1, 1.1);
}

void pageEmblem(cairo_t* cr, int page, double cx, double cy) {
    cairo_new_path(cr);
    switch (page) {
    case 0:  // attributes: a figure, head and shoulders
        cairo_arc(cr, cx, cy - 3, 3, 0, 2 * M_PI);
        goldShape(cr, cy - 6, cy);
        cairo_move_to(cr, cx - 6.5, cy + 6);
        cairo_curve_to(cr, cx - 6, cy + 0.5, cx + 6, cy + 0.5, cx + 6.5, cy + 6);
        cairo_close_path(cr);
        goldShape(cr, cy, cy + 6);
        break;
    case 1:  // notes: a sheet with a quill across it
        cairo_rectangle(cr, cx - 6, cy - 6, 9, 12);
        strokePreserve(cr, rgb(40, 20, 4), 1.6);
        fill(cr, rgb(240, 226, 190));
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, cx - 4.5, cy - 3 + i * 3 + 0.5);
            cairo_line_to(cr, cx + 1.5, cy - 3 + i * 3 + 0.5);
        }
        stroke(cr, rgb(90, 60, 30), 0.8);
        cairo_move_to(cr, cx - 1, cy + 6);
        cairo_curve_to(cr, cx + 2, cy + 1, cx + 5, cy - 4, cx + 8, cy - 7);
        cairo_curve_to(cr, cx + 7, cy - 2, cx + 4, cy + 2, cx - 1, cy + 6);
        cairo_close_path(cr);
        goldShape(cr, cy - 7, cy + 6);
        break;
    case 2:  // honour: a five-pointed star on a medal
        cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
        goldShape(cr, cy - 7, cy + 7);
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5, rr = k % 2 ? 2.2 : 5.2;
            if (k == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        fill(cr, rgb(150, 30, 24));
        break;
    case 3:  // missions: a rolled scroll with a red seal
        cairo_rectangle(cr, cx - 7, cy - 5, 14, 10);
        goldShape(cr, cy - 5, cy + 5);
        for (double ex : {cx - 8, cx + 8}) {
            cairo_arc(cr, ex, cy, 2.2, 0, 2 * M_PI);
            goldShape(cr, cy - 5, cy + 5);
        }
        cairo_arc(cr, cx + 1, cy + 1, 2.6, 0, 2 * M_PI);
        strokePreserve(cr, rgb(40, 10, 6), 1);
        fill(cr, rgb(180, 30, 26));
        break;
    default: {  // the game menu: a cog of eight teeth
        const double inner = 4.6, outer = 7.2;
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4;
            const double pts[4][2] = {{a - 0.36, inner}, {a - 0.2, outer}, {a + 0.2, outer}, {a + 0.36, inner}};
            for (int i = 0; i < 4; ++i) {
                const double px = cx + pts[i][1] * std::cos(pts[i][0]), py = cy + pts[i][1] * std::sin(pts[i][0]);
                if (k == 0 && i == 0)
                    cairo_move_to(cr, px, py);
                else
                    cairo_line_to(cr, px, py);
            }
        }
        cairo_close_path(cr);
        goldShape(cr, cy - 7, cy + 7);
        disc(cr, cx, cy, 2.2, rgb(40, 20, 4));
        break;
    }
    }
}

}  // namespace

Picture playerStrip() {
    const int w = layout::kStrip.w, h = layout::kStrip.h;
    const std::uint32_t seed = 610;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();

    // The wood, lit from above, with a dark outline and a soft rim inside it.
    Texture wood(w, h, [](int x, int y) { return stripWood(x, y, seed); });
    stripPath(cr);
    wood.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    linearSource(cr, 0, 0, 0, h, {{0, rgb(255, 232, 190, 0.24)}, {0.45, rgb(0, 0, 0, 0)}, {1, rgb(0, 0, 0, 0.32)}});
    cairo_paint(cr);
    for (int i = 0; i < 4; ++i) {
        setSource(cr, rgb(0, 0, 0, 0.22 - 0.05 * i));
        cairo_set_line_width(cr, 2 + 2 * i);
        stripPath(cr);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    stroke(cr, rgb(26, 12, 4), 2);

    // A gold moulding along the body's top edge, from shoulder to shoulder.
    const double my = layout::kStripBodyTop + 3.5;
    cairo_move_to(cr, layout::kStripLeftShoulder.w + 2, my);
    cairo_line_to(cr, layout::kStripRightShoulder.x - 2, my);
    goldTrim(cr, my - 1, my + 1, 1.0);
    cairo_new_path(cr);
    // Carved grooves that set the shoulders off the body.
    for (double x : {layout::kStripLeftShoulder.w - 4.5, layout::kStripRightShoulder.x + 4.5}) {
        cairo_move_to(cr, x, 16);
        cairo_line_to(cr, x, h - 6);
        stroke(cr, rgb(20, 10, 2, 0.7), 1.5);
        cairo_move_to(cr, x + 1.2, 16);
        cairo_line_to(cr, x + 1.2, h - 6);
        stroke(cr, rgb(236, 196, 140, 0.22), 0.8);
    }

    // Left shoulder: the skill socket with a gold bezel, the level and money plates, the gauges.
    const layout::Box sk = layout::kStripSkill;
    roundedRect(cr, sk.x - 4, sk.y - 4, sk.w + 8, sk.h + 8, 5);
    goldTrim(cr, sk.y - 4, sk.y + sk.h + 4, 1.6);
    cairo_new_path(cr);
    cellSocket(cr, sk.x, sk.y, sk.w);
    plate(cr, layout::kStripLevelPlate, seed + 3);
    plate(cr, layout::kStripMoneyPlate, seed + 5);
    coin(cr, layout::kStripMoneyPlate.x + 11, layout::kStripMoneyPlate.y + layout::kStripMoneyPlate.h / 2.0, 6);
    for (const layout::Box& bar : layout::kStripBars) trough(cr, bar);

    // The row of quick slots with their key numbers below.
    setFont(cr, Face::SerifBold, 11);
    for (int k = 0; k < 9; ++k) {
        const double x = layout::kStripQuickX + k * (32 + layout::kStripQuickDis);
        cellSocket(cr, x, layout::kStripQuickY, 32);
        carvedText(cr, std::to_string(k + 1), x + 16, layout::kStripQuickY + 32 + 12, Align::Centre,
                   rgb(222, 180, 100), rgb(20, 10, 2, 0.8), rgb(255, 236, 200, 0.3));
    }

    // Right shoulder: the equipment sockets with their emblems.
    for (int slot = 0; slot < 4; ++slot) {
        const layout::Box& e = layout::kStripEquipment[slot];
        cellSocket(cr, e.x, e.y, e.w);
        emblem(cr, slot, e.x, e.y);
    }

    // Studs on the shoulders' and the tab's corners.
    stud(cr, 7, 8, 2.6);
    stud(cr, layout::kStripLeftShoulder.w - 10, 7, 2.2);
    stud(cr, layout::kStripTab.x + 6, 8, 2.0);
    stud(cr, layout::kStripTab.x + layout::kStripTab.w - 6, 8, 2.0);
    stud(cr, layout::kStripRightShoulder.x + 9, 8, 2.2);
    return canvas.finish(true);
}

Picture pageButton(int page) {
    const int w = layout::kStripPageW, h = layout::kStripPageH;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    static const Col lacquers[5] = {rgb(40, 70, 120), rgb(70, 96, 50), rgb(120, 30, 30), rgb(28, 84, 86),
                                    rgb(64, 56, 70)};
    plaque(cr, w, h, 6, lacquers[page]);
    pageEmblem(cr, page, w / 2.0, h / 2.0);
    return canvas.finish(true);
}

Picture skillSlot() {
    const int s = layout::kStripSkillIcon;
    Canvas canvas(s, s);
    cairo_t* cr = canvas.cr();
    plaque(cr, s, s, 5, rgb(40, 28, 20));
    // The empty hollow of a slot with no skill in it.
    roundedRect(cr, 5, 5, s - 10, s - 10, 3);
    radialSource(cr, s * 0.45, s * 0.45, 1, s / 2.0, s / 2.0, s * 0.5, {{0, rgb(52, 36, 26)}, {1, rgb(16, 10, 6)}});
    cairo_fill(cr);
    return canvas.finish(true);
}

std::vector<Recipe> playerPanelRecipes() {
    std::vector<Recipe> r;
    r.push_back({"playerpanel.bmp", playerStrip});
    static const char* const pages[5] = {"page_attr.bmp", "page_note.bmp", "page_honour.bmp", "page_mission.bmp",
                                         "page_menu.bmp"};
    for (int page = 0; page < 5; ++page) r.push_back({pages[page], [page] { return pageButton(page); }});
    r.push_back({"skill_slot.bmp", skillSlot});
    return r;
}

}  // namespace tools::art
