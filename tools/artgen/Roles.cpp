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
#include <type_traits>

#include "Beasts.h"
#include "Humanoid.h"
#include "Recipes.h"
#include "RoleDesc.h"

namespace tools::art {

namespace {

// A person: build, look and manner. The steps below dress the person garment by garment, each
// setting the fields of the build or look it names, and return the person for the next step.
struct Person {
    Build build;
    Look look;
    Idle idle = Idle::Plain;
    double stoop = 0;  // a bend of the back kept in every pose

    explicit Person(Idle manner = Idle::Plain, double bend = 0) : idle(manner), stoop(bend) {}

    // The build, where it is not the common one.
    Person& shoulders(double halfWidth) { return set(build.shoulderW, halfWidth); }
    Person& girth(double g) { return set(build.girth, g); }
    Person& limbs(double thickness) { return set(build.limbs, thickness); }
    // A woman, in low shoes.
    Person& woman() { return set(look.female, true).set(look.tallBoots, false); }

    // The head: skin, hair and the way it is worn; a beard, in the hair's colour unless given;
    // a hat; eyes in the shade of a hood.
    Person& head(const Col& skin, const Col& hair, Hair style) {
        return set(look.skin, skin).set(look.hair, hair).set(look.hairStyle, style);
    }
    Person& beard(Beard b) { return beard(b, look.hair); }
    Person& beard(Beard b, const Col& c) { return set(look.beard, b).set(look.beardColour, c); }
    Person& hat(Hat h, const Col& c) { return set(look.hat, h).set(look.hatColour, c); }
    Person& shadedEyes() { return set(look.eyeShade, 1.0); }

    // The shirt and its sleeves; a sleeveless top over bare arms; a tunic's colour and hem; a
    // mail shirt (its rings the shirt and sleeves) under a tabard; what is worn over them.
    Person& shirt(const Col& body, const Col& sleeves, Tex tex = Tex::Cloth) {
        return set(look.shirt, body).set(look.sleeves, sleeves).set(look.shirtTex, tex);
    }
    Person& shirt(const Col& c) { return shirt(c, c); }
    Person& shortSleeves() { return set(look.longSleeves, false); }
    Person& bareArms(const Col& top) {
        return set(look.shirt, top).set(look.bareArms, true).set(look.longSleeves, false);
    }
    Person& tunic(const Col& c, double hem) { return set(look.tunicColour, c).set(look.tunic, hem); }
    Person& mail(const Col& rings, const Col& tabard, double hem) {
        return set(look.mail, true).shirt(rings).tunic(tabard, hem);
    }
    Person& belt(const Col& c) { return set(look.belt, c); }
    Person& apron(const Col& c) { return set(look.apron, c); }
    Person& mantle(const Col& c) { return set(look.mantle, c); }
    Person& shoulderGuard(const Col& c) { return set(look.shoulderGuard, c); }
    Person& sash(const Col& c) { return set(look.sash, c); }
    Person& stole(const Col& c) { return set(look.stole, c); }

    // Below the waist: trousers or a skirt, or a robe to the feet (its top the shirt and
    // sleeves, its skirt the legs); the boots.
    Person& trousers(const Col& c) { return set(look.lower, Lower::Trousers).set(look.legs, c); }
    Person& skirt(const Col& c) { return set(look.lower, Lower::Skirt).set(look.legs, c); }
    Person& robe(const Col& top, const Col& skirt) {
        return shirt(top).set(look.lower, Lower::Robe).set(look.legs, skirt);
    }
    Person& robe(const Col& c) { return robe(c, c); }
    Person& boots(const Col& c) { return set(look.boots, c); }

    // What the hands hold, and the held things' colours (see Look).
    Person& right(Prop p) { return set(look.right, p); }
    Person& left(Prop p) { return set(look.left, p); }
    Person& propColour(const Col& c) { return set(look.propColour, c); }
    Person& propColour2(const Col& c) { return set(look.propColour2, c); }

private:
    template <class T>
    Person& set(T& field, const std::type_identity_t<T>& value) {
        field = value;
        return *this;
    }
};

Person hero() {
    const Col blue = rgb(58, 92, 170);
    return Person()
        .head(rgb(230, 176, 136), rgb(110, 64, 32), Hair::Tousled)
        .hat(Hat::Headband, rgb(184, 34, 30))
        .shirt(blue).tunic(blue, 10).belt(rgb(100, 60, 28)).shoulderGuard(rgb(150, 96, 50)).sash(rgb(110, 66, 32))
        .trousers(rgb(112, 84, 56)).boots(rgb(84, 50, 26))
        .right(Prop::Sword).propColour(rgb(206, 212, 224));
}

Person leader() {
    Person p = Person()
                   .shoulders(10.8).girth(1.15).limbs(1.15)
                   .head(rgb(176, 122, 86), rgb(30, 24, 20), Hair::Cropped).beard(Beard::Stubble)
                   .hat(Hat::Hood, rgb(52, 42, 38)).shadedEyes()
                   .shirt(rgb(70, 50, 38), rgb(54, 40, 34), Tex::Leather).tunic(rgb(58, 44, 36), 12)
                   .belt(rgb(30, 22, 18)).mantle(rgb(84, 22, 20)).sash(rgb(120, 30, 26)).shoulderGuard(rgb(96, 92, 96))
                   .trousers(rgb(46, 40, 40)).boots(rgb(34, 26, 22))
                   .right(Prop::Blade).propColour(rgb(170, 176, 186));
    // Taller than the others, long in the arm, with a larger head.
    Build& b = p.build;
    b.shin = b.thigh = 22;
    b.torso = 24;
    b.upperArm = 16;
    b.foreArm = 14;
    b.headR = 7.3;
    return p;
}

Person elder() {
    return Person(Idle::StaffRight, 0.14)
        .girth(1.05)
        .head(rgb(210, 156, 120), rgb(236, 234, 226), Hair::Bald).beard(Beard::Long, rgb(240, 238, 230))
        .robe(rgb(128, 84, 50)).belt(rgb(150, 34, 40)).stole(rgb(150, 34, 40)).boots(rgb(80, 54, 34))
        .right(Prop::Staff).propColour2(rgb(120, 84, 46));
}

Person villager() {
    return Person(Idle::Holding)
        .woman().shoulders(8.5).girth(0.95)
        .head(rgb(238, 190, 156), rgb(150, 64, 32), Hair::Long)
        .hat(Hat::Kerchief, rgb(180, 44, 40))
        .shirt(rgb(92, 146, 78), rgb(240, 234, 220)).belt(rgb(70, 110, 58)).apron(rgb(232, 222, 196))
        .skirt(rgb(128, 66, 46)).boots(rgb(90, 56, 30))
        .left(Prop::Basket).propColour(rgb(200, 60, 50));
}

Person villager2() {
    return Person(Idle::HandsClasped)
        .woman().shoulders(8.5).girth(0.95)
        .head(rgb(244, 204, 172), rgb(196, 150, 76), Hair::Bun)
        .shirt(rgb(66, 90, 150), rgb(236, 228, 208)).belt(rgb(120, 80, 40)).apron(rgb(236, 232, 220))
        .skirt(rgb(58, 76, 130)).boots(rgb(80, 50, 30));
}

Person shopkeeper() {
    return Person(Idle::Holding)
        .girth(1.28)
        .head(rgb(232, 178, 140), rgb(60, 40, 28), Hair::Short).beard(Beard::Moustache)
        .hat(Hat::Cap, rgb(62, 112, 64))
        .shirt(rgb(234, 226, 206)).shortSleeves().apron(rgb(150, 100, 60)).belt(rgb(90, 56, 30))
        .trousers(rgb(90, 66, 50)).boots(rgb(70, 44, 26))
        .left(Prop::Vial).propColour(rgb(210, 40, 40));
}

Person guard() {
    return Person(Idle::SpearRight)
        .girth(1.1).shoulders(10)
        .head(rgb(220, 164, 124), rgb(80, 52, 30), Hair::Cropped).beard(Beard::Stubble)
        .hat(Hat::Helmet, rgb(160, 162, 170))
        .mail(rgb(150, 152, 160), rgb(164, 40, 32), 11).belt(rgb(80, 50, 26))
        .trousers(rgb(96, 72, 50)).boots(rgb(66, 40, 24))
        .right(Prop::Spear).propColour(rgb(200, 204, 212));
}

Person sage() {
    return Person(Idle::StaffLeft, 0.08)
        .head(rgb(196, 144, 104), rgb(170, 170, 176), Hair::Long).beard(Beard::Long, rgb(176, 176, 182))
        .hat(Hat::Hood, rgb(44, 62, 112)).shadedEyes()
        .robe(rgb(72, 88, 124)).belt(rgb(170, 140, 80)).boots(rgb(70, 50, 36))
        .left(Prop::Staff).propColour2(rgb(96, 70, 44));
}

// The stallholders of the market besides the potion seller.
Person smith() {
    return Person()
        .girth(1.22).limbs(1.2).shoulders(10.5)
        .head(rgb(206, 146, 104), rgb(50, 34, 24), Hair::Bald).beard(Beard::Short)
        .bareArms(rgb(84, 74, 68)).apron(rgb(112, 72, 42)).belt(rgb(60, 40, 24))
        .trousers(rgb(74, 62, 54)).boots(rgb(50, 34, 22))
        .right(Prop::Hammer).propColour(rgb(120, 120, 128));
}

Person armourer() {
    return Person(Idle::HandsClasped)
        .girth(1.12).shoulders(10)
        .head(rgb(236, 186, 150), rgb(170, 90, 40), Hair::Cropped).beard(Beard::Short)
        .hat(Hat::Coif, rgb(146, 148, 156))
        .mail(rgb(146, 148, 156), rgb(56, 88, 58), 9).belt(rgb(80, 52, 28))
        .trousers(rgb(86, 70, 50)).boots(rgb(60, 40, 24));
}

Person jeweller() {
    return Person(Idle::Holding)
        .woman().shoulders(8.5).girth(0.95)
        .head(rgb(226, 176, 140), rgb(34, 26, 30), Hair::Long)
        .robe(rgb(124, 62, 136), rgb(90, 44, 104)).belt(rgb(206, 164, 64)).stole(rgb(206, 164, 64))
        .boots(rgb(70, 40, 50))
        .left(Prop::Ring);
}

Person bookseller() {
    return Person(Idle::Reading, 0.06)
        .girth(0.95)
        .head(rgb(226, 180, 146), rgb(150, 146, 140), Hair::Short).beard(Beard::Short)
        .hat(Hat::WideHat, rgb(56, 44, 62))
        .robe(rgb(48, 84, 74)).belt(rgb(120, 84, 44)).boots(rgb(60, 44, 30))
        .left(Prop::Book).propColour2(rgb(140, 40, 36));
}

Person bagmaker() {
    return Person(Idle::Holding)
        .woman().shoulders(8.8)
        .head(rgb(214, 160, 118), rgb(100, 56, 30), Hair::Bun)
        .hat(Hat::Kerchief, rgb(206, 164, 60))
        .shirt(rgb(168, 126, 84), rgb(228, 214, 184), Tex::Leather).belt(rgb(70, 46, 26))
        .skirt(rgb(110, 76, 46)).boots(rgb(80, 50, 28))
        .left(Prop::Bag).propColour2(rgb(150, 96, 50));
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
    return render(scene, roleView(width, height));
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
