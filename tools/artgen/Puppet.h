// The puppet renderer of the role, skill and item pictures: a figure is a set of solid shapes
// (ellipsoids, rounded cones, capped cones, rounded boxes) in a 3D space of map pixels, seen in
// the map's 2:1 view (from 30 degrees above the ground, so that a ground square becomes a 2:1
// diamond), lit from the upper left of the screen, textured by its material, outlined and keyed.
// The shapes are hit by one orthographic ray per sample of a supersampled grid; the nearest hit
// shades the sample, and the samples are averaged into the picture's pixels.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "Paint.h"
#include "Picture.h"

namespace tools::art {

// --- Vectors and rotations ----------------------------------------------------------------

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
inline V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline V3 operator*(double s, V3 a) { return a * s; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalize(V3 a) {
    const double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : V3{0, 1, 0};
}
inline V3 lerp(V3 a, V3 b, double t) { return a + (b - a) * t; }

// A rotation (or any linear map) by its three columns: the images of the x, y and z axes.
struct M3 {
    V3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    V3 operator*(V3 v) const { return x * v.x + y * v.y + z * v.z; }
    M3 operator*(const M3& o) const { return {(*this) * o.x, (*this) * o.y, (*this) * o.z}; }
    M3 transposed() const { return {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}; }
};
M3 rotX(double a);  // turns y toward z
M3 rotY(double a);  // turns z toward x
M3 rotZ(double a);  // turns x toward y
// A frame whose y axis runs from `to` to `from` (up a bone) and whose z axis leans toward hint.
M3 boneFrame(V3 from, V3 to, V3 hint);

// --- Materials ------------------------------------------------------------------------------

enum class Tex {
    Plain,    // smooth paint
    Skin,     // faint mottling
    Cloth,    // a weave
    Leather,  // blotches and creases
    Fur,      // strands along the shape's y axis
    Hair,     // finer strands
    Metal,    // brushed, with a sharp highlight
    Wood,     // grain along the y axis
    Stone,    // grain and cracks
    Feather,  // overlapping vanes
    Glass,    // a clear, bright shine
};

struct Material {
    Col base;
    Tex tex = Tex::Plain;
    double shine = 0;    // 0..1: strength of the highlight
    double texture = 1;  // scale of the texture's contrast
    Col glow{0, 0, 0, 0};  // a colour added whatever the light (glow.a its strength)
    double outline = 1;  // 0 draws no inner contour against other parts
};
// A material of the colour and texture, with the highlight's strength and the texture's contrast.
Material mat(Col c, Tex t, double shine = 0, double texture = 1);

// --- Shapes -----------------------------------------------------------------------------------

struct Shape {
    enum class Kind { Ellipsoid, RoundCone, CappedCone, Box } kind = Kind::Ellipsoid;
    V3 a, b;          // centre (ellipsoid, box) or the two ends (cones)
    double ra = 0, rb = 0;  // radii at a and b (cones); rounding (box)
    M3 frame;         // orientation: ellipsoid and box axes, texture space of every shape
    V3 half;          // ellipsoid radii, box half sizes
    Material mat;
    int part = 0;     // shapes of different parts get a contour where they overlap in depth
};

// A figure in map-pixel space: x to the right of the screen, y up, z toward the viewer.
class Scene {
public:
    void ellipsoid(V3 centre, const M3& frame, V3 radii, const Material& m, int part);
    void sphere(V3 centre, double r, const Material& m, int part);
    // A cone with round ends: spheres of radius ra at a and rb at b and the cone between.
    void limb(V3 a, V3 b, double ra, double rb, const Material& m, int part, V3 hint = {0, 0, 1});
    // A cone with flat ends (robes, sleeves' cuffs, hat crowns).
    void cone(V3 a, V3 b, double ra, double rb, const Material& m, int part, V3 hint = {0, 0, 1});
    // A box of half sizes `half` in `frame` around `centre`, its edges rounded by `round`.
    void box(V3 centre, const M3& frame, V3 half, double round, const Material& m, int part);

    // Moves every shape: p -> rotation * p + offset.
    void transform(const M3& rotation, V3 offset);
    // Grows every shape and its distance from the origin by k.
    void scale(double k);
    const std::vector<Shape>& shapes() const { return shapes_; }
    void append(const Scene& other);

private:
    std::vector<Shape> shapes_;
};

// How a scene becomes a picture.
struct View {
    int width = 64, height = 96;
    double groundX = 32, groundY = 82;  // the screen point of the map-space origin
    double elevation = M_PI / 6;        // the map's 2:1 view
    int supersample = 3;
    bool outline = true;                // a dark line around the figure
    double outlineDarkness = 0.3;       // outline colour: this much of the figure's edge colour
    double contour = 0.55;              // inner contours: the colour kept (1 draws none)
    bool keyed = true;                  // false: over black, no key (not used by figures)
};

Picture render(const Scene& scene, const View& view);
// The view of a role picture of width x height: the figure's ground point in the middle, 16
// pixels above the lower edge.
View roleView(int width, int height);

// Deterministic 3D value noise and its fractal sum, in 0..1.
double noise3(V3 p, std::uint32_t seed);
double fbm3(V3 p, int octaves, std::uint32_t seed);

}  // namespace tools::art
