#include "Beasts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Humanoid.h"

namespace tools::art {

bool Creature::has(const std::string& animation) const {
    return std::find(animations.begin(), animations.end(), animation) != animations.end();
}

namespace {

double frac(double v) { return v - std::floor(v); }
double smooth(double t) { return t * t * (3 - 2 * t); }
double lerpD(double a, double b, double t) { return a + (b - a) * t; }

Picture finish(Scene& scene, int direction, double extraYaw, V3 shift, int width, int height) {
    const M3 turn = rotY(directionYaw(direction) + extraYaw);
    scene.transform(turn, shift);
    return render(scene, roleView(width, height));
}

// Two bones from root toward target, the joint bent toward hint.
V3 bend(V3 root, V3 target, double first, double second, V3 hint) {
    V3 d = target - root;
    double len = length(d);
    const double reach = (first + second) * 0.999;
    if (len > reach) len = reach;
    const V3 u = normalize(d);
    const double ca = std::clamp((first * first + len * len - second * second) / (2 * first * std::max(len, 1e-6)), -1.0, 1.0);
    const V3 perp = normalize(hint - u * dot(hint, u));
    return root + u * (first * ca) + perp * (first * std::sqrt(1 - ca * ca));
}

// --- The wolf ---------------------------------------------------------------------------------
//
// Figure space as for people: the ground point under the middle of the body is the origin, z
// forward. The legs are 0 right fore, 1 left fore, 2 right hind, 3 left hind; each reaches for
// a paw target on the ground.

struct WolfPose {
    V3 body{0, 0, 0};  // offset of the body from standing
    double pitch = 0, roll = 0, yaw = 0;
    double neck = 0;       // raises the neck and head
    double headPitch = 0, headYaw = 0;
    double jaw = 0;        // open
    double tail = 0;       // raised
    double tailSway = 0;
    double ears = 0;       // laid back
    V3 paw[4];             // figure space
    double pawLift[4] = {0, 0, 0, 0};
    double breath = 0;
};

constexpr double kShoulderZ = 8.5, kHipZ = -10.5, kLegX = 3.3, kBodyY = 19;

WolfPose wolfStanding() {
    WolfPose p;
    p.paw[0] = {-kLegX, 0, kShoulderZ + 1};
    p.paw[1] = {kLegX, 0, kShoulderZ + 1.5};
    p.paw[2] = {-kLegX, 0, kHipZ - 0.5};
    p.paw[3] = {kLegX, 0, kHipZ};
    return p;
}

WolfPose lerp(const WolfPose& a, const WolfPose& b, double t) {
    WolfPose p;
    p.body = tools::art::lerp(a.body, b.body, t);
    p.pitch = lerpD(a.pitch, b.pitch, t);
    p.roll = lerpD(a.roll, b.roll, t);
    p.yaw = lerpD(a.yaw, b.yaw, t);
    p.neck = lerpD(a.neck, b.neck, t);
    p.headPitch = lerpD(a.headPitch, b.headPitch, t);
    p.headYaw = lerpD(a.headYaw, b.headYaw, t);
    p.jaw = lerpD(a.jaw, b.jaw, t);
    p.tail = lerpD(a.tail, b.tail, t);
    p.tailSway = lerpD(a.tailSway, b.tailSway, t);
    p.ears = lerpD(a.ears, b.ears, t);
    for (int i = 0; i < 4; ++i) {
        p.paw[i] = tools::art::lerp(a.paw[i], b.paw[i], t);
        p.pawLift[i] = lerpD(a.pawLift[i], b.pawLift[i], t);
    }
    p.breath = lerpD(a.breath, b.breath, t);
    return p;
}

Scene wolfScene(const WolfPose& p) {
    Scene sc;
    const Material fur = mat(rgb(138, 130, 120), Tex::Fur, 0.05, 1.1);
    const Material saddle = mat(rgb(72, 64, 58), Tex::Fur, 0.05, 1.2);
    const Material pale = mat(rgb(196, 186, 166), Tex::Fur, 0.05, 0.9);
    const Material dark = mat(rgb(40, 34, 32), Tex::Plain, 0.5);
    Material eye = mat(rgb(230, 170, 40), Tex::Glass, 0.9);
    eye.glow = rgb(255, 190, 60, 0.25);
    eye.outline = 0;
    Material mouth = mat(rgb(150, 50, 50), Tex::Skin);
    const Material teeth = mat(rgb(240, 236, 220), Tex::Plain, 0.4);

    const M3 R = rotY(p.yaw) * rotX(p.pitch) * rotZ(p.roll);
    const V3 root = V3{0, kBodyY, 0} + p.body;
    auto at = [&](double x, double y, double z) { return root + R * V3{x, y, z}; };
    const double swell = 1 + 0.04 * p.breath;

    // Trunk: deep chest, lean belly, haunches; the dark saddle on the back, the pale underside.
    sc.ellipsoid(at(0, 1.5, 6.5), R, {5.6 * swell, 6.8 * swell, 7.8}, fur, 1);
    sc.ellipsoid(at(0, 0.8, -1), R * rotX(0.08), {4.8, 5.2, 8.5}, fur, 1);
    sc.ellipsoid(at(0, 1.2, -9), R, {5.2, 6.0, 6.4}, fur, 1);
    sc.ellipsoid(at(0, 5.2, -1.5), R * rotX(0.05), {4.2, 2.6, 12.5}, saddle, 1);
    sc.ellipsoid(at(0, -3.8, 4.5), R, {3.8, 3.0, 6.5}, pale, 1);

    // Neck with its ruff, and the head.
    const M3 neckR = R * rotX(-0.5 - p.neck);
    const V3 neckBase = at(0, 3, 11);
    const V3 headBase = neckBase + neckR * V3{0, 0, 7.5};
    sc.limb(neckBase, headBase, 4.8, 3.6, fur, 2, R * V3{0, 1, 0});
    sc.ellipsoid(neckBase + neckR * V3{0, 0.5, 2.5}, neckR, {5.4, 5.4, 4.5}, fur, 2);
    sc.ellipsoid(neckBase + neckR * V3{0, -2.6, 3}, neckR, {3.6, 2.6, 4.0}, pale, 2);
    const M3 H = R * rotY(p.headYaw) * rotX(p.headPitch);
    const V3 head = headBase + H * V3{0, 1.2, 1.8};
    auto hd = [&](double x, double y, double z) { return head + H * V3{x, y, z}; };
    sc.ellipsoid(head, H, {4.5, 4.3, 5.0}, fur, 3);
    sc.ellipsoid(hd(0, 1.4, -1.2), H, {3.4, 2.6, 3.6}, saddle, 3);
    // Muzzle and the lower jaw, which opens.
    sc.limb(hd(0, -0.2, 2.4), hd(0, -0.9, 8.4), 2.8, 1.5, fur, 3, H * V3{0, 1, 0});
    sc.sphere(hd(0, -0.6, 8.7), 1.2, dark, 3);
    const M3 J = H * rotX(0.15 + p.jaw);
    sc.limb(hd(0, -1.9, 2.0), hd(0, -1.9, 2.0) + J * V3{0, 0, 5.2}, 1.7, 1.0, pale, 4, H * V3{0, 1, 0});
    if (p.jaw > 0.15) {
        sc.limb(hd(0, -1.4, 2.4), hd(0, -1.4, 2.4) + J * V3{0, 0.3, 4.6}, 1.2, 0.7, mouth, 4, H * V3{0, 1, 0});
        for (int i = -1; i <= 1; i += 2) {
            sc.limb(hd(i * 1.1, -1.3, 6.6), hd(i * 1.1, -2.6, 6.7), 0.45, 0.2, teeth, 4);
            sc.limb(hd(0, -1.9, 2.0) + J * V3{i * 1.0, 0.5, 4.4}, hd(0, -1.9, 2.0) + J * V3{i * 1.0, 1.6, 4.4}, 0.45, 0.2,
                    teeth, 4);
        }
    }
    for (int i = -1; i <= 1; i += 2) {
        sc.ellipsoid(hd(i * 2.0, 0.9, 3.3), H, {0.85, 0.7, 0.6}, eye, 3);
        // Ears: pointed, turned back when laid flat.
        const M3 ear = H * rotZ(-i * 0.25) * rotX(-0.2 - 0.9 * p.ears);
        const V3 earBase = hd(i * 2.3, 3.0, -0.6);
        sc.limb(earBase, earBase + ear * V3{0, 5.2, 0}, 2.0, 0.25, saddle, 3, H * V3{0, 0, 1});
    }

    // Legs: shoulder or hip to the wrist or hock by two bones, then the foot down to the paw.
    for (int i = 0; i < 4; ++i) {
        const bool fore = i < 2;
        const double x = (i % 2 ? 1 : -1) * kLegX;
        const V3 top = at(x, -0.5, fore ? kShoulderZ : kHipZ);
        const V3 paw = p.paw[i] + V3{0, 1.4 + p.pawLift[i], 0};
        const V3 ankle = paw + (fore ? V3{0, 4.2, -0.6} : V3{0, 5.2, -1.6});
        const double a = fore ? 8.5 : 8.0, b = fore ? 7.0 : 8.5;
        const V3 joint = bend(top, ankle, a, b, fore ? R * V3{0, -0.3, -1} : R * V3{0, -0.3, 1});
        const Material& leg = fur;
        sc.limb(top + R * V3{0, 1.5, 0}, joint, fore ? 3.6 : 4.4, 2.2, leg, 10 + i, R * V3{0, 0, 1});
        sc.limb(joint, ankle, 2.0, 1.5, leg, 10 + i, R * V3{0, 0, 1});
        sc.limb(ankle, paw, 1.5, 1.5, fore ? pale : leg, 10 + i, R * V3{0, 0, 1});
        sc.ellipsoid(paw + V3{0, -0.3, 0.9}, rotY(p.yaw), {1.7, 1.2, 2.2}, pale, 10 + i);
    }

    // The tail: a bushy curve from the rump, hanging low unless raised.
    V3 prev = at(0, 2.5, -14.5);
    double angle = -0.5 + 0.9 * p.tail;
    for (int k = 0; k < 4; ++k) {
        const double len = 4.2;
        const V3 dir = R * normalize(V3{p.tailSway * 0.3 * (k + 1), -std::sin(angle) * -1.0, -std::cos(angle)});
        const V3 next = prev + dir * len;
        sc.limb(prev, next, 2.3 + 0.5 * (k == 1 || k == 2), 2.2 + 0.6 * (k == 1), k == 3 ? saddle : fur, 20, R * V3{0, 1, 0});
        prev = next;
        angle -= 0.35 - 0.25 * p.tail;
    }
    sc.sphere(prev, 1.6, mat(rgb(40, 36, 34), Tex::Fur), 20);
    return sc;
}

WolfPose wolfStand(double phase) {
    WolfPose p = wolfStanding();
    const double w = 2 * M_PI * phase;
    p.breath = 0.5 - 0.5 * std::cos(w);
    p.body.y = -0.3 * p.breath;
    p.headYaw = 0.25 * std::sin(w);
    p.headPitch = 0.05 * std::sin(w * 2);
    p.tailSway = 0.6 * std::sin(w + 1);
    p.ears = phase > 0.6 && phase < 0.8 ? 0.4 : 0;
    return p;
}

// A trot: the diagonal pairs of legs move together; each paw stays planted for the stance part
// of its cycle while the body moves on by the stride.
WolfPose wolfGait(double phase, double stride, bool run) {
    WolfPose p = wolfStanding();
    const double stance = std::min(run ? 0.36 : 0.5, (run ? 24.0 : 22.0) / stride);
    const double half = stride * stance / 2;
    const double offsets[4] = {0, 0.5, 0.5, 0};
    double bob = 0;
    for (int i = 0; i < 4; ++i) {
        const double ph = frac(phase + offsets[i] + (i >= 2 ? 0.04 : 0));
        const V3 home = wolfStanding().paw[i];
        if (ph < stance) {
            const double u = ph / stance;
            p.paw[i] = home + V3{0, 0, half * (1 - 2 * u)};
            bob += std::sin(M_PI * u);
        } else {
            const double u = (ph - stance) / (1 - stance);
            p.paw[i] = home + V3{0, 0, -half + 2 * half * smooth(u)};
            p.pawLift[i] = (run ? 5.0 : 3.5) * std::sin(M_PI * u);
        }
    }
    p.body.y = -1.0 + 0.35 * bob - (run ? 1.0 : 0);
    p.pitch = 0.03 * std::sin(4 * M_PI * phase);
    p.headPitch = 0.08 * std::sin(4 * M_PI * phase) + (run ? 0.15 : 0);
    p.neck = run ? -0.2 : 0;
    p.tail = run ? 0.35 : 0.1;
    p.tailSway = 0.3 * std::sin(2 * M_PI * phase);
    return p;
}

WolfPose keyed(const std::vector<std::pair<double, WolfPose>>& keys, double t) {
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i)
        if (t <= keys[i].first)
            return lerp(keys[i - 1].second, keys[i].second,
                        smooth((t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first)));
    return keys.back().second;
}

WolfPose wolfFight(double t) {
    WolfPose ready = wolfStanding();
    ready.body = {0, -2, 0};
    ready.pitch = 0.12;
    ready.neck = -0.3;
    ready.headPitch = 0.2;
    ready.ears = 0.8;
    ready.jaw = 0.2;
    ready.tail = 0.2;
    WolfPose crouch = ready;
    crouch.body = {0, -4.5, -1.5};
    crouch.pitch = 0.2;
    crouch.paw[0].z += 1;
    crouch.paw[1].z += 1;
    crouch.jaw = 0.35;
    WolfPose leap = ready;
    leap.body = {0, 1.5, 3};
    leap.pitch = -0.25;
    leap.neck = 0.1;
    leap.headPitch = -0.1;
    leap.jaw = 0.9;
    leap.paw[0] = {-kLegX, 0, 15};
    leap.paw[1] = {kLegX, 0, 14};
    leap.pawLift[0] = 6;
    leap.pawLift[1] = 5;
    leap.paw[2].z -= 2;
    leap.paw[3].z -= 2;
    WolfPose bite = leap;
    bite.body = {0, -1, 4};
    bite.pitch = 0.15;
    bite.neck = -0.2;
    bite.headPitch = 0.25;
    bite.jaw = 0.1;
    bite.paw[0] = {-kLegX, 0, 14};
    bite.paw[1] = {kLegX, 0, 13};
    bite.pawLift[0] = bite.pawLift[1] = 0;
    WolfPose back = ready;
    back.body = {0, -2.5, 2};
    back.jaw = 0.4;
    back.headYaw = 0.2;
    // The whole attack is set back a little, so that the lunge stays in the frame.
    for (WolfPose* p : {&ready, &crouch, &leap, &bite, &back}) {
        p->body.z -= 1.5;
        for (V3& paw : p->paw) paw.z -= 1.5;
    }
    return keyed({{0, ready}, {0.14, crouch}, {0.29, leap}, {0.57, bite}, {0.86, back}, {1, ready}}, t);
}

// side: +1 falls so that the legs point to the wolf's left, -1 to its right.
WolfPose wolfDie(double t, double side) {
    WolfPose hit = wolfStanding();
    hit.neck = 0.4;
    hit.headPitch = -0.5;
    hit.jaw = 0.8;
    hit.ears = 1;
    hit.body = {0, -1, -1};
    hit.tail = -0.2;
    WolfPose stagger = hit;
    stagger.body = {0, -3, -1};
    stagger.roll = 0.2;
    stagger.paw[0].x -= 2;
    stagger.paw[2].x -= 2;
    stagger.jaw = 0.5;
    stagger.headPitch = 0.1;
    WolfPose sink = stagger;
    sink.body = {0, -8, 0};
    sink.roll = 0.35;
    sink.neck = -0.3;
    sink.headPitch = 0.4;
    sink.jaw = 0.2;
    // Falling onto the right side: the legs fold out to the left.
    WolfPose fall = sink;
    fall.body = {-2, -12, 0};
    fall.roll = 1.0;
    fall.neck = -0.2;
    fall.headPitch = 0.2;
    for (int i = 0; i < 4; ++i) fall.paw[i] = fall.paw[i] + V3{7, 3, 0};
    WolfPose down = fall;
    down.body = {-3, -14, 0};
    down.roll = 1.45;
    for (int i = 0; i < 4; ++i) down.paw[i] = wolfStanding().paw[i] + V3{15.0 + (i % 2) * 3, 3.0 + (i % 2) * 2, (i < 2 ? 3.0 : -2.0)};
    down.neck = 0;
    down.headPitch = 0.3;
    down.headYaw = 0.3;
    down.tail = 0;
    WolfPose still = down;
    still.body = {-3.5, -14.5, 0};
    still.roll = 1.5;
    still.jaw = 0.25;
    still.ears = 0.6;
    still.headYaw = 0.45;
    WolfPose* all[] = {&hit, &stagger, &sink, &fall, &down, &still};
    if (side < 0)
        for (WolfPose* p : all) {
            p->roll = -p->roll;
            p->body.x = -p->body.x;
            p->headYaw = -p->headYaw;
            for (V3& paw : p->paw) paw.x = -paw.x;
            std::swap(p->paw[0], p->paw[1]);
            std::swap(p->paw[2], p->paw[3]);
        }
    return keyed({{0, hit}, {0.125, stagger}, {0.25, sink}, {0.5, fall}, {0.75, down}, {1, still}}, t);
}

// The wolf is modelled a little larger than it is drawn.
constexpr double kWolfScale = 0.88;

Picture drawWolf(const std::string& anim, int direction, double t, double mapStride, int width, int height) {
    const double stride = mapStride / kWolfScale;
    WolfPose p;
    if (anim == "stand")
        p = wolfStand(t);
    else if (anim == "walk")
        p = wolfGait(t, stride, false);
    else if (anim == "run")
        p = wolfGait(t, stride, true);
    else if (anim == "fight")
        p = wolfFight(t);
    else
        // The wolf falls on the side that leaves its legs toward the viewer, where they read as
        // the legs of a lying animal.
        p = wolfDie(t, std::sin(directionYaw(direction)) > 1e-6 ? -1 : 1);
    Scene sc = wolfScene(p);
    sc.scale(kWolfScale);
    return finish(sc, direction, 0, V3{}, width, height);
}

// --- The magpie -------------------------------------------------------------------------------

struct BirdPose {
    double lift = 0;      // height of the feet above the ground
    double pitch = 0;     // body tilt: positive noses down
    double roll = 0;
    double wings = 0;     // 0 folded, 1 spread up, -1 spread down
    double spread = 0;    // 0..1 how far the wings are out
    double tail = 0;      // raised
    double headPitch = 0, headYaw = 0;
    double crouch = 0;    // legs folded
    double ruffle = 0;    // feathers puffed
    bool legsUp = false;  // lying
};

Scene birdScene(const BirdPose& p) {
    Scene sc;
    Material black = mat(rgb(30, 30, 38), Tex::Feather, 0.6, 0.8);
    Material sheen = mat(rgb(36, 70, 96), Tex::Feather, 0.8, 0.8);
    Material green = mat(rgb(30, 58, 60), Tex::Feather, 0.9, 0.8);
    Material white = mat(rgb(236, 236, 232), Tex::Feather, 0.2, 0.6);
    Material beak = mat(rgb(26, 24, 28), Tex::Plain, 0.6);
    Material leg = mat(rgb(40, 36, 36), Tex::Plain, 0.3);
    Material eye = mat(rgb(20, 16, 16), Tex::Glass, 1.0);
    eye.outline = 0;

    const double legLen = 5.5 * (1 - 0.45 * p.crouch);
    const V3 root{0, legLen + p.lift + 4.5, 0};
    const M3 R = rotX(p.pitch) * rotZ(p.roll);
    auto at = [&](double x, double y, double z) { return root + R * V3{x, y, z}; };
    const double puff = 1 + 0.18 * p.ruffle;

    sc.ellipsoid(at(0, 0, 0), R * rotX(0.2), {3.8 * puff, 3.9 * puff, 6.2}, black, 1);
    sc.ellipsoid(at(0, -1.3, 0.2), R * rotX(0.2), {3.7 * puff, 3.1 * puff, 4.8}, white, 1);
    // Head and beak.
    const M3 H = R * rotY(p.headYaw) * rotX(p.headPitch);
    const V3 head = at(0, 3.6, 5.0);
    sc.sphere(head, 2.8 * (1 + 0.08 * p.ruffle), black, 2);
    sc.limb(head + H * V3{0, -0.2, 2.2}, head + H * V3{0, -0.8, 5.4}, 1.1, 0.25, beak, 2, H * V3{0, 1, 0});
    for (int i = -1; i <= 1; i += 2) sc.sphere(head + H * V3{i * 1.9, 0.5, 1.5}, 0.6, eye, 2);
    // Tail: long, fanned a little, with a green sheen.
    const M3 T = R * rotX(-0.35 - 0.6 * p.tail);
    sc.ellipsoid(at(0, 0.8, -6.5) + T * V3{0, 0, -6}, T, {1.9, 0.5, 7.5}, green, 3);
    // Wings: folded along the body with the white shoulder patch, or spread out to the sides.
    for (int i = -1; i <= 1; i += 2) {
        const double out = p.spread;
        const M3 W = R * rotZ(i * (0.15 + out * (1.3 + 0.9 * p.wings))) * rotY(i * out * 0.25);
        const V3 shoulder = at(i * 3.0, 1.5, 1.5);
        sc.ellipsoid(shoulder + W * V3{i * (0.8 + out * 4.5), -0.2, -2.6 + out * 1.2}, W, {1.2 + out * 3.8, 0.7, 4.8 - out * 0.8}, sheen,
                     4 + (i + 1) / 2);
        sc.ellipsoid(shoulder + W * V3{i * (0.3 + out * 2.0), 0.4, 0.2}, W, {1.4 + out * 1.4, 1.0, 2.2}, white, 4 + (i + 1) / 2);
        // The white primaries of the outer wing.
        sc.ellipsoid(shoulder + W * V3{i * (1.0 + out * 8.5), -0.3, -3.8 + out * 0.6}, W * rotY(-i * out * 0.3),
                     {0.8 + out * 2.6, 0.5, 2.4 + out * 0.8}, out > 0.2 ? white : sheen, 4 + (i + 1) / 2);
    }
    // Legs.
    for (int i = -1; i <= 1; i += 2) {
        const V3 hip = at(i * 1.4, -2.8, 0.5);
        const V3 foot = p.legsUp ? hip + R * V3{i * 0.8, -3.5, 0.8} : V3{i * 1.5, p.lift, 0.8};
        sc.limb(hip, foot, 0.55, 0.45, leg, 6);
        sc.limb(foot, foot + V3{0, 0, 2.0}, 0.4, 0.3, leg, 6);
    }
    return sc;
}

BirdPose birdStand(double phase) {
    BirdPose p;
    const double w = 2 * M_PI * phase;
    p.tail = 0.4 + 0.35 * std::max(0.0, std::sin(2 * w));
    p.headYaw = 0.5 * std::sin(w);
    p.headPitch = 0.15 * std::sin(w * 2 + 1);
    p.pitch = 0.05 * std::sin(2 * w);
    // A flick of the wings in the second half.
    p.spread = phase > 0.5 && phase < 0.8 ? 0.35 * std::sin((phase - 0.5) / 0.3 * M_PI) : 0;
    p.wings = 0.5;
    return p;
}

// Flutter-hops: a crouch, a spring with the wings beating, the flight and the landing, two hops
// to a cycle.
BirdPose birdHop(double phase) {
    BirdPose p;
    const double u = frac(phase * 2);
    p.lift = 7.0 * std::max(0.0, std::sin(M_PI * std::clamp((u - 0.1) / 0.8, 0.0, 1.0)));
    p.crouch = u < 0.1 ? 1 - u / 0.1 : u > 0.9 ? (u - 0.9) / 0.1 : 0;
    p.spread = 0.2 + 0.8 * std::sin(M_PI * std::clamp(u / 0.9, 0.0, 1.0));
    p.wings = std::cos(2 * M_PI * u * 1.5);
    p.pitch = 0.2 - 0.25 * std::sin(M_PI * u);
    p.tail = 0.3 + 0.5 * std::sin(M_PI * u);
    p.headPitch = -0.1;
    return p;
}

BirdPose birdDie(double t) {
    BirdPose struck;
    struck.ruffle = 1;
    struck.spread = 0.8;
    struck.wings = 1;
    struck.pitch = -0.5;
    struck.lift = 3;
    struck.headPitch = -0.4;
    struck.tail = 1;
    BirdPose flap = struck;
    flap.lift = 5;
    flap.wings = -0.6;
    flap.roll = 0.5;
    flap.pitch = -0.2;
    BirdPose tumble = flap;
    tumble.lift = 2.5;
    tumble.roll = 1.5;
    tumble.wings = 0.4;
    tumble.spread = 0.7;
    // Down on its side, the legs sticking out, a wing loose.
    BirdPose fallen = tumble;
    fallen.lift = -3.5;
    fallen.roll = 1.3;
    fallen.spread = 0.5;
    fallen.wings = 0.3;
    fallen.legsUp = true;
    fallen.crouch = 0.5;
    BirdPose limp = fallen;
    limp.lift = -5.0;
    limp.roll = 1.45;
    limp.spread = 0.12;
    limp.wings = 0;
    limp.headPitch = 0.6;
    limp.ruffle = 0.6;
    limp.tail = -0.6;
    BirdPose still = limp;
    still.lift = -5.4;
    still.tail = -0.8;
    still.headPitch = 0.9;
    still.roll = 1.5;
    still.spread = 0.05;
    still.ruffle = 0.3;
    still.headYaw = 0.8;
    const std::pair<double, BirdPose> keys[] = {{0, struck}, {0.125, flap}, {0.25, tumble}, {0.5, fallen}, {0.75, limp}, {1, still}};
    BirdPose p = keys[0].second;
    for (std::size_t i = 1; i < std::size(keys); ++i)
        if (t <= keys[i].first) {
            const double u = smooth((t - keys[i - 1].first) / (keys[i].first - keys[i - 1].first));
            const BirdPose& a = keys[i - 1].second;
            const BirdPose& b = keys[i].second;
            p.lift = lerpD(a.lift, b.lift, u);
            p.pitch = lerpD(a.pitch, b.pitch, u);
            p.roll = lerpD(a.roll, b.roll, u);
            p.wings = lerpD(a.wings, b.wings, u);
            p.spread = lerpD(a.spread, b.spread, u);
            p.tail = lerpD(a.tail, b.tail, u);
            p.headPitch = lerpD(a.headPitch, b.headPitch, u);
            p.headYaw = lerpD(a.headYaw, b.headYaw, u);
            p.crouch = lerpD(a.crouch, b.crouch, u);
            p.ruffle = lerpD(a.ruffle, b.ruffle, u);
            p.legsUp = u < 0.5 ? a.legsUp : b.legsUp;
            break;
        }
    return p;
}

Picture drawMagpie(const std::string& anim, int direction, double t, double, int width, int height) {
    const BirdPose p = anim == "stand" ? birdStand(t) : anim == "walk" ? birdHop(t) : birdDie(t);
    Scene sc = birdScene(p);
    // The bird is small; drawn half as large again so that it reads on the map.
    sc.scale(1.55);
    // The long tail puts the bird's middle behind its body: it is set forward by that much.
    sc.transform(M3{}, V3{0, 0, 6});
    // A struck bird tumbles round as it falls and comes to lie across the screen.
    double turn = 0;
    if (anim == "die") {
        const double yaw = directionYaw(direction);
        const double target = std::sin(yaw) < -1e-6 ? -M_PI / 2 : M_PI / 2;
        turn = (target - yaw) * smooth(std::min(1.0, t / 0.5));
    }
    return finish(sc, direction, turn, V3{}, width, height);
}

// --- The rune stone ---------------------------------------------------------------------------

Picture drawRuneStone(const std::string&, int direction, double t, double, int width, int height) {
    Scene sc;
    // The glow rises and falls once over the cycle, never quite dark.
    const double glow = 0.25 + 0.75 * (0.5 - 0.5 * std::cos(2 * M_PI * t));
    Material stone = mat(rgb(156, 146, 128), Tex::Stone, 0.1, 1.2);
    stone.glow = rgb(90, 170, 220, 0.12 * glow);
    const Material darkStone = mat(rgb(118, 108, 96), Tex::Stone, 0.05, 1.3);
    Material runes = mat(mix(rgb(70, 110, 130), rgb(170, 240, 255), glow), Tex::Plain, 0.3);
    runes.glow = rgb(120, 220, 255, 0.2 + 0.7 * glow);
    runes.outline = 0;
    const Material moss = mat(rgb(78, 112, 52), Tex::Fur, 0.0, 1.4);

    // The standing stone: a tapered slab leaning a little, with a cracked cap.
    const M3 lean = rotZ(0.04) * rotX(-0.03);
    sc.box(lean * V3{0, 24, 0}, lean, {9, 24, 6}, 2.6, stone, 1);
    sc.box(lean * V3{0.6, 47.5, -0.3}, lean * rotZ(0.14), {7.6, 5.0, 5.4}, 3.2, stone, 1);
    sc.box(lean * V3{-5.5, 14, 0.4}, lean * rotZ(-0.05), {4.2, 12, 5.8}, 2.4, stone, 1);
    sc.box(lean * V3{0.5, 3, 0}, lean, {9.8, 3.4, 7.0}, 2.0, darkStone, 1);
    // Runes cut into the face toward the role's direction: a column of glyphs of short strokes.
    const double strokes[][4] = {
        {-3, 40, 3, 40},   {0, 43, 0, 37},   {-3, 34, 0, 31},   {0, 31, 3, 34},    {0, 34, 0, 27},
        {-3, 24, 3, 24},   {-3, 24, -1, 20}, {3, 24, 1, 20},    {-2.5, 16, 2.5, 12}, {2.5, 16, -2.5, 12},
        {0, 10, 0, 6.5},   {-3, 8, 3, 8},
    };
    for (int face = -1; face <= 1; face += 2)
        for (const auto& s : strokes) {
            // The back carries the same column of glyphs, mirrored.
            const V3 a = lean * V3{face * s[0], s[1], face * 6.1}, b = lean * V3{face * s[2], s[3], face * 6.1};
            sc.limb(a, b, 0.8, 0.8, runes, 2, lean * V3{0, 0, 1});
        }
    // Moss at the foot and a few stones around it.
    for (int k = 0; k < 7; ++k) {
        const double a = k * 0.9 + 0.3;
        sc.ellipsoid(V3{std::cos(a) * 9.5, 1.2, std::sin(a) * 7.0}, rotY(a), {3.2, 1.6, 2.0}, k % 2 ? moss : darkStone, 3);
    }
    sc.ellipsoid(lean * V3{-6, 8, 4.6}, lean, {3.5, 3.0, 1.6}, moss, 1);
    // Motes of light rise along the stone while it glows.
    if (glow > 0.5) {
        Material mote = mat(rgb(200, 250, 255), Tex::Plain, 0);
        mote.glow = rgb(160, 240, 255, 0.8);
        mote.outline = 0;
        for (int k = 0; k < 3; ++k) {
            const double y = 14 + frac(t + k / 3.0) * 44;
            sc.sphere(V3{std::sin(k * 2.1 + t * 6) * 11, y, 6 + std::cos(k * 1.3) * 2}, 0.9, mote, 4);
        }
    }
    return finish(sc, direction, 0, V3{}, width, height);
}

}  // namespace

const Creature* findCreature(const std::string& folder) {
    static const std::map<std::string, Creature> table = {
        {"wolf", Creature{{"stand", "walk", "run", "fight", "die"}, drawWolf}},
        {"magpie", Creature{{"stand", "walk", "die"}, drawMagpie}},
        {"runestone", Creature{{"stand"}, drawRuneStone}},
    };
    const auto it = table.find(folder);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace tools::art
