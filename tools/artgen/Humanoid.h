// The people of the role package as puppets: a skeleton of joints posed by angles (arms, spine,
// head) and by foot targets (legs, solved as two-bone chains), dressed by a look (skin, hair,
// clothes, hats, props) into puppet shapes, and the poses of the animations every person has:
// stand (a breath), walk and run (timed to the map's step lengths), fight (a sword blow) and
// die (a fall that ends on the ground).
//
// Figure space: the ground point between the feet is the origin, y up, z forward (the way the
// figure faces), x to the figure's left; the role's direction turns it afterwards.
#pragma once

#include <string>

#include "Puppet.h"

namespace tools::art {

// Proportions, in map pixels.
struct Build {
    double ankle = 4, shin = 20, thigh = 20;  // the hip joint stands at ankle + shin + thigh
    double hipW = 5;                          // hip joint from the middle
    double waist = 5;                         // waist above the hip joints
    double torso = 22;                        // waist to the base of the neck
    double neck = 2.5;
    double headR = 7;                         // half the head's height
    double shoulderW = 9.5;                   // shoulder joint from the middle
    double upperArm = 15, foreArm = 13, hand = 4;
    double foot = 9;
    double girth = 1;                         // stoutness of the trunk
    double limbs = 1;                         // thickness of arms and legs
    double hipHeight() const { return ankle + shin + thigh; }
};

struct ArmPose {
    double swing = 0;     // forward (radians; negative: back)
    double abduct = 0.1;  // away from the body
    double twist = 0;     // about the upper arm
    double elbow = 0.2;   // forearm bent forward
    double wrist = 0;     // hand bent forward
    // Or reached: the wrist at `hand` (figure space), the elbow bent toward `elbowHint`, and a
    // held thing pointing along `point`.
    bool reach = false;
    V3 hand, elbowHint{0, -1, 0}, point{0, 0, 1};
};

struct LegPose {
    V3 foot{0, 4, 0};     // ankle target in figure space (x is added to the hip's own side)
    double toe = 0;       // foot pitch: positive lifts the toes
};

struct Pose {
    V3 pelvis{0, -1.5, 0};  // pelvis offset from standing straight
    double yaw = 0, pitch = 0, roll = 0;    // pelvis: turned, leaning forward, tilted to the left
    double bend = 0, twist = 0, side = 0;   // chest over the pelvis
    double headPitch = 0, headYaw = 0, headRoll = 0;
    ArmPose arm[2];  // 0 right, 1 left
    LegPose leg[2];
    double breath = 0;     // 0..1, the chest's swell
    double bodyYaw = 0;    // the whole figure about the vertical, after the direction's turn
    double settle = 0;     // 0..1: how far a falling figure has come to rest
};
Pose lerp(const Pose& a, const Pose& b, double t);

struct Skeleton {
    V3 pelvis, waist, neckBase, head;
    M3 pelvisR, chestR, headR;
    V3 shoulder[2], elbow[2], wrist[2], grip[2];
    M3 upperR[2], lowerR[2], handR[2];
    V3 hip[2], knee[2], ankle[2], heel[2], toe[2];
    V3 forward;  // the pelvis' forward, for knees and feet
};
Skeleton solve(const Build& b, const Pose& p);

// What a person wears and carries.
enum class Hair { Short, Tousled, Long, Bald, Bun, Cropped };
enum class Hat { None, Headband, Kerchief, Hood, Cap, Helmet, WideHat, Coif };
enum class Beard { None, Stubble, Short, Long, Moustache };
enum class Prop { None, Sword, Blade, Spear, Staff, Book, Hammer, Basket, Lantern, Scroll, Bag, Ring, Vial };
enum class Lower { Trousers, Robe, Skirt };

struct Look {
    Col skin = rgb(226, 170, 130);
    Col hair = rgb(104, 60, 30);
    Hair hairStyle = Hair::Short;
    Hat hat = Hat::None;
    Col hatColour = rgb(176, 30, 28);
    Beard beard = Beard::None;
    Col beardColour = rgb(104, 60, 30);
    Col shirt = rgb(70, 104, 176);     // torso
    Tex shirtTex = Tex::Cloth;
    Col sleeves = rgb(70, 104, 176);   // upper arms; bare arms take the skin
    bool bareArms = false;
    bool longSleeves = true;           // forearms covered
    Col belt = rgb(96, 58, 28);
    double tunic = 0;                  // tunic hem below the waist (0: none)
    Col tunicColour = rgb(70, 104, 176);
    Lower lower = Lower::Trousers;
    Col legs = rgb(110, 78, 50);       // trousers, or the robe and skirt
    Tex legsTex = Tex::Cloth;
    Col boots = rgb(70, 42, 24);
    bool tallBoots = true;
    Col apron{0, 0, 0, 0};             // a = 0: none
    Col mantle{0, 0, 0, 0};            // a cape over the shoulders
    Col shoulderGuard{0, 0, 0, 0};     // a leather guard on the left shoulder
    Col sash{0, 0, 0, 0};              // across the chest
    Col stole{0, 0, 0, 0};             // down the front
    bool mail = false;                 // a mail shirt under the torso colour's tabard
    Prop right = Prop::None, left = Prop::None;
    Col propColour = rgb(200, 200, 210);
    Col propColour2 = rgb(120, 80, 40);
    bool female = false;
    double eyeShade = 0;               // shadowed eyes (hoods, helmets)
};

void dress(Scene& scene, const Skeleton& s, const Build& b, const Look& look);
// A held thing lying on the ground, its grip at `where`, pointing along angle (radians from x
// toward z).
void groundProp(Scene& scene, Prop what, V3 where, double angle, const Look& look, const Build& b);

// People are modelled a little larger than they are drawn: a figure-space unit is this many
// map pixels (the stride of a walk is given in figure-space units).
inline constexpr double kPersonScale = 0.9;

// The turn of figure space for a role direction (1 up, then clockwise to 8 up-left): the
// figure's forward becomes that way on the map. The map's diagonals are its grid axes, which
// the 2:1 view shows at 45 degrees in map space.
double directionYaw(int direction);
// Map-space units per screen pixel of travel along a direction: 1 across the screen, 2 up and
// down it (the view halves depth), and along the grid axes (2 across for 1 up) the length of
// (2, 2) over that of (2, 1).
double groundPerScreen(int direction);

// The animations. phase runs 0..1 over a cycle (stand, walk, run); t runs 0..1 from the first
// pose to the last (fight, die). stride is the ground covered in one cycle, in map-space units.
enum class Idle { Plain, HandsClasped, StaffRight, StaffLeft, SpearRight, Akimbo, Reading, Holding };
Pose standPose(Idle idle, double phase);
Pose walkPose(const Build& b, Idle idle, double phase, double stride);
Pose runPose(const Build& b, double phase, double stride);
Pose fightPose(const Build& b, double t);
// The figure falls on its back, turning by twist during the fall.
Pose diePose(double t, double twist);

}  // namespace tools::art
