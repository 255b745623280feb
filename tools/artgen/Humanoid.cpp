/*
 * Builds a posed, dressed humanoid figure out of simple shapes. A Pose of joint angles and foot
 * targets comes from standPose, walkPose, runPose, fightPose or diePose, or from blending two
 * poses with lerp. solve combines it with a Build's bone lengths into a Skeleton of joint
 * positions and frames. dress then adds ellipsoids, limbs, cones and boxes to a Scene along that
 * skeleton, as the Look asks, and ends with the held props. Arms are posed either by chained
 * angles or, when reach is set, by a two-bone solve toward a hand target; legs always use the
 * two-bone solve toward their foot targets.
 */
#include "Humanoid.h"

#include <algorithm>
#include <cmath>

namespace tools::art {

namespace {

// Sign per arm and leg index, used to mirror offsets and angles. Index 0 takes the negative x side
// and index 1 the positive, so one formula serves both sides.
constexpr double kSide[2] = {-1, 1};  // right, left

double lerpD(double a, double b, double t) { return a + (b - a) * t; }
double smooth(double t) { return t * t * (3 - 2 * t); }
// Fractional part in [0, 1), also for negative input: frac(-0.25) is 0.75. This keeps the leg
// phases of walking and running in range.
double frac(double v) { return v - std::floor(v); }

// A limb of two bones from root toward target (moved within reach), the middle joint bent
// toward hint.
struct Chain {
    V3 joint, end;
};
// Works by the law of cosines. ca is the cosine of the angle at root between the root-to-target
// line and the first bone, so the joint lies first*ca along that line and first*sa off it, toward
// hint. With first = second = 10 and the target 10 away, ca = (100 + 100 - 100) / 200 = 0.5, which
// puts the joint 5 along the line and about 8.66 to the side.
Chain twoBones(V3 root, V3 target, double first, double second, V3 hint) {
    V3 d = target - root;
    double len = length(d);
    // The target is pulled in to 99.9% of full reach, so the limb is never quite straight and the
    // joint keeps a small bend off the line.
    const double reach = (first + second) * 0.999;
    if (len > reach) {
        target = root + d * (reach / len);
        d = target - root;
        len = reach;
    }
    // A target on the root gives no direction, so straight down is used instead. The denominator
    // below is floored at 1e-6 so that ca never divides by zero.
    const V3 u = len > 1e-6 ? d * (1 / len) : V3{0, -1, 0};
    // The clamp covers rounding and targets closer than the difference of the bone lengths. For
    // example, first 10, second 5 and len 2 give 79/40 = 1.975, which clamps to 1 and puts the
    // joint on the line.
    const double ca = std::clamp((first * first + len * len - second * second) / (2 * first * std::max(len, 1e-6)), -1.0, 1.0);
    const double sa = std::sqrt(1 - ca * ca);
    // Only the part of hint that is square to the limb line counts; it picks the plane the limb
    // bends in.
    const V3 perp = normalize(hint - u * dot(hint, u));
    // The end returned is the target after any shortening, so callers get where the limb really
    // ends rather than the point they asked for.
    return {root + u * (first * ca) + perp * (first * sa), target};
}

}  // namespace

// Yaw for one of eight directions, 45 degrees apart. Direction 5 gives 0, 3 a quarter turn and 1 a
// half turn; 6 and 7 turn the other way.
double directionYaw(int direction) { return (5 - direction) * M_PI / 4; }

// Ground distance per unit of screen distance for a move in the given direction. It is 1 for
// directions 3 and 7, 2 for 1 and 5, and sqrt(8/5), about 1.265, for any other direction.
double groundPerScreen(int direction) {
    if (direction == 3 || direction == 7) return 1.0;
    if (direction == 1 || direction == 5) return 2.0;
    return std::sqrt(8.0) / std::sqrt(5.0);
}

// Blends field by field, with angles treated as plain numbers and no wrap-around. reach cannot
// blend, so it switches at t = 0.5, and a blend between a reaching arm and an angle-driven arm
// jumps at that point.
Pose lerp(const Pose& a, const Pose& b, double t) {
    Pose p;
    p.pelvis = lerp(a.pelvis, b.pelvis, t);
    p.yaw = lerpD(a.yaw, b.yaw, t);
    p.pitch = lerpD(a.pitch, b.pitch, t);
    p.roll = lerpD(a.roll, b.roll, t);
    p.bend = lerpD(a.bend, b.bend, t);
    p.twist = lerpD(a.twist, b.twist, t);
    p.side = lerpD(a.side, b.side, t);
    p.headPitch = lerpD(a.headPitch, b.headPitch, t);
    p.headYaw = lerpD(a.headYaw, b.headYaw, t);
    p.headRoll = lerpD(a.headRoll, b.headRoll, t);
    for (int i = 0; i < 2; ++i) {
        p.arm[i].swing = lerpD(a.arm[i].swing, b.arm[i].swing, t);
        p.arm[i].abduct = lerpD(a.arm[i].abduct, b.arm[i].abduct, t);
        p.arm[i].twist = lerpD(a.arm[i].twist, b.arm[i].twist, t);
        p.arm[i].elbow = lerpD(a.arm[i].elbow, b.arm[i].elbow, t);
        p.arm[i].wrist = lerpD(a.arm[i].wrist, b.arm[i].wrist, t);
        p.arm[i].reach = t < 0.5 ? a.arm[i].reach : b.arm[i].reach;
        p.arm[i].hand = lerp(a.arm[i].hand, b.arm[i].hand, t);
        p.arm[i].elbowHint = lerp(a.arm[i].elbowHint, b.arm[i].elbowHint, t);
        p.arm[i].point = lerp(a.arm[i].point, b.arm[i].point, t);
        p.leg[i].foot = lerp(a.leg[i].foot, b.leg[i].foot, t);
        p.leg[i].toe = lerpD(a.leg[i].toe, b.leg[i].toe, t);
    }
    p.breath = lerpD(a.breath, b.breath, t);
    p.bodyYaw = lerpD(a.bodyYaw, b.bodyYaw, t);
    p.settle = lerpD(a.settle, b.settle, t);
    return p;
}

// Builds the body from the pelvis up. Each frame is its parent's rotation times its own (pelvis,
// then chest, then head), and each point is its parent point plus an offset in the parent's frame.
// Turning the pelvis therefore turns the whole upper body, while the foot targets stay where the
// Pose puts them.
Skeleton solve(const Build& b, const Pose& p) {
    Skeleton s;
    s.pelvisR = rotY(p.yaw) * rotX(p.pitch) * rotZ(p.roll);
    // The pelvis rests at the build's hip height, and Pose.pelvis is an offset from there, so a
    // negative y crouches.
    s.pelvis = V3{0, b.hipHeight(), 0} + p.pelvis;
    s.waist = s.pelvis + s.pelvisR * V3{0, b.waist, 0};
    s.chestR = s.pelvisR * rotX(p.bend) * rotY(p.twist) * rotZ(p.side);
    s.neckBase = s.waist + s.chestR * V3{0, b.torso, 0};
    s.headR = s.chestR * rotX(p.headPitch) * rotY(p.headYaw) * rotZ(p.headRoll);
    // The head centre sits neck plus head radius above the neck base and 0.6 ahead. The offset is
    // in the head's own frame, so nodding moves it.
    s.head = s.neckBase + s.headR * V3{0, b.neck + b.headR, 0.6};
    s.forward = s.pelvisR * V3{0, 0, 1};
    // The feet follow only the pelvis yaw, so pitching or rolling the pelvis does not tip them.
    const M3 yawOnly = rotY(p.yaw);
    for (int i = 0; i < 2; ++i) {
        const double sg = kSide[i];
        const ArmPose& a = p.arm[i];
        // Shoulders sit 3 below the top of the torso, shoulderW to each side, in the chest frame.
        s.shoulder[i] = s.waist + s.chestR * V3{sg * b.shoulderW, b.torso - 3, 0};
        if (a.reach) {
            const Chain c = twoBones(s.shoulder[i], a.hand, b.upperArm, b.foreArm, a.elbowHint);
            s.elbow[i] = c.joint;
            s.wrist[i] = c.end;
            s.upperR[i] = boneFrame(s.shoulder[i], s.elbow[i], a.elbowHint * -1.0 + V3{0, 0, 0.01});
            s.lowerR[i] = boneFrame(s.elbow[i], s.wrist[i], a.point);
            // In the reaching branch the lower arm and the hand share one frame, so a.wrist has no
            // effect there.
            s.handR[i] = boneFrame(s.elbow[i], s.wrist[i], a.point);
        } else {
            // Forward chain: swing about X, then abduction about Z and twist about Y. The last two
            // are multiplied by the side sign, so equal values move both arms as mirror images.
            s.upperR[i] = s.chestR * rotX(-a.swing) * rotZ(sg * a.abduct) * rotY(sg * a.twist);
            // Bones run along local -y, so a zero pose leaves the arms hanging straight down.
            s.elbow[i] = s.shoulder[i] + s.upperR[i] * V3{0, -b.upperArm, 0};
            s.lowerR[i] = s.upperR[i] * rotX(-a.elbow);
            s.wrist[i] = s.elbow[i] + s.lowerR[i] * V3{0, -b.foreArm, 0};
            s.handR[i] = s.lowerR[i] * rotX(-a.wrist);
        }
        // The grip, where props are held, is 55% of the hand length down from the wrist and 0.4
        // forward, in the hand frame.
        s.grip[i] = s.wrist[i] + s.handR[i] * V3{0, -b.hand * 0.55, 0.4};

        // The leg as a two-bone chain from the hip to the foot target; the knee bends forward.
        s.hip[i] = s.pelvis + s.pelvisR * V3{sg * b.hipW, 0, 0};
        // The foot target is Pose.leg.foot shifted sideways by the hip width, in body coordinates
        // the pelvis does not turn, so foot x = 0 puts the foot straight below its hip. The knee
        // hint is forward plus a slight sideways tilt per side.
        const Chain c = twoBones(s.hip[i], p.leg[i].foot + V3{sg * b.hipW, 0, 0}, b.thigh, b.shin,
                                 s.forward + s.pelvisR * V3{sg * 0.12, 0, 0});
        s.knee[i] = c.joint;
        s.ankle[i] = c.end;
        // toe pitches the foot: at 0 the foot lies flat along the pelvis yaw, and larger values
        // tip the vector toward +y.
        const V3 footDir = yawOnly * V3{0, std::sin(p.leg[i].toe), std::cos(p.leg[i].toe)};
        // Heel and toe are set 1.4 and 1.8 below the ankle, which gives the foot its depth and a
        // slight slope.
        s.heel[i] = s.ankle[i] + V3{0, -1.4, 0} - footDir * 1.2;
        s.toe[i] = s.ankle[i] + footDir * (b.foot * 0.8) + V3{0, -1.8, 0};
    }
    return s;
}

// --- Dressing -----------------------------------------------------------------------------------

namespace {

// Part ids passed with every shape. Parts that exist per side add the side index, so the upper
// arms are 10 and 11; dress also adds 1, 30, 40 or 41 to some bases for layered pieces.
enum Part {
    kTorso = 1,
    kHead = 2,
    kHair = 3,
    kHat = 4,
    kRobe = 5,
    kBelt = 6,
    kCape = 7,
    kArm = 10,   // + side
    kFore = 12,  // + side
    kHand = 14,  // + side
    kThigh = 20,
    kShin = 22,
    kFoot = 24,
    kProp = 30,
};

// The ellipsoid of a thin band around a trunk ellipsoid (belts, sashes): its rim shows.
void band(Scene& sc, V3 centre, const M3& frame, double rx, double rz, double thickness, const Material& m, int part) {
    // thickness becomes the radius along the frame's y, so the band lies level in that frame.
    sc.ellipsoid(centre, frame, {rx, thickness, rz}, m, part);
}

// Draws the prop held in the given hand. Pieces are placed from the grip point along the hand
// frame's z (axis) and x (across). Handles and fittings take part kProp; blades, glass and pages
// take kProp + 1. The lantern, basket and bag hang straight down in world space, whatever the
// hand's turn.
void prop(Scene& sc, Prop what, const Skeleton& s, int side, const Look& look, const Build& b) {
    if (what == Prop::None) return;
    const V3 g = s.grip[side];
    const M3& h = s.handR[side];
    const V3 axis = h.z;       // along the fist, the way a held blade points
    const V3 across = h.x;     // the blade's flat faces this way
    // Frame for flat pieces: y runs along the blade, x across its faces, and z is their cross
    // product, so box sizes read as {width, length, thickness}.
    const M3 blade{across, axis, cross(across, axis)};
    const Material steel = mat(look.propColour, Tex::Metal, 0.9);
    const Material wood = mat(look.propColour2, Tex::Wood, 0.1);
    const Material leather = mat(rgb(70, 40, 20), Tex::Leather);
    const Material gold = mat(rgb(214, 170, 70), Tex::Metal, 0.8);
    switch (what) {
        case Prop::Sword:
            // Along the axis from the grip: pommel at -3.3, wrapped grip from -2.6 to 2.2,
            // crossguard at 2.9, blade box centred at 11.9 and a rounded tip at 20.4.
            sc.limb(g - axis * 2.6, g + axis * 2.2, 0.95, 0.95, leather, kProp, across);
            sc.sphere(g - axis * 3.3, 1.3, gold, kProp);
            sc.box(g + axis * 2.9, blade, {3.8, 0.7, 0.9}, 0.4, gold, kProp);
            sc.box(g + axis * 11.9, blade, {1.25, 8.6, 0.45}, 0.3, steel, kProp + 1);
            sc.ellipsoid(g + axis * 20.4, blade, {1.25, 1.6, 0.45}, steel, kProp + 1);
            break;
        case Prop::Blade:
            sc.limb(g - axis * 3, g + axis * 2.4, 1.1, 1.1, mat(rgb(40, 30, 26), Tex::Leather), kProp, across);
            sc.sphere(g - axis * 3.7, 1.4, mat(rgb(120, 110, 100), Tex::Metal, 0.6), kProp);
            sc.box(g + axis * 3.1, blade, {4.2, 0.8, 1.0}, 0.4, mat(rgb(90, 80, 74), Tex::Metal, 0.6), kProp);
            sc.box(g + axis * 11.5, blade, {1.6, 8.0, 0.45}, 0.3, steel, kProp + 1);
            // The falchion widens toward its clipped tip.
            sc.box(g + axis * 20.5 + across * 0.6, blade * rotZ(0.12), {2.3, 3.8, 0.45}, 0.5, steel, kProp + 1);
            break;
        case Prop::Spear:
            // The shaft runs 44 behind the grip and 26 ahead of it. The head is centred at 31, and
            // a steel collar covers the joint from 25.5 to 27.
            sc.limb(g - axis * 44, g + axis * 26, 0.85, 0.8, wood, kProp, across);
            sc.ellipsoid(g + axis * 31, blade, {1.7, 5.2, 0.55}, steel, kProp + 1);
            sc.limb(g + axis * 25.5, g + axis * 27, 1.2, 1.2, steel, kProp + 1, across);
            break;
        case Prop::Staff:
            sc.limb(g - axis * 40, g + axis * 14, 1.2, 1.35, wood, kProp, across);
            sc.ellipsoid(g + axis * 15.5, blade, {2.2, 2.6, 2.2}, wood, kProp);
            break;
        case Prop::Lantern: {
            Material glass = mat(rgb(255, 214, 120), Tex::Glass, 0.8);
            glass.glow = rgb(255, 180, 60, 0.5);
            // The lantern's pieces use the identity frame and world down, so it stays upright and
            // hangs about 11 below the grip.
            sc.limb(g, g - V3{0, 4, 0}, 0.4, 0.4, steel, kProp, across);
            sc.box(g - V3{0, 7.5, 0}, M3{}, {2.2, 3.0, 2.2}, 0.6, glass, kProp + 1);
            sc.box(g - V3{0, 4.2, 0}, M3{}, {2.6, 0.6, 2.6}, 0.3, steel, kProp);
            sc.box(g - V3{0, 10.8, 0}, M3{}, {2.6, 0.6, 2.6}, 0.3, steel, kProp);
            break;
        }
        case Prop::Book: {
            // The book is tipped 0.3 from the hand frame and set 2.2 ahead of the grip. The pages
            // box is a little thinner and narrower than the cover and sits 0.1 further out.
            const M3 f = s.handR[side] * rotX(-0.3);
            sc.box(g + f * V3{0, -0.5, 2.2}, f, {4.4, 0.9, 3.4}, 0.4, mat(look.propColour2, Tex::Leather), kProp);
            sc.box(g + f * V3{0, -0.5, 2.3}, f, {4.0, 0.7, 3.5}, 0.2, mat(rgb(236, 224, 190), Tex::Plain), kProp + 1);
            break;
        }
        case Prop::Hammer: {
            sc.limb(g - axis * 3, g + axis * 10, 0.9, 0.9, wood, kProp, across);
            // The hammer head swaps the roles of the two axes, so its long y side lies across the
            // haft.
            const M3 head{axis, across, cross(axis, across)};
            sc.box(g + axis * 10.5, head, {1.8, 3.6, 1.8}, 0.5, steel, kProp + 1);
            break;
        }
        case Prop::Basket: {
            // The basket's centre is 5.5 below the wrist in world terms, and a handle limb runs
            // from its top up to the wrist.
            const V3 c = s.wrist[side] + V3{0, -5.5, 0};
            sc.ellipsoid(c, rotY(0.4), {5.2, 3.4, 4.2}, mat(rgb(176, 128, 66), Tex::Wood, 0.05, 1.6), kProp);
            sc.limb(s.wrist[side], c + V3{0, 2.5, 0}, 0.5, 0.5, mat(rgb(150, 104, 50), Tex::Wood), kProp, across);
            sc.ellipsoid(c + V3{0, 2.6, 0}, M3{}, {3.6, 1.4, 2.8}, mat(look.propColour, Tex::Cloth), kProp + 1);
            break;
        }
        case Prop::Bag: {
            const V3 c = s.wrist[side] + V3{0, -5, 0};
            sc.ellipsoid(c, rotY(0.3), {4.2, 4.6, 3.2}, mat(look.propColour2, Tex::Leather), kProp);
            sc.limb(c + V3{0, 3.5, 0}, s.wrist[side], 0.6, 0.6, mat(rgb(80, 50, 26), Tex::Leather), kProp, across);
            break;
        }
        case Prop::Scroll:
            // The scroll lies across the fist, along across, with axis as the limb's orientation
            // hint.
            sc.limb(g - across * 3.5, g + across * 3.5, 1.3, 1.3, mat(rgb(236, 222, 180), Tex::Plain), kProp, axis);
            break;
        case Prop::Ring: {
            sc.sphere(g + axis * 1.5 + V3{0, 1.2, 0}, 1.1, gold, kProp);
            break;
        }
        case Prop::Vial: {
            Material glass = mat(look.propColour, Tex::Glass, 0.9);
            // The vial glows in the prop colour at a quarter of full strength.
            glass.glow = Col{look.propColour.r, look.propColour.g, look.propColour.b, 0.25};
            const V3 c = g + axis * 1.5 + V3{0, 2.5, 0};
            sc.sphere(c, 2.0, glass, kProp);
            sc.limb(c + V3{0, 1.5, 0}, c + V3{0, 3.5, 0}, 0.8, 0.7, mat(rgb(200, 220, 230), Tex::Glass, 0.8), kProp);
            sc.sphere(c + V3{0, 3.9, 0}, 0.8, mat(rgb(150, 100, 60), Tex::Wood), kProp);
            break;
        }
        case Prop::None:
            break;
    }
    (void)b;
}

}  // namespace

// Draws a prop lying on the ground at where by faking a skeleton. Only grip, wrist and the hand
// frame of side 0 are set, and those are the only Skeleton fields prop reads, so the prop's axis
// lies level at angle in the x-z plane.
void groundProp(Scene& sc, Prop what, V3 where, double angle, const Look& look, const Build& b) {
    Skeleton s;
    const V3 axis{std::cos(angle), 0, std::sin(angle)}, across{-std::sin(angle), 0, std::cos(angle)};
    s.grip[0] = where;
    s.wrist[0] = where;
    // The columns are set so that prop's h.z is axis and h.x is across, which lays a blade along
    // (cos angle, 0, sin angle).
    s.handR[0] = M3{across, cross(axis, across), axis};
    prop(sc, what, s, 0, look, b);
}

// Dresses a solved skeleton in order: trunk, garment layers, arms, legs, head, hair, beard, hat,
// then both props. Each shape is tied to the frame of the bone it rides on, so it follows the
// pose. girth widens the trunk and some radii, and limbs scales limb thickness.
void dress(Scene& sc, const Skeleton& s, const Build& b, const Look& look) {
    const double g = b.girth, lm = b.limbs;
    const Material skin = mat(look.skin, Tex::Skin, 0.12);
    // Mail turns the shirt and cloth sleeves into shinier metal; bare arms replace the sleeves
    // with skin.
    const Material shirt = mat(look.shirt, look.mail ? Tex::Metal : look.shirtTex, look.mail ? 0.4 : 0.05);
    const Material sleeve = look.bareArms ? skin : mat(look.sleeves, look.mail ? Tex::Metal : Tex::Cloth, look.mail ? 0.4 : 0.05);
    // Short sleeves show skin on the forearm.
    const Material fore = look.longSleeves ? sleeve : skin;
    const Material legs = mat(look.legs, look.legsTex, 0.05);
    const Material boots = mat(look.boots, Tex::Leather, 0.25);
    const Material belt = mat(look.belt, Tex::Leather, 0.3);
    const Material hair = mat(look.hair, Tex::Hair, 0.2);
    const Material dark = mat(rgb(24, 16, 14), Tex::Plain, 0.3);

    // Trunk: chest, belly, hips.
    const double breathe = 1;
    // Chest and belly sit 63% and 27% of the way up the torso in the chest frame, so they bend and
    // twist with it; the hips below use the pelvis frame.
    sc.ellipsoid(s.waist + s.chestR * V3{0, b.torso * 0.63, 0.2}, s.chestR, {8.4 * g * breathe, 9.2, 5.4 * g}, shirt, kTorso);
    sc.ellipsoid(s.waist + s.chestR * V3{0, b.torso * 0.27, 0.3}, s.chestR, {7.3 * g, 7.8, 5.3 * g * (0.95 + 0.1 * g)},
                 shirt, kTorso);
    // Any lower garment other than trousers counts as robe-like: the thighs are not drawn and a
    // cone covers the legs instead.
    const bool robe = look.lower != Lower::Trousers;
    sc.ellipsoid(s.pelvis + s.pelvisR * V3{0, 2, 0}, s.pelvisR, {7.2 * g, 6.2, 5.0 * g}, robe ? legs : legs, kTorso);
    // The belt and its buckle, 5.6*girth in front, follow the pelvis rather than the chest.
    band(sc, s.waist + s.pelvisR * V3{0, 0.5, 0.2}, s.pelvisR, 7.7 * g, 5.7 * g, 1.5, belt, kBelt);
    sc.box(s.waist + s.pelvisR * V3{0, 0.5, 5.6 * g}, s.pelvisR, {1.5, 1.3, 0.6}, 0.3, mat(rgb(214, 176, 80), Tex::Metal, 0.8),
           kBelt);
    // Shoulders.
    for (int i = 0; i < 2; ++i) sc.sphere(s.shoulder[i] + s.chestR * V3{0, 0.6, 0}, 3.9 * lm * (0.85 + 0.15 * g), sleeve, kArm + i);

    if (look.mail) {
        // A tabard over the mail, front and back.
        const Material tabard = mat(look.tunicColour, Tex::Cloth, 0.05);
        sc.box(s.waist + s.chestR * V3{0, b.torso * 0.5, 5.0 * g}, s.chestR * rotX(-0.08), {5.6 * g, 11.5, 0.8}, 0.6, tabard, kTorso + 40);
        sc.box(s.waist + s.chestR * V3{0, b.torso * 0.5, -4.9 * g}, s.chestR * rotX(0.08), {5.6 * g, 11.5, 0.8}, 0.6, tabard, kTorso + 40);
    }
    // tunic is how far the tunic's cone reaches below the pelvis; zero or less draws no tunic.
    if (look.tunic > 0) {
        sc.cone(s.waist + s.pelvisR * V3{0, 1, 0}, s.pelvis + s.pelvisR * V3{0, -look.tunic, 0.3}, 7.6 * g, 9.0 * g,
                mat(look.tunicColour, Tex::Cloth, 0.05), kRobe);
    }
    if (robe) {
        // The hem follows the feet (or the knees for a skirt), wide enough to hide the legs.
        const V3 feet = (s.ankle[0] + s.ankle[1]) * 0.5;
        const V3 knees = (s.knee[0] + s.knee[1]) * 0.5;
        // A Robe's hem sits 1.5 above the point midway between the ankles. Other robe-like lowers
        // hem 55% of the way from that midpoint of the knees to that of the ankles.
        const V3 hem = look.lower == Lower::Robe ? feet + V3{0, 1.5, 0} : lerp(knees, feet, 0.55);
        const double spread = length(look.lower == Lower::Robe ? s.ankle[0] - s.ankle[1] : s.knee[0] - s.knee[1]) * 0.5;
        // The hem radius stays 5 beyond half the spread of the ankles (or knees), with 11 or 10 as
        // a floor, times sqrt(girth). Ankles 8 apart give max(11, 9) = 11; ankles 16 apart give
        // 13.
        const double r = std::max(look.lower == Lower::Robe ? 11.0 : 10.0, spread + 5.0) * std::sqrt(g);
        sc.cone(s.waist + s.pelvisR * V3{0, 2, 0}, hem, 7.4 * g, r, mat(look.legs, look.legsTex, 0.05), kRobe,
                s.forward);
        // A darker band along the hem.
        const V3 up = normalize(s.waist - hem);
        sc.cone(hem - up * 0.2, hem + up * 2.2, r + 0.35, r * 0.97 + 0.3, mat(scale(look.legs, 0.62), Tex::Cloth, 0.05), kRobe,
                s.forward);
    }
    // The apron, sash, stole, mantle and shoulder guard are drawn only when their colour has an
    // alpha above zero.
    if (look.apron.a > 0) {
        const Material apron = mat(look.apron, Tex::Leather, 0.1, 0.7);
        sc.box(s.pelvis + s.pelvisR * V3{0, -5, 5.9 * g}, s.pelvisR * rotX(0.1), {6.4 * g, 12, 0.7}, 0.5, apron, kRobe + 40);
        sc.box(s.waist + s.chestR * V3{0, 8, 5.8 * g}, s.chestR * rotX(-0.1), {4.8 * g, 7, 0.7}, 0.5, apron, kRobe + 40);
    }
    if (look.sash.a > 0) {
        // Tipping the band 0.8 about the chest frame's z makes the sash run diagonally across the
        // chest.
        band(sc, s.waist + s.chestR * V3{0, b.torso * 0.55, 0.2}, s.chestR * rotZ(0.8), 9.0 * g, 6.0 * g, 1.4,
             mat(look.sash, Tex::Leather, 0.2), kBelt);
    }
    if (look.stole.a > 0) {
        for (int i = 0; i < 2; ++i)
            sc.box(s.waist + s.chestR * V3{kSide[i] * 3.3, b.torso * 0.45, 5.3 * g}, s.chestR * rotZ(kSide[i] * 0.12) * rotX(-0.12),
                   {1.6, 12.5, 0.7}, 0.5, mat(look.stole, Tex::Cloth, 0.1), kTorso + 41);
    }
    if (look.mantle.a > 0) {
        const Material cape = mat(look.mantle, Tex::Cloth, 0.05);
        // The mantle hangs as a flat ellipsoid behind the back, with a band round the neck base as
        // its collar.
        sc.ellipsoid(s.waist + s.chestR * V3{0, b.torso * 0.12, -5.6 * g}, s.chestR * rotX(0.16), {7.8 * g, 21, 2.0}, cape, kCape);
        band(sc, s.neckBase + s.chestR * V3{0, -1.5, 0}, s.chestR * rotX(-0.15), 7.5 * g, 5.8 * g, 2.2, cape, kCape);
    }
    if (look.shoulderGuard.a > 0) {
        const Material guard = mat(look.shoulderGuard, Tex::Leather, 0.3);
        // Only the arm at index 1 gets a guard, and it turns with that upper arm.
        sc.ellipsoid(s.shoulder[1] + s.chestR * V3{0.8, 1.2, 0}, s.upperR[1], {4.6, 3.6, 5.0}, guard, kArm + 30);
    }

    // Arms and hands.
    for (int i = 0; i < 2; ++i) {
        // Arm radius grows slightly with girth: limbs 1 and girth 1.5 give 1.05.
        const double r = lm * (0.9 + 0.1 * g);
        sc.limb(s.shoulder[i], s.elbow[i], 3.5 * r, 3.0 * r, sleeve, kArm + i, s.upperR[i].z);
        sc.limb(s.elbow[i], s.wrist[i], 3.0 * r, 2.4 * r, fore, kFore + i, s.lowerR[i].z);
        // With long sleeves, a cuff in the sleeve colour darkened to 80% wraps the forearm from
        // 3.2 to 0.8 above the wrist.
        if (look.longSleeves && !look.bareArms)
            sc.cone(s.wrist[i] + s.lowerR[i] * V3{0, 3.2, 0}, s.wrist[i] + s.lowerR[i] * V3{0, 0.8, 0}, 2.6 * r, 2.7 * r,
                    mat(scale(look.sleeves, 0.8), Tex::Cloth), kFore + i, s.lowerR[i].z);
        sc.ellipsoid(s.wrist[i] + s.handR[i] * V3{0, -1.9, 0.4}, s.handR[i], {1.9 * lm, 2.6, 2.2 * lm}, skin, kHand + i);
    }

    // Legs and feet.
    for (int i = 0; i < 2; ++i) {
        // Trousers show the whole leg. Tall boots split the shin 30% below the knee: cloth above,
        // leather below, and a cuff cone at the join.
        if (!robe) {
            sc.limb(s.hip[i], s.knee[i], 4.9 * lm * (0.9 + 0.1 * g), 3.8 * lm, legs, kThigh + i, s.forward);
            if (look.tallBoots) {
                const V3 mid = lerp(s.knee[i], s.ankle[i], 0.3);
                sc.limb(s.knee[i], mid, 3.7 * lm, 3.4 * lm, legs, kShin + i, s.forward);
                sc.limb(mid, s.ankle[i], 3.8 * lm, 3.0 * lm, boots, kShin + i, s.forward);
                sc.cone(mid + (s.knee[i] - mid) * 0.08, mid - (s.knee[i] - mid) * 0.18, 4.1 * lm, 3.9 * lm, boots, kShin + i,
                        s.forward);
            } else {
                sc.limb(s.knee[i], s.ankle[i], 3.4 * lm, 2.6 * lm, legs, kShin + i, s.forward);
            }
        } else {
            // Under a robe only the shins show when they swing out.
            sc.limb(lerp(s.knee[i], s.ankle[i], 0.4), s.ankle[i], 2.8 * lm, 2.4 * lm, look.lower == Lower::Skirt ? skin : legs,
                    kShin + i, s.forward);
        }
        // Every lower gets the foot, drawn from heel to toe with world up as its hint.
        sc.limb(s.heel[i], s.toe[i], 2.7 * lm, 2.3 * lm, boots, kFoot + i, V3{0, 1, 0});
    }

    // Neck and head.
    const M3& hr = s.headR;
    const V3 h = s.head;
    // Maps a point in the head's frame into the scene, so every piece of the face and hair follows
    // head turns.
    auto at = [&](double x, double y, double z) { return h + hr * V3{x, y, z}; };
    sc.limb(s.neckBase + s.chestR * V3{0, -1, 0}, at(0, -4, -0.5), 2.9 * g, 2.6, skin, kHead);
    sc.ellipsoid(h, hr, {6.0, b.headR, 6.4}, skin, kHead);
    // The jaw, a little narrower than the skull.
    sc.ellipsoid(at(0, -3.2, 1.2), hr, {4.8, 4.0, 5.0}, skin, kHead);
    for (int i = 0; i < 2; ++i) {
        const double sx = kSide[i];
        // The facial details set outline to 0, unlike the larger shapes. A positive eyeShade picks
        // the darker eye colour.
        Material eye = mat(look.eyeShade > 0 ? rgb(16, 10, 10) : rgb(34, 22, 20), Tex::Plain, 0.6);
        eye.outline = 0;
        sc.ellipsoid(at(sx * 2.3, 0.2, 5.75), hr, {1.0, 1.25, 0.7}, eye, kHead);
        // Brows take the hair colour for female figures and for those without a beard, otherwise
        // the beard colour, darkened to 90% in both cases.
        Material brow = mat(scale(look.female ? look.hair : look.beard == Beard::None ? look.hair : look.beardColour, 0.9), Tex::Hair);
        brow.outline = 0;
        sc.ellipsoid(at(sx * 2.5, 2.2, 5.6), hr * rotZ(-sx * 0.15), {1.9, 0.6, 0.7}, brow, kHead);
        // The ears sit at x = ±6, the skull's half width.
        sc.ellipsoid(at(sx * 6.0, -0.5, 0.2), hr, {1.2, 2.2, 1.6}, skin, kHead);
    }
    Material nose = skin;
    nose.outline = 0;
    sc.ellipsoid(at(0, -1.2, 6.3), hr, {1.1, 1.6, 1.2}, nose, kHead);
    Material lips = mat(mix(look.skin, rgb(150, 50, 40), 0.35), Tex::Plain);
    lips.outline = 0;
    sc.ellipsoid(at(0, -4.0, 5.3), hr, {1.7, 0.55, 0.6}, lips, kHead);

    // Hair.
    switch (look.hairStyle) {
        case Hair::Short:
        case Hair::Tousled:
        case Hair::Long:
        case Hair::Bun:
            // Short, Tousled, Long and Bun share this cap and fringe, and the checks below add
            // each one's extras.
            sc.ellipsoid(at(0, 1.9, -1.2), hr, {6.6, 6.5, 6.6}, hair, kHair);
            sc.ellipsoid(at(0, 3.6, 3.2), hr * rotX(0.35), {5.6, 2.6, 3.2}, hair, kHair);
            break;
        case Hair::Cropped:
            sc.ellipsoid(at(0, 1.4, -0.9), hr, {6.35, 6.4, 6.4}, hair, kHair);
            break;
        // Bald leaves only tufts over the ears and a patch at the back.
        case Hair::Bald:
            for (int i = 0; i < 2; ++i)
                sc.ellipsoid(at(kSide[i] * 4.8, -0.5, -2.4), hr * rotY(kSide[i] * 0.5), {2.4, 3.4, 3.6}, hair, kHair);
            sc.ellipsoid(at(0, -0.6, -4.9), hr, {4.8, 3.2, 2.0}, hair, kHair);
            break;
    }
    if (look.hairStyle == Hair::Tousled)
        for (int k = 0; k < 7; ++k) {
            // Seven tufts spread round the crown in steps of 0.9 rad, with radii cycling through
            // 2.5, 3.5 and 4.5.
            const double a = k * 0.9, r = 2.5 + (k % 3);
            sc.sphere(at(std::cos(a) * r * 0.9, 6.2 - 0.2 * r, -1 + std::sin(a) * r), 2.2, hair, kHair);
        }
    if (look.hairStyle == Hair::Long) {
        sc.ellipsoid(at(0, -4.5, -3.6), hr * rotX(-0.15), {6.2, 8.5, 3.2}, hair, kHair);
        for (int i = 0; i < 2; ++i)
            sc.ellipsoid(at(kSide[i] * 5.3, -3.5, -0.5), hr, {1.8, 6.5, 3.0}, hair, kHair);
    }
    if (look.hairStyle == Hair::Bun) sc.sphere(at(0, 4.0, -6.6), 3.4, hair, kHair);

    // Beards.
    const Material beard = mat(look.beardColour, Tex::Hair, 0.15);
    switch (look.beard) {
        case Beard::None:
            break;
        case Beard::Stubble:
            // Stubble is not a hair part. It is a skin-textured shell tinted 45% toward the beard
            // colour and counted as part of the head.
            sc.ellipsoid(at(0, -3.6, 1.3), hr, {5.0, 4.2, 5.1}, mat(mix(look.skin, look.beardColour, 0.45), Tex::Skin), kHead);
            break;
        case Beard::Short:
            sc.ellipsoid(at(0, -4.2, 2.6), hr, {5.0, 4.0, 4.3}, beard, kHair + 1);
            sc.ellipsoid(at(0, -2.6, 5.6), hr, {2.9, 0.9, 1.1}, beard, kHair + 1);
            break;
        case Beard::Long:
            sc.ellipsoid(at(0, -6.2, 3.4), hr * rotX(-0.25), {4.9, 7.8, 3.4}, beard, kHair + 1);
            sc.ellipsoid(at(0, -2.6, 5.6), hr, {3.3, 1.0, 1.2}, beard, kHair + 1);
            break;
        case Beard::Moustache:
            for (int i = 0; i < 2; ++i)
                sc.ellipsoid(at(kSide[i] * 1.6, -2.7, 5.8), hr * rotZ(kSide[i] * 0.35), {2.0, 0.8, 0.9}, beard, kHair + 1);
            break;
    }

    // Hats.
    const Material hat = mat(look.hatColour, look.hat == Hat::Helmet || look.hat == Hat::Coif ? Tex::Metal : Tex::Cloth,
                             look.hat == Hat::Helmet || look.hat == Hat::Coif ? 0.8 : 0.05);
    switch (look.hat) {
        case Hat::None:
            break;
        case Hat::Headband:
            sc.cone(at(0, 1.6, -0.4), at(0, 3.4, -0.6), 6.55, 6.45, hat, kHat, hr.z);
            for (int k = 0; k < 2; ++k)
                sc.limb(at(0, 2.5, -6.4), at(kSide[k] * 2.2, -3.5 - k, -9.5), 1.0, 0.8, hat, kHat, hr.z);
            break;
        case Hat::Kerchief:
            sc.ellipsoid(at(0, 2.4, -1.3), hr, {6.9, 6.4, 6.9}, hat, kHat);
            sc.ellipsoid(at(0, 3.9, 3.0), hr * rotX(0.4), {6.2, 2.5, 3.4}, hat, kHat);
            sc.sphere(at(0, -1.5, -7.2), 1.9, hat, kHat);
            sc.limb(at(0, -2.0, -7.3), at(1.6, -7.0, -8.2), 1.3, 0.9, hat, kHat, hr.z);
            break;
        case Hat::Hood:
        // Hood and Coif share one shape. Its fall over the shoulders uses the chest frame, so it
        // does not turn with the head.
        case Hat::Coif: {
            sc.ellipsoid(at(0, 1.0, -2.5), hr, {7.7, 8.6, 6.8}, hat, kHat);
            for (int i = 0; i < 2; ++i)
                sc.ellipsoid(at(kSide[i] * 5.9, -0.5, 2.2), hr * rotY(kSide[i] * 0.35), {2.0, 8.2, 4.6}, hat, kHat);
            sc.ellipsoid(at(0, 6.4, 2.5), hr * rotX(0.5), {6.2, 2.6, 3.8}, hat, kHat);
            // The hood's fall over the shoulders.
            sc.ellipsoid(s.neckBase + s.chestR * V3{0, -0.5, -0.8}, s.chestR, {8.6 * g, 3.6, 6.8 * g}, hat, kHat);
            break;
        }
        case Hat::Cap:
            sc.ellipsoid(at(0, 4.6, -0.8), hr * rotX(-0.15), {6.9, 3.8, 7.1}, hat, kHat);
            sc.limb(at(0, 7.5, -1.5), at(0, 5.5, -6.5), 1.5, 2.6, hat, kHat, hr.y);
            break;
        case Hat::Helmet:
            sc.ellipsoid(at(0, 2.0, -0.4), hr, {7.0, 6.6, 7.2}, hat, kHat);
            // A thin cone, much wider than the skull, forms the helmet's rim.
            sc.cone(at(0, 1.2, -0.3), at(0, 1.9, -0.3), 10.5, 10.0, hat, kHat, hr.z);
            sc.sphere(at(0, 8.4, -0.4), 1.1, hat, kHat);
            break;
        case Hat::WideHat:
            // Brim, crown and band, drawn from the bottom up.
            sc.cone(at(0, 3.0, -0.6), at(0, 3.9, -0.6), 12.0, 11.5, hat, kHat, hr.z);
            sc.cone(at(0, 3.5, -0.6), at(0, 9.0, -0.9), 6.6, 5.6, hat, kHat, hr.z);
            band(sc, at(0, 4.6, -0.6), hr, 6.7, 6.7, 1.1, mat(look.propColour2, Tex::Leather), kHat + 1);
            break;
    }

    // The right-hand prop goes on side 0 and the left on side 1, after all the clothing.
    prop(sc, look.right, s, 0, look, b);
    prop(sc, look.left, s, 1, look, b);
    (void)dark;
}

// --- Animations ----------------------------------------------------------------------------------

namespace {

// Default stance: the right foot (index 0) 1 behind and the left 1.5 ahead, each 0.5 toward the
// body's centre line from its hip, with target height 4.
void feetApart(Pose& p, double back = -1.0, double front = 1.5) {
    p.leg[0].foot = {-0.5, 4, back};
    p.leg[1].foot = {0.5, 4, front};
}

// The arm that holds a staff or spear upright: the forearm forward, the hand turned so that
// the shaft stands straight, the arm abduct away from the body.
void holdUpright(ArmPose& a, double swing, double elbow, double abduct) {
    a.swing = swing;
    a.abduct = abduct;
    a.elbow = elbow;
    // The swing, elbow and wrist rotations about X add up to a quarter turn, so the hand ends at a
    // right angle to hanging. Swing 0.12 and elbow 0.85 give a wrist of about 0.60. The abduction
    // between them makes this approximate.
    a.wrist = M_PI / 2 - swing - elbow;
}

// Sets the idle arm poses on top of the default feet and slightly bent, slightly spread arms. The
// holding variants change only the arm that holds.
Pose idleBase(Idle idle) {
    Pose p;
    feetApart(p);
    for (ArmPose& a : p.arm) {
        a.abduct = 0.14;
        a.elbow = 0.25;
    }
    switch (idle) {
        case Idle::Plain:
            break;
        case Idle::HandsClasped:
            for (ArmPose& a : p.arm) {
                a.swing = 0.3;
                a.abduct = -0.12;
                a.twist = 0.5;
                a.elbow = 1.35;
            }
            break;
        case Idle::StaffRight:
            holdUpright(p.arm[0], 0.12, 0.85, 0.2);
            break;
        case Idle::StaffLeft:
            holdUpright(p.arm[1], 0.12, 0.85, 0.2);
            break;
        case Idle::SpearRight:
            holdUpright(p.arm[0], 0.05, 1.2, 0.25);
            break;
        case Idle::Akimbo:
            for (ArmPose& a : p.arm) {
                a.swing = -0.25;
                a.abduct = 0.75;
                a.twist = -1.2;
                a.elbow = 1.6;
            }
            break;
        case Idle::Reading:
            holdUpright(p.arm[1], 0.55, 1.0, -0.1);
            // The book arm keeps holdUpright's swing and elbow, but its wrist is replaced, so the
            // quarter-turn rule no longer holds for it.
            p.arm[1].wrist = 0.2;
            p.arm[0].swing = 0.35;
            p.arm[0].abduct = -0.05;
            p.arm[0].elbow = 1.1;
            p.arm[0].twist = 0.4;
            p.headPitch = 0.3;
            break;
        case Idle::Holding:
            holdUpright(p.arm[1], 0.35, 1.05, 0.05);
            break;
    }
    return p;
}

}  // namespace

// phase in [0, 1) covers one breath. breath is 0 at phase 0 and 1 at 0.5, lowering the pelvis from
// 1.5 to 2 below hip height and bending the trunk slightly. headPitch is added to, so Reading
// keeps its head pitch, while headYaw is replaced. The two elbows sway 1 radian apart.
Pose standPose(Idle idle, double phase) {
    Pose p = idleBase(idle);
    const double w = 2 * M_PI * phase;
    p.breath = 0.5 - 0.5 * std::cos(w);
    p.pelvis.y = -1.5 - 0.5 * p.breath;
    p.bend = -0.02 * p.breath;
    p.headPitch += 0.05 * std::sin(w);
    p.headYaw = 0.08 * std::sin(w + 0.6);
    p.roll = 0.02 * std::sin(w);
    for (int i = 0; i < 2; ++i) {
        p.arm[i].abduct += 0.04 * p.breath;
        p.arm[i].elbow += 0.04 * std::sin(w + i);
    }
    return p;
}

// The legs run half a cycle apart. A planted foot slides from +halfSpan to -halfSpan at constant
// speed, so the body covers stride units per cycle. The swinging foot returns with an eased move
// and a 5.5 lift. Stance is at most 62% of the cycle and the planted stretch at most 38: stride 50
// gives stance 0.62 and halfSpan 15.5, stride 100 gives 0.38 and 19.
Pose walkPose(const Build& b, Idle idle, double phase, double stride) {
    Pose p = idleBase(idle);
    const double stance = std::min(0.62, 38.0 / stride);
    const double halfSpan = stride * stance / 2;
    const double legLen = (b.thigh + b.shin) * 0.985;
    double pelvisY = -1.2;
    double footZ[2];
    for (int i = 0; i < 2; ++i) {
        const double ph = frac(phase + (i == 0 ? 0.0 : 0.5));
        LegPose& leg = p.leg[i];
        leg.foot.x = 0;
        if (ph < stance) {
            const double u = ph / stance;
            leg.foot.z = halfSpan * (1 - 2 * u);
            leg.foot.y = b.ankle;
            // The heel lifts over the last quarter of stance, with toe reaching -0.5 at push-off.
            leg.toe = u > 0.75 ? -0.5 * (u - 0.75) / 0.25 : 0;
            // The hips drop until 98.5% of the leg reaches the planted foot. With that length 40
            // and the foot 15.5 ahead, sqrt(1600 - 240.25) ≈ 36.9 is the most the hip may stand
            // above the ankle. The lowest result over both legs wins, and it is never above -1.2.
            const double reach = std::sqrt(std::max(0.0, legLen * legLen - leg.foot.z * leg.foot.z)) + b.ankle - b.hipHeight();
            pelvisY = std::min(pelvisY, reach);
        } else {
            const double u = (ph - stance) / (1 - stance);
            leg.foot.z = -halfSpan + 2 * halfSpan * smooth(u);
            leg.foot.y = b.ankle + 5.5 * std::sin(M_PI * u);
            leg.toe = -0.5 * (1 - u) + 0.25 * std::sin(M_PI * u);
        }
        footZ[i] = leg.foot.z;
    }
    p.pelvis.y = pelvisY;
    // The hips turn toward the leading foot, up to 0.1 when the feet are at opposite ends. The
    // chest adds twist on top of yaw, so -1.4 times yaw leaves the shoulders turned 0.4 times yaw
    // the opposite way.
    p.yaw = 0.1 * (footZ[1] - footZ[0]) / std::max(1.0, 2 * halfSpan);
    p.twist = -p.yaw * 1.4;
    p.pitch = 0.05;
    p.headYaw = -p.yaw * 0.3;
    // Arms holding a staff, spear, book or other item keep their idle pose; Reading occupies both
    // arms.
    const bool busy[2] = {idle == Idle::StaffRight || idle == Idle::SpearRight || idle == Idle::Reading,
                          idle == Idle::StaffLeft || idle == Idle::Reading || idle == Idle::Holding};
    for (int i = 0; i < 2; ++i) {
        if (busy[i]) continue;
        // Each arm swings with the opposite leg.
        const double swing = 0.55 * footZ[1 - i] / std::max(1.0, halfSpan);
        p.arm[i].swing = swing;
        p.arm[i].abduct = 0.12;
        p.arm[i].twist = 0;
        p.arm[i].elbow = 0.3 + 0.35 * std::max(0.0, swing);
    }
    return p;
}

// Running has a flight phase. Stance is at most 36% of the cycle, so with the legs half a cycle
// apart both feet are sometimes up, and the pelvis then rises to -1. Planted feet are shifted 2
// forward to match pelvis.z = 2, and no idle arm setup is used.
Pose runPose(const Build& b, double phase, double stride) {
    Pose p;
    const double stance = std::min(0.36, 40.0 / stride);
    const double halfSpan = stride * stance / 2;
    const double legLen = (b.thigh + b.shin) * 0.97;
    double footZ[2];
    double pelvisY = -2.5;
    bool anyDown = false;
    for (int i = 0; i < 2; ++i) {
        const double ph = frac(phase + (i == 0 ? 0.0 : 0.5));
        LegPose& leg = p.leg[i];
        leg.foot.x = 0;
        if (ph < stance) {
            const double u = ph / stance;
            leg.foot.z = halfSpan * (1 - 2 * u) + 2;
            leg.foot.y = b.ankle;
            leg.toe = -0.4 * u;
            const double reach = std::sqrt(std::max(0.0, legLen * legLen - leg.foot.z * leg.foot.z)) + b.ankle - b.hipHeight();
            // A planted leg sets the hips a further 1.5 below its reach limit, and -2.5 is the
            // highest they go while a foot is down.
            pelvisY = std::min(pelvisY, reach - 1.5);
            anyDown = true;
        } else {
            // Swing: the heel kicks up behind, then the knee drives forward.
            const double u = (ph - stance) / (1 - stance);
            leg.foot.z = -halfSpan + 2 + (2 * halfSpan) * smooth(u) + 6 * std::sin(M_PI * u);
            // The lift peaks early: u^0.7 reaches 0.5 at u ≈ 0.37, so the foot rises fast after
            // toe-off. The sine term above also carries the foot up to 6 further forward at
            // mid-swing.
            leg.foot.y = b.ankle + 13 * std::sin(M_PI * std::pow(u, 0.7));
            leg.toe = -0.9 * (1 - u);
        }
        footZ[i] = leg.foot.z;
    }
    p.pelvis.y = anyDown ? pelvisY : -1.0;
    p.pelvis.z = 2;
    p.pitch = 0.16;
    p.bend = 0.1;
    p.headPitch = -0.15;
    // The +12 in the divisor damps the hip turn compared with walking's plain span.
    p.yaw = 0.16 * (footZ[1] - footZ[0]) / std::max(1.0, 2 * halfSpan + 12);
    p.twist = -p.yaw * 1.6;
    for (int i = 0; i < 2; ++i) {
        // The arms swing with the opposite foot, biased 0.15 forward, with the elbows held at
        // 1.45.
        const double swing = 0.8 * footZ[1 - i] / std::max(1.0, halfSpan + 6);
        p.arm[i].swing = swing + 0.15;
        p.arm[i].abduct = 0.16;
        p.arm[i].elbow = 1.45;
        p.arm[i].twist = 0.25;
    }
    return p;
}

namespace {

// Angle-driven arm pose from the five angles that solve chains in its forward branch.
ArmPose angles(double swing, double abduct, double twist, double elbow, double wrist) {
    ArmPose a;
    a.swing = swing;
    a.abduct = abduct;
    a.twist = twist;
    a.elbow = elbow;
    a.wrist = wrist;
    return a;
}

// The right hand reaches for a point and points the blade; the places are those of the plain
// build, their heights grown with the figure (a bigger figure reaches no further forward, so
// that its blow stays in the frame).
ArmPose reachTo(double k, V3 hand, V3 point, V3 elbowHint) {
    // Only the hand's height is scaled by k; x and z stay as given. point and elbowHint are
    // normalized here, so callers may pass vectors of any non-zero length.
    ArmPose a;
    a.reach = true;
    a.hand = V3{hand.x, hand.y * k, hand.z};
    a.point = normalize(point);
    a.elbowHint = normalize(elbowHint);
    return a;
}

// Keys must be non-empty and sorted by time. A t before the first key or after the last gives that
// end pose; between two keys the blend is eased by smooth. At t = 0.2, between keys at 0.14 and
// 0.29, u = 0.4 and the weight is 0.352. A key with the same time as the one before is passed over
// without dividing by zero.
Pose keyAt(const std::vector<std::pair<double, Pose>>& keys, double t) {
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first) {
            const double u = (t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first);
            return lerp(keys[i - 1].second, keys[i].second, smooth(u));
        }
    return keys.back().second;
}

}  // namespace

// t in [0, 1] runs one blow. k scales the reach heights to this build, and it is 1 when hipHeight
// + waist + torso is 71.
Pose fightPose(const Build& b, double t) {
    // A diagonal slash kept inside the frame: the blade drawn back by the right shoulder, swept
    // down across the front to the left with a lunge, and brought back to guard.
    const double k = (b.hipHeight() + b.waist + b.torso) / 71.0;
    Pose ready;
    ready.leg[0].foot = {-1, 4, -5};
    ready.leg[1].foot = {1, 4, 6};
    ready.pelvis.y = -3.5;
    ready.yaw = -0.15;
    ready.twist = 0.1;
    ready.bend = 0.08;
    ready.arm[0] = reachTo(k, {-6, 45, 11}, {0.1, 0.8, 0.6}, {-1, -0.6, -0.2});
    ready.arm[1] = angles(0.25, 0.3, 0, 0.7, 0);
    // Each key copies ready and changes what differs, so unlisted fields stay as in ready, such as
    // windUp's left foot.
    Pose windUp = ready;
    windUp.yaw = -0.3;
    windUp.twist = -0.45;
    windUp.bend = -0.08;
    windUp.headYaw = 0.3;
    windUp.arm[0] = reachTo(k, {-12, 65, -4}, {0.15, 0.35, -0.95}, {-1, -0.2, 0.3});
    windUp.arm[1] = angles(0.5, 0.25, 0, 0.6, 0);
    windUp.leg[0].foot = {-1, 4, -7};
    Pose slash = ready;
    slash.yaw = 0;
    slash.twist = 0.15;
    slash.bend = 0.18;
    slash.pelvis = {0, -5, 2};
    slash.leg[1].foot = {1, 4, 9};
    slash.arm[0] = reachTo(k, {-3, 55, 10}, {0.45, 0.7, 0.5}, {-1, 0, -0.3});
    slash.arm[1] = angles(0.4, 0.5, 0, 0.5, 0);
    Pose blow = ready;
    blow.pelvis = {0, -7.5, 3.5};
    blow.leg[0].foot = {-1, 4, -9};
    blow.leg[1].foot = {1.5, 4, 12};
    blow.yaw = 0.2;
    blow.twist = 0.45;
    blow.bend = 0.32;
    blow.headPitch = 0.15;
    blow.headYaw = -0.25;
    blow.arm[0] = reachTo(k, {6, 38, 9}, {0.5, -0.6, 0.6}, {-0.6, -0.2, -0.8});
    blow.arm[1] = angles(-0.5, 0.45, 0, 0.5, 0);
    // recover lies 55% of the way back from blow to ready, with its own reach target replacing the
    // blended one.
    Pose recover = lerp(blow, ready, 0.55);
    recover.arm[0] = reachTo(k, {-2, 43, 9}, {0.2, 0.55, 0.8}, {-1, -0.4, -0.3});
    // The right arm reaches in every key, so its reach flag never switches during the blow.
    return keyAt({{0, ready}, {0.14, windUp}, {0.29, slash}, {0.57, blow}, {0.86, recover}, {1, ready}}, t);
}

// t in [0, 1] runs the fall from the hit to the corpse. twist is the final body turn, written into
// bodyYaw, which ramps together with settle from 0 at the hit to 1 when lying. Each key starts as
// a copy of the one before, so fields that are not reset carry forward; the kneel keeps buckle's
// arms, for instance.
Pose diePose(double t, double twist) {
    Pose hit;
    feetApart(hit, -5, 2);
    hit.bend = -0.25;
    hit.headPitch = -0.35;
    hit.pelvis.z = -1;
    hit.arm[0] = angles(0.5, 0.2, 0, 0.5, -1.4);
    hit.arm[1] = angles(0.7, 0.3, 0, 0.6, 0);
    Pose stagger = hit;
    stagger.bend = -0.3;
    stagger.pitch = -0.12;
    stagger.pelvis = {0, -4, -3};
    stagger.leg[0].foot = {-1, 4, -9};
    stagger.leg[1].foot = {0.5, 4, 3};
    stagger.arm[0] = angles(0.6, 0.25, 0, 0.5, -1.4);
    stagger.arm[1] = angles(0.85, 0.6, 0, 0.4, 0);
    Pose buckle = stagger;
    buckle.pelvis = {0, -14, -2};
    buckle.pitch = 0.15;
    buckle.bend = 0.45;
    buckle.headPitch = 0.45;
    buckle.leg[0].foot = {-1, 4, -3};
    buckle.leg[1].foot = {1, 4, 3};
    buckle.arm[0] = angles(0.15, 0.3, 0, 0.3, -1.2);
    buckle.arm[1] = angles(0.1, 0.35, 0, 0.3, 0);
    Pose kneel = buckle;
    kneel.pelvis = {0, -25, -2};
    kneel.pitch = -0.25;
    kneel.bend = 0.2;
    kneel.headPitch = 0.3;
    kneel.leg[0].foot = {-1, 3.5, -17};
    kneel.leg[1].foot = {1, 3.5, -15};
    kneel.leg[0].toe = kneel.leg[1].toe = -1.2;
    Pose falling = kneel;
    falling.pelvis = {0, -35, -4};
    falling.pitch = -0.95;
    falling.bend = -0.1;
    falling.headPitch = -0.3;
    falling.leg[0].foot = {-1, 4, 8};
    falling.leg[1].foot = {1, 4, 4};
    falling.leg[0].toe = falling.leg[1].toe = 0.6;
    falling.arm[0] = angles(-0.3, 0.3, 0, 0.4, -1.3);
    falling.arm[1] = angles(-0.4, 0.7, 0, 0.5, 0);
    // The corpse: on its back, the legs a little bent, the head turned aside, the left arm
    // flung out and the right (which may hold a blade) along the body.
    Pose lying = falling;
    lying.pelvis = {0, -39, -2};
    // -1.53 is just short of a quarter turn of pelvis pitch, which lays the trunk flat.
    lying.pitch = -1.53;
    lying.bend = -0.04;
    lying.headPitch = 0.05;
    lying.headYaw = 0.8;
    lying.leg[0].foot = {-2.5, 4, 21};
    lying.leg[1].foot = {2, 4, 14};
    lying.leg[0].toe = 1.3;
    lying.leg[1].toe = 0.9;
    lying.arm[0] = angles(0.05, 0.18, 0, 0.2, -1.5);
    lying.arm[1] = angles(0.4, 0.75, 0, 0.6, 0);
    const double weights[6] = {0, 0.1, 0.3, 0.6, 0.9, 1};
    Pose* order[6] = {&hit, &stagger, &buckle, &kneel, &falling, &lying};
    // bodyYaw and settle are written into the keys before blending, so they ease in with the same
    // smooth curve as the rest.
    for (int k = 0; k < 6; ++k) {
        order[k]->bodyYaw = twist * weights[k];
        order[k]->settle = weights[k];
    }
    // The first half of t brings the figure from the hit to its knees, the second half down to
    // lying.
    return keyAt({{0, hit}, {0.125, stagger}, {0.25, buckle}, {0.5, kneel}, {0.75, falling}, {1, lying}}, t);
}

}  // namespace tools::art
