// Panel backgrounds: stone frames around parchment and walnut fields, with the bands, windows
// and rows where the game draws its titles, text and slot captions; and the tutorial pages.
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

const Col kInk = rgb(64, 36, 14);

Col parchmentLight(int x, int y, std::uint32_t seed) {
    return parchmentAt(x, y, seed, rgb(240, 224, 184), rgb(196, 164, 112));
}
// A darker, aged vellum: black and white text both stay readable on it.
Col parchmentMid(int x, int y, std::uint32_t seed) {
    return parchmentAt(x, y, seed, rgb(196, 162, 112), rgb(146, 112, 70));
}
Col walnut(int x, int y, std::uint32_t seed) { return woodAt(x, y, seed, rgb(104, 66, 36), rgb(52, 30, 14)); }

// The outer stone frame over the whole canvas: rounded corners (keyed outside), bevelled blocks,
// a dark outline and gold studs in the corners.
void stoneFrame(Canvas& canvas, int border, std::uint32_t seed) {
    cairo_t* cr = canvas.cr();
    const int w = canvas.width(), h = canvas.height();
    Texture stone(w, h, [&](int x, int y) { return stoneAt(x, y, seed, 26, 13, rgb(138, 130, 118)); });
    roundedRect(cr, 1, 1, w - 2, h - 2, 14);
    stone.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    shadeInside(cr, 0, 0, w * 0.3, h, {{0, rgb(255, 250, 230, 0.18)}, {1, rgb(0, 0, 0, 0.3)}});
    stroke(cr, rgb(30, 26, 22), 2);
    roundedRect(cr, 4.5, 4.5, w - 9, h - 9, 11);
    stroke(cr, rgb(230, 220, 200, 0.25), 1);
    const double c = border / 2.0 + 1;
    for (double x : {c, w - c})
        for (double y : {c, h - c}) {
            disc(cr, x, y, 4, rgb(36, 20, 6));
            goldDisc(cr, x, y, 3, 3, 1.1);
        }
}

// Fills a rectangle with a texture, shades its inner edge as if set into the frame, and trims
// it with gold.
void field(cairo_t* cr, const layout::Box& b, const Texture& tex, double trim = 1.5, double shade = 0.5) {
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    tex.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, b.x + i + 0.5, b.y + i + 0.5, b.w - 2 * i - 1, b.h - 2 * i - 1);
        stroke(cr, rgb(0, 0, 0, shade * (6 - i) / 12.0), 1);
    }
    cairo_restore(cr);
    if (trim > 0) {
        cairo_rectangle(cr, b.x - 0.5, b.y - 0.5, b.w + 1, b.h + 1);
        goldTrim(cr, b.y, b.y + b.h, trim);
        cairo_new_path(cr);
    }
}

// A panel: the stone frame, 12 pixels wide, around a field of the texture set in with the
// shade.
void framedPanel(Canvas& canvas, std::uint32_t seed, const Texture& inside, double shade) {
    stoneFrame(canvas, 12, seed);
    field(canvas.cr(), {12, 12, canvas.width() - 24, canvas.height() - 24}, inside, 1.5, shade);
}

// A panel of walnut in the stone frame.
void walnutPanel(Canvas& canvas, std::uint32_t frameSeed, std::uint32_t woodSeed) {
    Texture wood(canvas.width(), canvas.height(), [woodSeed](int x, int y) { return walnut(x, y, woodSeed); });
    framedPanel(canvas, frameSeed, wood, 0.7);
}

// A gold rule with a diamond in the middle.
void flourish(cairo_t* cr, double cx, double y, double half) {
    auto rule = [&] {
        cairo_move_to(cr, cx - half, y);
        cairo_line_to(cr, cx - 8, y);
        cairo_move_to(cr, cx + 8, y);
        cairo_line_to(cr, cx + half, y);
    };
    rule();
    stroke(cr, rgb(60, 34, 10), 3);
    rule();
    goldStroke(cr, 1.5, y - 2, y + 2);
    gildedDiamond(cr, cx, y, 6, rgb(60, 34, 10), 1.5, 1.1);
}

// A dark lacquered band with gold edges, behind a title that the game draws.
void titleBand(cairo_t* cr, const layout::Box& b) {
    cutRect(cr, b.x, b.y, b.w, b.h, 8);
    linearSource(cr, 0, b.y, 0, b.y + b.h, {{0, rgb(58, 34, 20)}, {0.5, rgb(30, 16, 10)}, {1, rgb(44, 24, 14)}});
    cairo_fill_preserve(cr);
    goldTrim(cr, b.y, b.y + b.h, 1.5);
    cairo_new_path(cr);
}

std::string roman(int n) {
    static const char* const numerals[] = {"I", "II", "III", "IV", "V", "VI"};
    return numerals[n];
}

}  // namespace

Picture menuPanel() {
    const layout::Box p = layout::kMenuPanel;
    Canvas canvas(p.w, p.h);
    cairo_t* cr = canvas.cr();
    Texture vellum(p.w, p.h, [](int x, int y) { return parchmentLight(x, y, 41); });
    framedPanel(canvas, 5, vellum, 0.5);
    setFont(cr, Face::SerifBold, 23);
    carvedText(cr, "Game Menu", p.w / 2.0, 41, Align::Centre, kInk, rgb(255, 250, 230, 0.6), rgb(0, 0, 0, 0));
    flourish(cr, p.w / 2.0, 53, 80);
    flourish(cr, p.w / 2.0, p.h - 26, 60);
    return canvas.finish(true);
}

Picture dialogPanel() {
    const layout::Box p = layout::kDlgPanel;
    Canvas canvas(p.w, p.h);
    cairo_t* cr = canvas.cr();
    walnutPanel(canvas, 9, 43);
    titleBand(cr, layout::kDlgTitleBand);
    Texture vellum(p.w, p.h, [](int x, int y) { return parchmentMid(x, y, 47); });
    field(cr, layout::kDlgTextWindow, vellum);
    // The scroll column: a dark groove with a rail between the two knobs.
    const layout::Box s = layout::kDlgScrollColumn;
    cairo_rectangle(cr, s.x, s.y, s.w, s.h);
    fillPreserve(cr, rgb(26, 14, 8));
    goldTrim(cr, s.y, s.y + s.h, 1.2);
    cairo_new_path(cr);
    const double rail = s.x + s.w / 2.0;
    cairo_move_to(cr, rail, layout::kDlgUp.y + layout::kDlgUp.h + 4);
    cairo_line_to(cr, rail, layout::kDlgDown.y - 4);
    strokePreserve(cr, rgb(10, 6, 2), 6);
    goldStroke(cr, 2, 0, p.h, 0.8);
    flourish(cr, p.w / 2.0, layout::kDlgClose.y + layout::kDlgClose.h / 2.0, 150);
    return canvas.finish(true);
}

Picture savePanel() {
    const layout::Box p = layout::kSavePanel;
    Canvas canvas(p.w, p.h);
    cairo_t* cr = canvas.cr();
    walnutPanel(canvas, 13, 53);
    titleBand(cr, {22, 14, p.w - 44, 38});
    Texture vellum(p.w, p.h, [](int x, int y) { return parchmentLight(x, y, 59); });
    setFont(cr, Face::SerifBold, 15);
    for (int i = 0; i < 6; ++i) {
        const double top = layout::kSaveRowTop[i];
        const double h = layout::kSaveRowH, x = layout::kSaveRowX, w = layout::kSaveRowW;
        // Shadow, strip, trim.
        roundedRect(cr, x + 2, top + 3, w, h, 5);
        fill(cr, rgb(0, 0, 0, 0.45));
        roundedRect(cr, x, top, w, h, 5);
        vellum.use(cr, 0, 0);
        cairo_fill_preserve(cr);
        stroke(cr, rgb(60, 34, 12), 1.5);
        roundedRect(cr, x + 3.5, top + 3.5, w - 7, h - 7, 3);
        stroke(cr, rgb(150, 104, 40, 0.7), 1);
        // A brass medallion with the slot's numeral.
        const double mx = x + 18, my = top + h / 2.0;
        disc(cr, mx, my, 12, rgb(44, 24, 8));
        goldDisc(cr, mx, my, 11, 11, 1.0);
        disc(cr, mx, my, 8, rgb(92, 50, 16));
        carvedText(cr, roman(i), mx, centredBaseline(cr, my), Align::Centre, rgb(250, 226, 150), rgb(20, 10, 2),
                   rgb(0, 0, 0, 0));
    }
    return canvas.finish(true);
}

namespace {

// Drawings of the tutorial pages.

void mouseDrawing(cairo_t* cr, double cx, double cy, bool rightButton) {
    cairo_save(cr);
    // Cord.
    cairo_move_to(cr, cx, cy - 38);
    cairo_curve_to(cr, cx, cy - 60, cx + 24, cy - 52, cx + 20, cy - 74);
    stroke(cr, kInk, 2);
    auto body = [&] {
        cairo_new_path(cr);
        ellipse(cr, cx, cy, 1.0, 1.45, 26);
    };
    body();
    fill(cr, rgb(238, 230, 210));
    // The pressed button.
    cairo_save(cr);
    body();
    cairo_clip(cr);
    if (rightButton)
        cairo_rectangle(cr, cx, cy - 40, 30, 30);
    else
        cairo_rectangle(cr, cx - 30, cy - 40, 30, 30);
    fill(cr, rgb(196, 48, 28));
    cairo_restore(cr);
    body();
    stroke(cr, kInk, 2.2);
    cairo_move_to(cr, cx - 26, cy - 10);
    cairo_line_to(cr, cx + 26, cy - 10);
    cairo_move_to(cr, cx, cy - 38);
    cairo_line_to(cr, cx, cy - 10);
    cairo_stroke(cr);
    // Press marks beside the button.
    const double side = rightButton ? 1 : -1;
    for (int i = 0; i < 3; ++i) {
        const double a = (-0.9 + 0.45 * i) * side;
        const double bx = cx + side * 30, by = cy - 30;
        cairo_move_to(cr, bx + std::cos(a) * 4 * side, by + std::sin(a) * 4);
        cairo_line_to(cr, bx + std::cos(a) * 12 * side, by + std::sin(a) * 12);
    }
    stroke(cr, rgb(196, 48, 28), 2);
    cairo_restore(cr);
}

void sword(cairo_t* cr, double angle) {
    cairo_save(cr);
    cairo_rotate(cr, angle);
    // Blade along -y from the guard.
    cairo_move_to(cr, -4, 0);
    cairo_line_to(cr, -4, -62);
    cairo_line_to(cr, 0, -72);
    cairo_line_to(cr, 4, -62);
    cairo_line_to(cr, 4, 0);
    cairo_close_path(cr);
    linearSource(cr, -4, 0, 4, 0, {{0, rgb(120, 128, 140)}, {0.45, rgb(236, 240, 246)}, {1, rgb(90, 96, 108)}});
    cairo_fill_preserve(cr);
    stroke(cr, kInk, 1.5);
    // Guard, grip and pommel.
    roundedRect(cr, -14, 0, 28, 5, 2);
    goldSource(cr, 0, 5);
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_stroke(cr);
    cairo_rectangle(cr, -2.5, 5, 5, 16);
    fillPreserve(cr, rgb(96, 52, 22));
    setSource(cr, kInk);
    cairo_stroke(cr);
    cairo_arc(cr, 0, 24, 4, 0, 2 * M_PI);
    goldSource(cr, 20, 28);
    cairo_fill_preserve(cr);
    setSource(cr, kInk);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void keyCap(cairo_t* cr, double x, double y, const std::string& key) {
    setFont(cr, Face::SansBold, 10);
    const double w = std::max(24.0, textWidth(cr, key) + 10);
    roundedRect(cr, x + 1, y + 2, w, 18, 3);
    fill(cr, rgb(60, 36, 16, 0.6));
    roundedRect(cr, x, y, w, 18, 3);
    linearSource(cr, 0, y, 0, y + 18, {{0, rgb(252, 246, 230)}, {1, rgb(204, 190, 160)}});
    cairo_fill_preserve(cr);
    stroke(cr, kInk, 1.2);
    text(cr, key, x + w / 2, y + 13, Align::Centre, kInk);
}

}  // namespace

Picture tutorialPage(int page) {
    const layout::Box p = layout::kTutorialPanel;
    Canvas canvas(p.w, p.h);
    cairo_t* cr = canvas.cr();
    Texture wood(p.w, p.h, [](int x, int y) { return walnut(x, y, 61); });
    roundedRect(cr, 1, 1, p.w - 2, p.h - 2, 9);
    wood.use(cr, 0, 0);
    cairo_fill_preserve(cr);
    stroke(cr, rgb(30, 16, 6), 2);
    Texture vellum(p.w, p.h, [page](int x, int y) { return parchmentLight(x, y, 67 + static_cast<std::uint32_t>(page)); });
    field(cr, {7, 7, p.w - 14, p.h - 14}, vellum, 1.5, 0.45);

    static const char* const titles[] = {"Walking and Talking", "Fighting and Treasure", "Keys of the Realm"};
    setFont(cr, Face::SerifBold, 19);
    text(cr, titles[page], 150, 33, Align::Centre, kInk);
    flourish(cr, 150, 44, 96);

    setFont(cr, Face::Serif, 15);
    auto lines = [&](const std::vector<std::string>& ls, double x, double y) {
        for (const std::string& l : ls) {
            text(cr, l, x, y, Align::Left, kInk);
            y += 19;
        }
    };
    if (page == 0) {
        mouseDrawing(cr, 52, 124, true);
        lines({"Hold the right mouse button", "and your hero walks toward", "the pointer.", "",
               "Right-click a townsfolk to", "talk, or to see the goods", "of a merchant."},
              98, 70);
    } else if (page == 1) {
        // Two swords crossed, hilts down.
        for (int side = -1; side <= 1; side += 2) {
            cairo_save(cr);
            cairo_translate(cr, 52 + side * 17, 158);
            sword(cr, -side * 0.5);
            cairo_restore(cr);
        }
        lines({"Hold the left mouse button on", "a foe to strike it with your", "chosen skill.", "",
               "Left-click a thing lying on", "the ground to pick it up.", "Keys 1-9 use the quick slots."},
              98, 70);
    } else {
        struct Row {
            const char* key;
            const char* what;
        };
        static const Row rows[] = {
            {"F1", "Attributes"}, {"F2", "Notes"},      {"F3", "Honour"},       {"F4", "Missions"},
            {"Esc", "Game menu"}, {"F9", "Hide game"}, {"F11", "Screenshot"}, {"1-9", "Quick slots"},
        };
        for (int i = 0; i < 8; ++i) {
            const double x = i % 2 == 0 ? 26 : 166, y = 62 + (i / 2) * 33;
            keyCap(cr, x, y, rows[i].key);
            setFont(cr, Face::Serif, 15);
            text(cr, rows[i].what, x + 40, y + 14, Align::Left, kInk);
        }
    }
    setFont(cr, Face::SerifItalic, 14);
    text(cr, std::to_string(page + 1) + " / 3", p.w / 2.0, 224, Align::Centre, kInk);
    return canvas.finish(true);
}

namespace {

// A whole screen: the stone frame around a sheet of light parchment.
void parchmentScreen(Canvas& canvas, std::uint32_t frameSeed, std::uint32_t sheetSeed) {
    const int w = canvas.width(), h = canvas.height();
    stoneFrame(canvas, 14, frameSeed);
    Texture vellum(w, h, [sheetSeed](int x, int y) { return parchmentLight(x, y, sheetSeed); });
    field(canvas.cr(), {16, 16, w - 32, h - 32}, vellum, 2.0, 0.45);
}

// A thin gold rule across the screen from x0 to x1 at y.
void goldRule(cairo_t* cr, double x0, double x1, double y) {
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    goldTrim(cr, y - 2, y + 2, 1.5);
    cairo_new_path(cr);
}

}  // namespace

// The credits screen: a stone frame around a wide sheet of light parchment, where the game
// centres the credits text in black, under a gold title.
Picture creditsScreen() {
    const int w = 640, h = 480;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    parchmentScreen(canvas, 71, 73);
    setFont(cr, Face::Display, 40);
    goldText(cr, "Credits", w / 2.0, 66, Align::Centre, 2.0);
    // A thin rule under the title and a flourish at the foot of the sheet.
    for (double y : {80.0, h - 44.0}) {
        goldRule(cr, 180, w - 180, y);
        goldDisc(cr, w / 2.0, y, 4, 4, 1.1);
    }
    return canvas.finish(false);
}

// The result screen's backdrop: the stone frame and light parchment of the credits, where the
// game writes the rank title, the score and the statistics in the middle, and a relit rune
// stone in gold at each lower corner, for the story's end.
Picture resultScreen() {
    const int w = 640, h = 480;
    Canvas canvas(w, h);
    cairo_t* cr = canvas.cr();
    parchmentScreen(canvas, 83, 89);
    for (double cx : {70.0, w - 70.0}) {
        // A warm glow behind the stone, then the stone as a gold outline with three runes.
        radialSource(cr, cx, h - 92, 4, cx, h - 92, 52,
                     {{0.0, rgb(255, 214, 120, 0.55)}, {1.0, rgb(255, 214, 120, 0.0)}});
        cairo_arc(cr, cx, h - 92, 52, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, cx - 18, h - 52);
        cairo_line_to(cr, cx - 14, h - 120);
        cairo_curve_to(cr, cx - 10, h - 136, cx + 10, h - 136, cx + 14, h - 120);
        cairo_line_to(cr, cx + 18, h - 52);
        cairo_close_path(cr);
        goldStroke(cr, 2.5, h - 136, h - 52, 1.0);
        const double runes[3][4] = {{-6, -112, 6, -100}, {6, -96, -6, -84}, {-5, -78, 5, -66}};
        for (const auto& r : runes) {
            cairo_move_to(cr, cx + r[0], h + r[1]);
            cairo_line_to(cr, cx + r[2], h + r[3]);
            cairo_move_to(cr, cx, h + r[1]);
            cairo_line_to(cr, cx, h + r[3]);
        }
        goldStroke(cr, 2.0, h - 112, h - 66, 1.3);
    }
    for (double y : {54.0, h - 40.0}) goldRule(cr, 180, w - 180, y);
    return canvas.finish(false);
}

}  // namespace tools::art
