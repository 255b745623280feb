// The pictures of the items package: one 32x32 picture per item of the demo's item table, under
// the picture name the table gives. Items lie on the map and fill the bag's and the shops' slots,
// so each is a small solid object built of puppet shapes, lit like the roles, outlined and
// keyed with magenta around it.
#include <cmath>

#include "Puppet.h"
#include "Recipes.h"

namespace tools::art {

namespace {

// The object is built around the origin and seen in the map's view; turn leans it toward the
// viewer so that its face shows.
Picture itemPicture(Scene& scene, const M3& turn, V3 offset = {}) {
    // Each builder adds its whole object before calling here, so the turn and offset are given
    // once to the finished scene.
    scene.transform(turn, offset);
    View view;
    view.width = 32;
    view.height = 32;
    // The origin lands at the middle of the 32 by 32 picture, so objects built around (0, 0, 0)
    // come out centred.
    view.groundX = 16;
    view.groundY = 16;
    view.supersample = 4;
    view.contour = 0.65;
    return render(scene, view);
}

Picture potion(const Col& liquid) {
    Scene s;
    Material glass = mat(liquid, Tex::Glass, 1.0);
    // The glow reuses the liquid's own colour at alpha 0.18.
    glass.glow = Col{liquid.r, liquid.g, liquid.b, 0.18};
    const Material clear = mat(rgb(200, 220, 226), Tex::Glass, 0.9);
    const Material cork = mat(rgb(170, 120, 70), Tex::Wood, 0.05);
    // The bowl spans y from −11.6 to 3.6. The neck rises from 1 to 8, the lip cone sits at 7.6 to
    // 8.8, and the cork continues from 8.5 to 11.5, each overlapping the part below it.
    s.sphere({0, -4, 0}, 7.6, glass, 1);
    s.limb({0, 1, 0}, {0, 8, 0}, 2.6, 2.3, clear, 2);
    s.cone({0, 7.6, 0}, {0, 8.8, 0}, 3.3, 3.3, clear, 2);
    s.limb({0, 8.5, 0}, {0, 11.5, 0}, 2.1, 2.0, cork, 3);
    // The shine on the glass, toward the light.
    Material shine = mat(rgb(255, 255, 255), Tex::Plain);
    shine.glow = rgb(255, 255, 255, 0.5);
    // No contour, so the highlight reads as a reflection rather than a separate part.
    shine.outline = 0;
    // Placed to the left (x −3.2) and on the front of the bowl (z 5.4).
    s.ellipsoid({-3.2, -1.4, 5.4}, rotZ(0.6), {1.0, 2.2, 0.8}, shine, 1);
    return itemPicture(s, rotY(0.3) * rotX(-0.2), {0, 0.5, 0});
}

Picture ginseng() {
    Scene s;
    const Material root = mat(rgb(214, 176, 120), Tex::Wood, 0.1, 0.8);
    const Material leaf = mat(rgb(70, 140, 50), Tex::Plain, 0.2);
    const Material berry = mat(rgb(200, 30, 30), Tex::Glass, 0.8);
    // A forked root like a little figure, hair roots, and the leaf crown.
    s.limb({0, 4, 0}, {0.5, -3, 0}, 3.4, 3.0, root, 1);
    s.limb({0.5, -3, 0}, {-4, -11, 1}, 2.6, 0.9, root, 1);
    s.limb({0.5, -3, 0}, {4.5, -10, -1}, 2.4, 0.8, root, 1);
    s.limb({0, 1, 0}, {-6, -3, 1}, 1.4, 0.5, root, 1);
    s.limb({0, 0, 0}, {6, -4, 0}, 1.2, 0.4, root, 1);
    s.limb({0, 5, 0}, {0, 9, 0}, 1.2, 0.9, root, 1);
    // Five leaves 72 degrees apart, starting at 0.3 radians, on a circle of radius 4.5 around y =
    // 10. Each is turned by its own angle so the leaves fan out around the stem.
    for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * M_PI / 5 + 0.3;
        s.ellipsoid({std::cos(a) * 4.5, 10 + std::sin(a) * 0.8, std::sin(a) * 4.5}, rotY(-a) * rotZ(0.3), {4.2, 0.7, 2.0}, leaf, 2);
    }
    // Four berries at angles k × 1.6, not an even spread, with heights alternating between 12.5
    // and 13.5 by k % 2.
    for (int k = 0; k < 4; ++k) s.sphere({std::cos(k * 1.6) * 1.2, 12.5 + (k % 2), std::sin(k * 1.6) * 1.2}, 1.2, berry, 3);
    return itemPicture(s, rotY(0.4) * rotZ(-0.25), {0, 1, 0});
}

// A blade lying from lower left to upper right.
Picture sword(bool heavy) {
    Scene s;
    const Material steel = mat(heavy ? rgb(206, 214, 228) : rgb(190, 194, 204), Tex::Metal, 1.0);
    const Material grip = mat(heavy ? rgb(40, 30, 26) : rgb(110, 66, 34), Tex::Leather);
    const Material guard = heavy ? mat(rgb(214, 170, 70), Tex::Metal, 0.9) : mat(rgb(150, 140, 130), Tex::Metal, 0.7);
    // The heavy blade is a broad box with a separate tip box tilted by 0.15 and a narrow darker
    // strip down its face. The plain one is a box ending in a rounded ellipsoid point.
    if (heavy) {
        s.box({0, 4, 0}, M3{}, {2.3, 10, 0.55}, 0.4, steel, 1);
        s.box({0.6, 14, 0}, rotZ(0.15), {2.9, 4, 0.55}, 0.8, steel, 1);
        s.box({0.3, 4, 0.5}, M3{}, {0.5, 9, 0.2}, 0.1, mat(rgb(120, 126, 140), Tex::Metal, 0.6), 1);
    } else {
        s.box({0, 4.5, 0}, M3{}, {1.7, 11, 0.5}, 0.4, steel, 1);
        s.ellipsoid({0, 15.5, 0}, M3{}, {1.7, 2.0, 0.5}, steel, 1);
    }
    // Guard, grip and pommel are shared; only the guard's width and the pommel's size differ
    // between the two.
    s.box({0, -7, 0}, M3{}, {heavy ? 5.5 : 4.8, 1.0, 1.3}, 0.5, guard, 2);
    s.limb({0, -8, 0}, {0, -13, 0}, 1.3, 1.3, grip, 3);
    s.sphere({0, -14.3, 0}, heavy ? 2.0 : 1.7, guard, 2);
    // The steel blade lies the other way, point up to the left.
    return itemPicture(s, rotZ(heavy ? M_PI / 4 : -M_PI / 4) * rotX(0.5), {heavy ? -0.5 : 0.5, 0, 0});
}

Picture armour() {
    Scene s;
    const Material leather = mat(rgb(150, 96, 50), Tex::Leather, 0.3, 1.2);
    const Material dark = mat(rgb(96, 58, 28), Tex::Leather, 0.3);
    const Material rivet = mat(rgb(220, 190, 110), Tex::Metal, 0.9);
    // A boiled-leather cuirass over its quilted shirt: breast, skirt of strips, straps.
    s.ellipsoid({0, 3, 0}, M3{}, {9.5, 9, 5.5}, leather, 1);
    s.ellipsoid({0, -4, 0.3}, M3{}, {8.2, 5.5, 5}, leather, 1);
    // Five strips, k from −2 to 2, 3.3 apart. Each step from the middle moves a strip back 0.6 and
    // turns it 0.25 more, so the skirt follows the body's curve.
    for (int k = -2; k <= 2; ++k) s.box({k * 3.3, -9.5, 3.8 - std::abs(k) * 0.6}, rotY(k * 0.25), {1.5, 3.2, 0.7}, 0.5, dark, 2);
    // i = −1 and 1 mirror the straps and the two rivets on each side of the breast.
    for (int i = -1; i <= 1; i += 2) {
        s.limb({i * 6.5, 10.5, -1}, {i * 7.5, 5, 4}, 1.5, 1.3, dark, 3);
        s.sphere({i * 4.5, 6, 5.2}, 0.9, rivet, 3);
        s.sphere({i * 4.5, 0, 5.5}, 0.9, rivet, 3);
    }
    s.ellipsoid({0, -1.5, 0.2}, M3{}, {8.8, 1.2, 5.6}, dark, 3);
    // The quilted collar and the arm holes.
    s.ellipsoid({0, 10.5, 0.5}, M3{}, {4.6, 1.8, 3.4}, mat(rgb(200, 186, 150), Tex::Cloth), 4);
    s.ellipsoid({0, 10.9, 0.9}, M3{}, {3.2, 1.2, 2.4}, mat(rgb(40, 26, 16), Tex::Plain), 4);
    for (int i = -1; i <= 1; i += 2)
        s.ellipsoid({i * 9.2, 6.5, 0}, rotZ(i * 0.3), {1.4, 3.2, 3.6}, mat(rgb(200, 186, 150), Tex::Cloth), 4);
    return itemPicture(s, rotX(0.45) * rotY(0.3), {0, -0.5, 0});
}

Picture pendant() {
    Scene s;
    Material jade = mat(rgb(60, 170, 110), Tex::Glass, 0.9);
    jade.glow = rgb(40, 120, 80, 0.15);
    const Material gold = mat(rgb(214, 170, 70), Tex::Metal, 0.9);
    const Material silk = mat(rgb(190, 40, 40), Tex::Cloth, 0.2);
    s.ellipsoid({0, -4, 0}, M3{}, {5.2, 6.6, 2.4}, jade, 1);
    s.ellipsoid({0, -4, -0.4}, M3{}, {6.2, 7.6, 1.6}, gold, 2);
    s.sphere({0, 3.3, 0}, 1.5, gold, 2);
    // The silk cord, in a loop above the stone.
    for (int k = 0; k <= 16; ++k) {
        const double a = M_PI * k / 16;
        s.sphere({-std::cos(a) * 9, 4 + std::sin(a) * 10, -std::sin(a) * 2}, 1.0, silk, 3);
    }
    return itemPicture(s, rotY(0.25), {0, -1, 0});
}

Picture ring() {
    Scene s;
    const Material copper = mat(rgb(200, 116, 64), Tex::Metal, 1.0);
    // Twenty-eight beads of radius 2.3 on a circle of radius 8.5 lie about 1.9 apart, well under
    // their 4.6 width, so they merge into one band.
    for (int k = 0; k < 28; ++k) {
        const double a = 2 * M_PI * k / 28;
        s.sphere({std::cos(a) * 8.5, std::sin(a) * 8.5, 0}, 2.3, copper, 1);
    }
    // The large tilt about x lays the ring nearly flat, so its hole shows.
    return itemPicture(s, rotX(-1.0) * rotZ(0.3), {0, 1, 0});
}

Picture book(const Col& cover, const Col& edge, bool scorched) {
    Scene s;
    const Material coverMat = mat(cover, Tex::Leather, 0.3, scorched ? 1.8 : 0.8);
    const Material pages = mat(rgb(238, 226, 196), Tex::Plain);
    const Material trim = mat(edge, Tex::Metal, 0.9);
    s.box({0, 0, 0}, M3{}, {9, 11.5, 2.6}, 0.8, coverMat, 1);
    // The pages sit 0.6 toward the fore-edge and a little thinner than the cover, so the cover
    // frames them; the spine box is at x = −8.6.
    s.box({0.6, 0, 0}, M3{}, {8.8, 10.8, 1.9}, 0.3, pages, 2);
    s.box({-8.6, 0, 0}, M3{}, {1.2, 11.6, 2.8}, 0.9, coverMat, 1);
    // k = −1 and 1 mirror the spine bands at y ±6 and the corner pieces at y ±10.4.
    for (int k = -1; k <= 1; k += 2) {
        s.box({-8.4, k * 6.0, 0}, M3{}, {1.4, 0.6, 3.0}, 0.3, trim, 3);
        s.box({7.8, k * 10.4, 2.2}, M3{}, {1.6, 1.6, 0.6}, 0.3, trim, 3);
    }
    // A sign on the cover: a flame or a sun.
    Material sign = mat(scorched ? rgb(255, 150, 40) : rgb(220, 180, 80), Tex::Metal, 0.8);
    sign.outline = 0;
    s.ellipsoid({0.5, 0.5, 2.7}, M3{}, {3.2, 3.2, 0.4}, sign, 4);
    // Five dark scorch marks at y −10, −5, 0, 5 and 10 along the right edge, wandering in x by
    // sin(k).
    if (scorched)
        for (int k = 0; k < 5; ++k)
            s.ellipsoid({6 + 1.2 * std::sin(k), -10.0 + k * 5, 2.4}, M3{}, {2.6, 1.8, 0.5}, mat(rgb(40, 20, 14), Tex::Leather, 0.1), 5);
    return itemPicture(s, rotY(0.5) * rotX(-0.5) * rotZ(0.1), {0, 0, 0});
}

Picture pouch() {
    Scene s;
    const Material leather = mat(rgb(170, 120, 70), Tex::Leather, 0.2, 1.2);
    const Material cord = mat(rgb(90, 56, 30), Tex::Leather, 0.2);
    s.ellipsoid({0, -4, 0}, M3{}, {8.5, 8, 7}, leather, 1);
    // The cone narrows the neck above the body; the flat cord ellipsoid ties it, and a hanging
    // string ends in a gold bead.
    s.cone({0, 2, 0}, {0, 7.5, 0}, 3.8, 5.2, leather, 1);
    s.ellipsoid({0, 3.2, 0}, M3{}, {4.6, 1.2, 4.2}, cord, 2);
    s.limb({2, 3, 3.5}, {6, -4, 6.5}, 0.8, 0.7, cord, 2);
    s.sphere({6, -4.5, 6.6}, 1.3, mat(rgb(214, 170, 70), Tex::Metal, 0.8), 2);
    return itemPicture(s, rotY(0.3), {0, 1, 0});
}

Picture satchel() {
    Scene s;
    const Material leather = mat(rgb(130, 80, 40), Tex::Leather, 0.3, 1.1);
    const Material flap = mat(rgb(150, 96, 50), Tex::Leather, 0.3, 1.1);
    const Material buckle = mat(rgb(200, 190, 170), Tex::Metal, 0.9);
    s.box({0, -3, 0}, M3{}, {11, 7, 4}, 2.2, leather, 1);
    s.box({0, 0.5, 3.6}, rotX(-0.15), {10.5, 4.6, 0.9}, 1.0, flap, 2);
    s.box({0, -2.5, 4.7}, M3{}, {1.8, 1.6, 0.5}, 0.3, buckle, 3);
    // The shoulder strap in an arch.
    for (int k = 0; k < 12; ++k) {
        const double a = M_PI * k / 11;
        s.box({-std::cos(a) * 9, 3 + std::sin(a) * 9, -1}, rotZ(a - M_PI / 2), {1.2, 1.6, 0.6}, 0.3, leather, 4);
    }
    return itemPicture(s, rotY(0.35), {0, -1, 0});
}

Picture chest() {
    Scene s;
    const Material wood = mat(rgb(150, 100, 56), Tex::Wood, 0.1, 1.3);
    const Material iron = mat(rgb(90, 88, 92), Tex::Metal, 0.7);
    const Material gold = mat(rgb(214, 170, 70), Tex::Metal, 0.9);
    s.box({0, -3, 0}, M3{}, {11.5, 6, 7}, 0.8, wood, 1);
    // A box turned a quarter about x forms the lid.
    s.box({0, 4, 0}, rotX(M_PI / 2), {11.2, 6.8, 2.8}, 2.6, wood, 2);
    for (int k = -1; k <= 1; k += 2) {
        // The iron bands are slightly larger than the body and lid they wrap (6.3 against 6, 7.3
        // against 7), so they stand out from the wood.
        s.box({k * 7.5, -3, 0}, M3{}, {1.2, 6.3, 7.3}, 0.3, iron, 3);
        s.box({k * 7.5, 4.3, 0}, rotX(M_PI / 2), {1.2, 7.1, 3.1}, 1.2, iron, 3);
    }
    s.box({0, 0.5, 7.3}, M3{}, {2.0, 2.4, 0.6}, 0.4, gold, 4);
    return itemPicture(s, rotY(0.55), {0, 1, 0});
}

Picture pelt() {
    Scene s;
    const Material fur = mat(rgb(138, 130, 120), Tex::Fur, 0.05, 1.4);
    const Material dark = mat(rgb(80, 72, 66), Tex::Fur, 0.05, 1.4);
    const Material hide = mat(rgb(200, 170, 140), Tex::Leather, 0.1);
    // A flat hide with its four leg flaps and the tail, the fur side up.
    s.ellipsoid({0, 0, 0}, M3{}, {8.5, 1.6, 11}, fur, 1);
    s.ellipsoid({0, 0.9, -1}, M3{}, {4, 1.0, 9}, dark, 1);
    // i and j are each −1 and 1, giving the four corner flaps. The turn i × j × 0.5 makes opposite
    // corners turn alike, so the flaps splay outward as mirror pairs.
    for (int i = -1; i <= 1; i += 2)
        for (int j = -1; j <= 1; j += 2)
            s.ellipsoid({i * 9.5, -0.3, j * 6.5}, rotY(i * j * 0.5), {4.5, 1.1, 2.2}, fur, 2);
    s.limb({0, 0.3, -10}, {1.5, 0, -15}, 2.4, 1.6, dark, 3);
    // The pale hide sits just under the fur at y = −1.3 and slightly smaller, showing as an edge
    // below it.
    s.ellipsoid({0, -1.3, 0}, M3{}, {8.3, 0.5, 10.8}, hide, 4);
    return itemPicture(s, rotY(0.6) * rotX(0.35), {0, 1, 0});
}

}  // namespace

// Each entry pairs a picture file name with the function that builds it. The two potions, the two
// swords and the two books share one builder, and the lambdas bind the colours and flags for each
// variant.
std::vector<Recipe> itemRecipes() {
    return {
        {"potion_red.bmp", [] { return potion(rgb(200, 30, 36)); }},
        {"potion_blue.bmp", [] { return potion(rgb(40, 84, 210)); }},
        {"ginseng.bmp", ginseng},
        {"sword.bmp", [] { return sword(false); }},
        {"blade.bmp", [] { return sword(true); }},
        {"armour.bmp", armour},
        {"pendant.bmp", pendant},
        {"ring.bmp", ring},
        {"book_red.bmp", [] { return book(rgb(150, 36, 30), rgb(200, 160, 70), true); }},
        {"book_white.bmp", [] { return book(rgb(230, 226, 214), rgb(214, 170, 70), false); }},
        {"pouch.bmp", pouch},
        {"satchel.bmp", satchel},
        {"chest.bmp", chest},
        {"pelt.bmp", pelt},
    };
}

}  // namespace tools::art
