// The pictures of the role package: every pose of every direction that the role descriptions
// name, at the description's frame size, keyed with magenta. Each role folder has a figure: a
// dressed person, or one of the beasts and things of Beasts.h. A figure stands centred in its
// frame, its feet 16 pixels above the lower edge, so that it stands on the middle of the map cell
// whose lower corner the frame's lower edge touches.
//
// Timing: a pose's time is where its first game frame falls among the animation's game frames,
// so that poses held longer cover more of the movement. Walking covers 3 map pixels a game frame
// and running 6; the ground covered in one cycle, turned from screen pixels into figure space
// for the direction (the view halves distances toward and away from the viewer), sets the
// stride, and the planted foot moves back exactly as fast as the role moves on.
#include <cmath>
#include <map>

#include "Beasts.h"
#include "Humanoid.h"
#include "Recipes.h"
#include "RoleDesc.h"

namespace tools::art {

namespace {

struct Person {
    Build build;
    Look look;
    Idle idle = Idle::Plain;
    double stoop = 0;  // a bend of the back kept in every pose
};

Person hero() {
    Person p;
    Look& l = p.look;
    l.skin = rgb(230, 176, 136);
    l.hair = rgb(110, 64, 32);
    l.hairStyle = Hair::Tousled;
    l.hat = Hat::Headband;
    l.hatColour = rgb(184, 34, 30);
    l.shirt = l.sleeves = l.tunicColour = rgb(58, 92, 170);
    l.tunic = 10;
    l.belt = rgb(100, 60, 28);
    l.legs = rgb(112, 84, 56);
    l.boots = rgb(84, 50, 26);
    l.shoulderGuard = rgb(150, 96, 50);
    l.sash = rgb(110, 66, 32);
    l.right = Prop::Sword;
    l.propColour = rgb(206, 212, 224);
    return p;
}

Person leader() {
    Person p;
    Build& b = p.build;
    b.shin = 22;
    b.thigh = 22;
    b.torso = 24;
    b.shoulderW = 10.8;
    b.upperArm = 16;
    b.foreArm = 14;
    b.girth = 1.15;
    b.limbs = 1.15;
    b.headR = 7.3;
    Look& l = p.look;
    l.skin = rgb(176, 122, 86);
    l.hair = rgb(30, 24, 20);
    l.hairStyle = Hair::Cropped;
    l.beard = Beard::Stubble;
    l.beardColour = rgb(30, 24, 20);
    l.hat = Hat::Hood;
    l.hatColour = rgb(52, 42, 38);
    l.eyeShade = 1;
    l.shirt = rgb(70, 50, 38);
    l.shirtTex = Tex::Leather;
    l.sleeves = rgb(54, 40, 34);
    l.tunic = 12;
    l.tunicColour = rgb(58, 44, 36);
    l.belt = rgb(30, 22, 18);
    l.legs = rgb(46, 40, 40);
    l.boots = rgb(34, 26, 22);
    l.mantle = rgb(84, 22, 20);
    l.sash = rgb(120, 30, 26);
    l.shoulderGuard = rgb(96, 92, 96);
    l.right = Prop::Blade;
    l.propColour = rgb(170, 176, 186);
    return p;
}

Person elder() {
    Person p;
    p.idle = Idle::StaffRight;
    p.stoop = 0.14;
    p.build.girth = 1.05;
    Look& l = p.look;
    l.skin = rgb(210, 156, 120);
    l.hair = rgb(236, 234, 226);
    l.hairStyle = Hair::Bald;
    l.beard = Beard::Long;
    l.beardColour = rgb(240, 238, 230);
    l.shirt = l.sleeves = l.legs = rgb(128, 84, 50);
    l.lower = Lower::Robe;
    l.belt = rgb(150, 34, 40);
    l.stole = rgb(150, 34, 40);
    l.boots = rgb(80, 54, 34);
    l.right = Prop::Staff;
    l.propColour2 = rgb(120, 84, 46);
    return p;
}

Person villager() {
    Person p;
    p.idle = Idle::Holding;
    p.build.shoulderW = 8.5;
    p.build.girth = 0.95;
    Look& l = p.look;
    l.female = true;
    l.skin = rgb(238, 190, 156);
    l.hair = rgb(150, 64, 32);
    l.hairStyle = Hair::Long;
    l.hat = Hat::Kerchief;
    l.hatColour = rgb(180, 44, 40);
    l.shirt = rgb(92, 146, 78);
    l.sleeves = rgb(240, 234, 220);
    l.lower = Lower::Skirt;
    l.legs = rgb(128, 66, 46);
    l.belt = rgb(70, 110, 58);
    l.apron = rgb(232, 222, 196);
    l.boots = rgb(90, 56, 30);
    l.tallBoots = false;
    l.left = Prop::Basket;
    l.propColour = rgb(200, 60, 50);
    return p;
}

Person villager2() {
    Person p;
    p.idle = Idle::HandsClasped;
    p.build.shoulderW = 8.5;
    p.build.girth = 0.95;
    Look& l = p.look;
    l.female = true;
    l.skin = rgb(244, 204, 172);
    l.hair = rgb(196, 150, 76);
    l.hairStyle = Hair::Bun;
    l.shirt = rgb(66, 90, 150);
    l.sleeves = rgb(236, 228, 208);
    l.lower = Lower::Skirt;
    l.legs = rgb(58, 76, 130);
    l.belt = rgb(120, 80, 40);
    l.apron = rgb(236, 232, 220);
    l.boots = rgb(80, 50, 30);
    l.tallBoots = false;
    return p;
}

Person shopkeeper() {
    Person p;
    p.idle = Idle::Holding;
    p.build.girth = 1.28;
    Look& l = p.look;
    l.skin = rgb(232, 178, 140);
    l.hair = rgb(60, 40, 28);
    l.hairStyle = Hair::Short;
    l.beard = Beard::Moustache;
    l.beardColour = rgb(60, 40, 28);
    l.hat = Hat::Cap;
    l.hatColour = rgb(62, 112, 64);
    l.shirt = l.sleeves = rgb(234, 226, 206);
    l.longSleeves = false;
    l.apron = rgb(150, 100, 60);
    l.belt = rgb(90, 56, 30);
    l.legs = rgb(90, 66, 50);
    l.boots = rgb(70, 44, 26);
    l.left = Prop::Vial;
    l.propColour = rgb(210, 40, 40);
    return p;
}

Person guard() {
    Person p;
    p.idle = Idle::SpearRight;
    p.build.girth = 1.1;
    p.build.shoulderW = 10;
    Look& l = p.look;
    l.skin = rgb(220, 164, 124);
    l.hair = rgb(80, 52, 30);
    l.hairStyle = Hair::Cropped;
    l.beard = Beard::Stubble;
    l.beardColour = rgb(80, 52, 30);
    l.hat = Hat::Helmet;
    l.hatColour = rgb(160, 162, 170);
    l.mail = true;
    l.shirt = l.sleeves = rgb(150, 152, 160);
    l.tunicColour = rgb(164, 40, 32);
    l.tunic = 11;
    l.belt = rgb(80, 50, 26);
    l.legs = rgb(96, 72, 50);
    l.boots = rgb(66, 40, 24);
    l.right = Prop::Spear;
    l.propColour = rgb(200, 204, 212);
    return p;
}

Person sage() {
    Person p;
    p.idle = Idle::StaffLeft;
    p.stoop = 0.08;
    Look& l = p.look;
    l.skin = rgb(196, 144, 104);
    l.hair = rgb(170, 170, 176);
    l.hairStyle = Hair::Long;
    l.beard = Beard::Long;
    l.beardColour = rgb(176, 176, 182);
    l.hat = Hat::Hood;
    l.hatColour = rgb(44, 62, 112);
    l.eyeShade = 1;
    l.shirt = l.sleeves = l.legs = rgb(72, 88, 124);
    l.lower = Lower::Robe;
    l.belt = rgb(170, 140, 80);
    l.boots = rgb(70, 50, 36);
    l.left = Prop::Staff;
    l.propColour2 = rgb(96, 70, 44);
    return p;
}

// The stallholders of the market besides the potion seller.
Person smith() {
    Person p;
    p.build.girth = 1.22;
    p.build.limbs = 1.2;
    p.build.shoulderW = 10.5;
    Look& l = p.look;
    l.skin = rgb(206, 146, 104);
    l.hair = rgb(50, 34, 24);
    l.hairStyle = Hair::Bald;
    l.beard = Beard::Short;
    l.beardColour = rgb(50, 34, 24);
    l.shirt = rgb(84, 74, 68);
    l.bareArms = true;
    l.longSleeves = false;
    l.apron = rgb(112, 72, 42);
    l.belt = rgb(60, 40, 24);
    l.legs = rgb(74, 62, 54);
    l.boots = rgb(50, 34, 22);
    l.right = Prop::Hammer;
    l.propColour = rgb(120, 120, 128);
    return p;
}

Person armourer() {
    Person p;
    p.idle = Idle::HandsClasped;
    p.build.girth = 1.12;
    p.build.shoulderW = 10;
    Look& l = p.look;
    l.skin = rgb(236, 186, 150);
    l.hair = rgb(170, 90, 40);
    l.hairStyle = Hair::Cropped;
    l.beard = Beard::Short;
    l.beardColour = rgb(170, 90, 40);
    l.hat = Hat::Coif;
    l.hatColour = rgb(146, 148, 156);
    l.mail = true;
    l.shirt = l.sleeves = rgb(146, 148, 156);
    l.tunicColour = rgb(56, 88, 58);
    l.tunic = 9;
    l.belt = rgb(80, 52, 28);
    l.legs = rgb(86, 70, 50);
    l.boots = rgb(60, 40, 24);
    return p;
}

Person jeweller() {
    Person p;
    p.idle = Idle::Holding;
    p.build.shoulderW = 8.5;
    p.build.girth = 0.95;
    Look& l = p.look;
    l.female = true;
    l.skin = rgb(226, 176, 140);
    l.hair = rgb(34, 26, 30);
    l.hairStyle = Hair::Long;
    l.shirt = l.sleeves = rgb(124, 62, 136);
    l.lower = Lower::Robe;
    l.legs = rgb(90, 44, 104);
    l.belt = rgb(206, 164, 64);
    l.stole = rgb(206, 164, 64);
    l.boots = rgb(70, 40, 50);
    l.tallBoots = false;
    l.left = Prop::Ring;
    return p;
}

Person bookseller() {
    Person p;
    p.idle = Idle::Reading;
    p.stoop = 0.06;
    p.build.girth = 0.95;
    Look& l = p.look;
    l.skin = rgb(226, 180, 146);
    l.hair = rgb(150, 146, 140);
    l.hairStyle = Hair::Short;
    l.beard = Beard::Short;
    l.beardColour = rgb(150, 146, 140);
    l.hat = Hat::WideHat;
    l.hatColour = rgb(56, 44, 62);
    l.shirt = l.sleeves = l.legs = rgb(48, 84, 74);
    l.lower = Lower::Robe;
    l.belt = rgb(120, 84, 44);
    l.boots = rgb(60, 44, 30);
    l.left = Prop::Book;
    l.propColour2 = rgb(140, 40, 36);
    return p;
}

Person bagmaker() {
    Person p;
    p.idle = Idle::Holding;
    p.build.shoulderW = 8.8;
    Look& l = p.look;
    l.female = true;
    l.skin = rgb(214, 160, 118);
    l.hair = rgb(100, 56, 30);
    l.hairStyle = Hair::Bun;
    l.hat = Hat::Kerchief;
    l.hatColour = rgb(206, 164, 60);
    l.shirt = rgb(168, 126, 84);
    l.shirtTex = Tex::Leather;
    l.sleeves = rgb(228, 214, 184);
    l.lower = Lower::Skirt;
    l.legs = rgb(110, 76, 46);
    l.belt = rgb(70, 46, 26);
    l.boots = rgb(80, 50, 28);
    l.tallBoots = false;
    l.left = Prop::Bag;
    l.propColour2 = rgb(150, 96, 50);
    return p;
}

const std::map<std::string, Person (*)()>& people() {
    static const std::map<std::string, Person (*)()> table = {
        {"hero", hero},           {"leader", leader},         {"elder", elder},       {"villager", villager},
        {"villager2", villager2}, {"shopkeeper", shopkeeper}, {"guard", guard},       {"sage", sage},
        {"smith", smith},         {"armourer", armourer},     {"jeweller", jeweller}, {"bookseller", bookseller},
        {"bagmaker", bagmaker},
    };
    return table;
}

Pose personPose(const Person& person, const std::string& anim, int direction, double time, double travel) {
    Pose p;
    if (anim == "stand") {
        p = standPose(person.idle, time);
    } else if (anim == "walk") {
        p = walkPose(person.build, person.idle, time, travel * groundPerScreen(direction) / kPersonScale);
    } else if (anim == "run") {
        p = runPose(person.build, time, travel * groundPerScreen(direction) / kPersonScale);
    } else if (anim == "fight") {
        p = fightPose(person.build, time);
    } else {
        // A body lying steeply across the screen (60 degrees from its rows) fits the frame and
        // still reads as lying: the role turns on the way down to the nearest such heading.
        const double yaw = directionYaw(direction);
        double twist = 10;
        for (double target : {M_PI / 6, -M_PI / 6, 5 * M_PI / 6, -5 * M_PI / 6}) {
            double d = std::remainder(target - yaw, 2 * M_PI);
            if (std::abs(d) < std::abs(twist)) twist = d;
        }
        p = diePose(time, twist);
    }
    // A drawn blade hangs point down while the role is not fighting: the sword arm swings less,
    // keeps low while running, and the wrist turns the blade down past the knee.
    if ((person.look.right == Prop::Sword || person.look.right == Prop::Blade) && anim != "fight") {
        ArmPose& a = p.arm[0];
        if (anim == "run") {
            a.swing = 0.2 * a.swing;
            a.elbow = 0.5;
            a.twist = 0;
        } else if (anim != "die") {
            a.swing *= 0.5;
        }
        a.wrist = -(a.swing + a.elbow) - 1.2;
    }
    p.bend += person.stoop;
    p.headPitch -= person.stoop * 0.6;
    return p;
}

// Where the corpse of a falling person is moved in map space, so that it lies across the
// middle of the frame a little above the role's feet, where the frame has room for it; a fall
// moves toward it as it settles.
V3 corpseShift(const Person& person, int direction) {
    const Pose pose = personPose(person, "die", direction, 1.0, 0);
    const Skeleton s = solve(person.build, pose);
    const M3 turn = rotY(directionYaw(direction) + pose.bodyYaw);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const V3& joint : {s.head, s.neckBase, s.pelvis, s.ankle[0], s.ankle[1], s.wrist[0], s.wrist[1], s.knee[0], s.knee[1]}) {
        const V3 w = turn * joint;
        const double sx = w.x, sy = -(w.y * std::cos(M_PI / 6) - w.z * std::sin(M_PI / 6));
        x0 = std::min(x0, sx);
        x1 = std::max(x1, sx);
        y0 = std::min(y0, sy);
        y1 = std::max(y1, sy);
    }
    // Screen y grows with map z at half the rate; the figure is drawn at kPersonScale.
    return V3{-(x0 + x1) / 2, 0, 2 * (-12 / kPersonScale - (y0 + y1) / 2)};
}

Picture drawPerson(const Person& person, const std::string& anim, int direction, double time, double travel, int width,
                   int height) {
    const Pose pose = personPose(person, anim, direction, time, travel);
    const Skeleton skeleton = solve(person.build, pose);
    Scene scene;
    // A falling role lets its blade go: it lies on the ground under the fall, pointing across
    // the frame.
    Look look = person.look;
    const bool blade = look.right == Prop::Sword || look.right == Prop::Blade;
    if (anim == "die" && blade) look.right = Prop::None;
    dress(scene, skeleton, person.build, look);
    const M3 turn = rotY(directionYaw(direction) + pose.bodyYaw);
    scene.transform(turn, pose.settle > 0 ? corpseShift(person, direction) * pose.settle : V3{});
    if (anim == "die" && blade)
        groundProp(scene, person.look.right, V3{-9, 0.6, 10}, -0.35, person.look, person.build);
    scene.scale(kPersonScale);
    View view;
    view.width = width;
    view.height = height;
    view.groundX = width / 2.0;
    view.groundY = height - 16.0;
    return render(scene, view);
}

bool isCycle(const std::string& anim) { return anim == "stand" || anim == "walk" || anim == "run"; }

// The time of each pose: cycles 0..1 (exclusive), one-shots 0..1 with the last pose at 1.
std::vector<double> poseTimes(const RoleAnimation& a) {
    std::vector<double> times;
    const int total = a.framesPerDirection();
    const int lastStart = total - a.holds.back();
    int start = 0;
    for (int h : a.holds) {
        if (isCycle(a.name))
            times.push_back(static_cast<double>(start) / total);
        else
            times.push_back(lastStart > 0 ? static_cast<double>(start) / lastStart : 0.0);
        start += h;
    }
    return times;
}

// Map pixels a role moves in one cycle of the animation.
double travelOf(const RoleAnimation& a) {
    const int speed = a.name == "run" ? 6 : a.name == "walk" ? 3 : 0;
    return static_cast<double>(speed) * a.framesPerDirection();
}

}  // namespace

bool roleRecipes(const std::vector<RoleDescription>& roles, std::vector<Recipe>& out, std::string& error) {
    for (const RoleDescription& role : roles) {
        const auto person = people().find(role.folder);
        const Creature* creature = person == people().end() ? findCreature(role.folder) : nullptr;
        if (person == people().end() && !creature) {
            error = "no figure is drawn for the role folder '" + role.folder + "'";
            return false;
        }
        for (const RoleAnimation& anim : role.animations) {
            const bool known = creature ? creature->has(anim.name)
                                        : anim.name == "stand" || anim.name == "walk" || anim.name == "run" ||
                                              anim.name == "fight" || anim.name == "die";
            if (!known) {
                error = "the figure of '" + role.folder + "' has no animation '" + anim.name + "'";
                return false;
            }
            const std::vector<double> times = poseTimes(anim);
            const double travel = travelOf(anim);
            for (int d = 1; d <= 8; ++d)
                for (int p = 0; p < anim.poses(); ++p) {
                    const double t = times[p];
                    const int w = role.width, h = role.height;
                    const std::string name = anim.name;
                    if (creature)
                        out.push_back({role.pictureName(anim, d, p), [creature, name, d, t, travel, w, h] {
                                           return creature->draw(name, d, t, travel * groundPerScreen(d), w, h);
                                       }});
                    else
                        out.push_back({role.pictureName(anim, d, p), [fn = person->second, name, d, t, travel, w, h] {
                                           return drawPerson(fn(), name, d, t, travel, w, h);
                                       }});
                }
        }
    }
    return true;
}

}  // namespace tools::art
