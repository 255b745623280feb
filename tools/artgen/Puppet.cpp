/*
 * Builds scenes from four kinds of solid and renders them to a picture: ellipsoids, rounded cones,
 * capped cones and rounded boxes. Each sample casts a ray straight down the z axis. Scene methods
 * only append or adjust Shape records. render copies those records, tilts them by the view
 * elevation and fills a depth buffer shape by shape, then shades each covered sample with
 * procedural noise and a fixed light. Optional passes darken samples just behind a nearer part's
 * edge and ink an outline around the opaque silhouette, before the result is packed as ARGB.
 * Ellipsoids are hit analytically and the other kinds by sphere tracing their signed distances.
 */
#include "Puppet.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tools::art {

M3 rotX(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}

M3 rotY(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

M3 rotZ(double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

// Returns three orthonormal axes for a bone. y points from `to` back toward `from`. z is the hint
// with its y component removed. x is their cross product, so the frame follows the hint's roll
// around the bone.
M3 boneFrame(V3 from, V3 to, V3 hint) {
    const V3 y = normalize(from - to);
    V3 z = hint - y * dot(hint, y);
    // The hint is parallel to the bone, so nothing is left after projection. World up is used in
    // its place, or world z when the bone is within about 25 degrees of vertical (|y.y| >= 0.9),
    // so the substitute is never parallel as well.
    if (length(z) < 1e-6) {
        const V3 other = std::abs(y.y) < 0.9 ? V3{0, 1, 0} : V3{0, 0, 1};
        z = other - y * dot(other, y);
    }
    z = normalize(z);
    return {cross(y, z), y, z};
}

// --- Scene ------------------------------------------------------------------------------------

void Scene::ellipsoid(V3 centre, const M3& frame, V3 radii, const Material& m, int part) {
    Shape s;
    s.kind = Shape::Kind::Ellipsoid;
    s.a = centre;
    s.frame = frame;
    s.half = radii;
    s.mat = m;
    s.part = part;
    shapes_.push_back(s);
}

void Scene::sphere(V3 centre, double r, const Material& m, int part) { ellipsoid(centre, M3{}, {r, r, r}, m, part); }

// The frame from boneFrame is not used by the cone distance itself. It only orients texture space
// in shade, so the hint controls how patterns wrap around the limb.
void Scene::limb(V3 a, V3 b, double ra, double rb, const Material& m, int part, V3 hint) {
    Shape s;
    s.kind = Shape::Kind::RoundCone;
    s.a = a;
    s.b = b;
    s.ra = ra;
    s.rb = rb;
    s.frame = boneFrame(a, b, hint);
    s.mat = m;
    s.part = part;
    shapes_.push_back(s);
}

// Reuses limb's setup and then retypes the shape just pushed. This relies on limb appending
// exactly one shape at the back.
void Scene::cone(V3 a, V3 b, double ra, double rb, const Material& m, int part, V3 hint) {
    limb(a, b, ra, rb, m, part, hint);
    shapes_.back().kind = Shape::Kind::CappedCone;
}

void Scene::box(V3 centre, const M3& frame, V3 half, double round, const Material& m, int part) {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.a = centre;
    s.frame = frame;
    s.half = half;
    // For boxes, ra carries the edge rounding radius rather than a cone radius.
    s.ra = round;
    s.mat = m;
    s.part = part;
    shapes_.push_back(s);
}

// Applies the rotation to both end points and the frame, then offsets the points. Radii and half
// extents are left alone, since a rotation does not change them.
void Scene::transform(const M3& rotation, V3 offset) {
    for (Shape& s : shapes_) {
        s.a = rotation * s.a + offset;
        s.b = rotation * s.b + offset;
        s.frame = rotation * s.frame;
    }
}

// Scales about the origin, not about each shape's centre. Frames stay unchanged because uniform
// scaling keeps their axes.
void Scene::scale(double k) {
    for (Shape& s : shapes_) {
        s.a = s.a * k;
        s.b = s.b * k;
        s.half = s.half * k;
        s.ra *= k;
        s.rb *= k;
    }
}

// Shapes are copied with their part numbers unchanged, so parts from different scenes can share a
// number.
void Scene::append(const Scene& other) { shapes_.insert(shapes_.end(), other.shapes_.begin(), other.shapes_.end()); }

Material mat(Col c, Tex t, double shine, double texture) {
    Material m;
    m.base = c;
    m.tex = t;
    m.shine = shine;
    m.texture = texture;
    return m;
}

View roleView(int width, int height) {
    View view;
    view.width = width;
    view.height = height;
    view.groundX = width / 2.0;
    // Puts the ground origin at the horizontal centre and 16 pixels above the bottom edge.
    view.groundY = height - 16.0;
    return view;
}

// --- Noise --------------------------------------------------------------------------------------

namespace {

// Multiplies each lattice coordinate and the seed by its own odd constant and XORs them, so
// neighbouring cells and seeds give unrelated inputs to mixHash.
std::uint32_t hash3(int x, int y, int z, std::uint32_t seed) {
    return mixHash(seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                   static_cast<std::uint32_t>(y) * 0xC2B2AE35u ^ static_cast<std::uint32_t>(z) * 0x27D4EB2Fu);
}

// Divides by 2^32, which maps the full 32-bit hash into [0, 1).
double unit3(int x, int y, int z, std::uint32_t seed) { return hash3(x, y, z, seed) / 4294967296.0; }

}  // namespace

// Value noise: random values sit at integer lattice points and are blended trilinearly with
// smoothstep weights, so the result lies in [0, 1) and is smooth across cell borders.
double noise3(V3 p, std::uint32_t seed) {
    // Flooring before the cast keeps negative coordinates in the lower cell. For example, x = -0.3
    // lands in cell -1 with fraction 0.7, where a plain truncation would give cell 0.
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    // Smoothstep has zero slope at 0 and 1, which hides the lattice seams. For example, t = 0.25
    // gives 0.0625 * 2.5 = 0.15625.
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = s(p.x - fx), ty = s(p.y - fy), tz = s(p.z - fz);
    double v[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) v[k][j][i] = unit3(ix + i, iy + j, iz + k, seed);
    auto l = [](double a, double b, double t) { return a + (b - a) * t; };
    // Blends along x first, then y, then z. v is indexed [z][y][x].
    return l(l(l(v[0][0][0], v[0][0][1], tx), l(v[0][1][0], v[0][1][1], tx), ty),
             l(l(v[1][0][0], v[1][0][1], tx), l(v[1][1][0], v[1][1][1], tx), ty), tz);
}

// Sums octaves of noise3 at halving amplitude. Each octave uses a fresh seed and a point that has
// been rotated, stretched by about 2 and offset. Dividing by the amplitude total keeps the result
// in [0, 1); with 3 octaves the total is 0.875. At least one octave is needed.
double fbm3(V3 p, int octaves, std::uint32_t seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * noise3(p, seed + static_cast<std::uint32_t>(i) * 131u);
        norm += amp;
        p = V3{1.6 * p.x + 1.2 * p.z + 7.1, 1.7 * p.y - 3.3, -1.2 * p.x + 1.6 * p.z + 2.9};
        amp *= 0.5;
    }
    return sum / norm;
}

// --- Distances and hits ----------------------------------------------------------------------

namespace {

// Signed distance to a round cone: spheres of radius r1 at a and r2 at b joined by their tangent
// cone. Every term is pre-multiplied by l2 = |b - a|^2 to avoid divisions, and il2 undoes that at
// the end.
double sdRoundCone(V3 p, V3 a, V3 b, double r1, double r2) {
    const V3 ba = b - a;
    const double l2 = dot(ba, ba);
    // A bone of near-zero length degenerates to a sphere with the larger radius.
    if (l2 < 1e-9) return length(p - a) - std::max(r1, r2);
    const double rr = r1 - r2;
    const double a2 = l2 - rr * rr;
    const double il2 = 1.0 / l2;
    const V3 pa = p - a;
    const double y = dot(pa, ba);
    const double z = y - l2;
    const V3 q = pa * l2 - ba * y;
    const double x2 = dot(q, q);
    const double y2 = y * y * l2;
    const double z2 = z * z * l2;
    const double k = (rr > 0 ? 1 : rr < 0 ? -1 : 0) * rr * rr * x2;
    // The nearest point lies on b's sphere, so the distance is to b's centre less r2.
    if ((z > 0 ? 1 : -1) * a2 * z2 > k) return std::sqrt(x2 + z2) * il2 - r2;
    // The nearest point lies on a's sphere.
    if ((y > 0 ? 1 : -1) * a2 * y2 < k) return std::sqrt(x2 + y2) * il2 - r1;
    // Otherwise the point is nearest the sloping side.
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

// Signed distance to a cone cut by flat caps at a and b. paba is the position along the axis (0 at
// a, 1 at b) and x is the radial distance. ca measures to the nearer cap and cb to the side. The
// sign is negative only when the point lies inside both the side and the cap slab.
double sdCappedCone(V3 p, V3 a, V3 b, double ra, double rb) {
    const double rba = rb - ra;
    const double baba = dot(b - a, b - a);
    if (baba < 1e-9) return length(p - a) - std::max(ra, rb);
    const double papa = dot(p - a, p - a);
    const double paba = dot(p - a, b - a) / baba;
    const double x = std::sqrt(std::max(0.0, papa - paba * paba * baba));
    const double cax = std::max(0.0, x - (paba < 0.5 ? ra : rb));
    const double cay = std::abs(paba - 0.5) - 0.5;
    const double k = rba * rba + baba;
    const double f = std::clamp((rba * (x - ra) + paba * baba) / k, 0.0, 1.0);
    const double cbx = x - ra - f * rba;
    const double cby = paba - f;
    const double s = (cbx < 0 && cay < 0) ? -1.0 : 1.0;
    return s * std::sqrt(std::min(cax * cax + cay * cay * baba, cbx * cbx + cby * cby * baba));
}

double sdBox(V3 p, V3 half, double round) {
    const V3 q{std::abs(p.x) - half.x + round, std::abs(p.y) - half.y + round, std::abs(p.z) - half.z + round};
    const V3 m{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)};
    return length(m) + std::min(std::max(q.x, std::max(q.y, q.z)), 0.0) - round;
}

// Ellipsoids return 0 here. hit handles them analytically and never marches them.
double distance(const Shape& s, V3 p) {
    switch (s.kind) {
        case Shape::Kind::RoundCone:
            return sdRoundCone(p, s.a, s.b, s.ra, s.rb);
        case Shape::Kind::CappedCone:
            return sdCappedCone(p, s.a, s.b, s.ra, s.rb);
        case Shape::Kind::Box:
            // The transposed frame carries the point into the box's own axes. This holds while the
            // frame is orthonormal.
            return sdBox(s.frame.transposed() * (p - s.a), s.half, s.ra);
        case Shape::Kind::Ellipsoid:
            break;
    }
    return 0;
}

struct Bounds {
    double x0, x1, y0, y1, z0, z1;
};

// Returns an axis-aligned box around the shape, padded by 0.5 on every side, which render turns
// into a sample rectangle and a ray start and end depth.
Bounds bounds(const Shape& s) {
    if (s.kind == Shape::Kind::Ellipsoid || s.kind == Shape::Kind::Box) {
        const M3& f = s.frame;
        const V3 h = s.half;
        // Extent along a view axis: for an ellipsoid the length of that row of frame * radii,
        // for a box the sum of its absolute entries.
        auto extent = [&](double fx, double fy, double fz) {
            if (s.kind == Shape::Kind::Ellipsoid)
                return std::sqrt(fx * fx * h.x * h.x + fy * fy * h.y * h.y + fz * fz * h.z * h.z);
            return std::abs(fx) * h.x + std::abs(fy) * h.y + std::abs(fz) * h.z;
        };
        const double ex = extent(f.x.x, f.y.x, f.z.x) + 0.5, ey = extent(f.x.y, f.y.y, f.z.y) + 0.5,
                     ez = extent(f.x.z, f.y.z, f.z.z) + 0.5;
        return {s.a.x - ex, s.a.x + ex, s.a.y - ey, s.a.y + ey, s.a.z - ez, s.a.z + ez};
    }
    // For cones, the box spans both end points grown by the larger radius, which covers any taper.
    const double r = std::max(s.ra, s.rb) + 0.5;
    return {std::min(s.a.x, s.b.x) - r, std::max(s.a.x, s.b.x) + r, std::min(s.a.y, s.b.y) - r,
            std::max(s.a.y, s.b.y) + r, std::min(s.a.z, s.b.z) - r, std::max(s.a.z, s.b.z) + r};
}

// True when the ray at (x, y) cannot meet the shape: it passes outside the shape's outline
// seen along z (the segment's distance less the larger radius, or the bounding sphere).
bool surelyMissed(const Shape& s, double x, double y) {
    if (s.kind == Shape::Kind::RoundCone || s.kind == Shape::Kind::CappedCone) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double l2 = dx * dx + dy * dy;
        // t is the projection of (x, y) onto the segment seen from above, clamped to the segment.
        // A segment seen end-on falls back to point a.
        const double t = l2 > 1e-12 ? std::clamp(((x - s.a.x) * dx + (y - s.a.y) * dy) / l2, 0.0, 1.0) : 0.0;
        const double px = s.a.x + dx * t - x, py = s.a.y + dy * t - y;
        const double r = std::max(s.ra, s.rb) + 0.05;
        return px * px + py * py > r * r;
    }
    if (s.kind == Shape::Kind::Box) {
        const double r = length(s.half) + 0.05;
        const double px = s.a.x - x, py = s.a.y - y;
        return px * px + py * py > r * r;
    }
    return false;
}

// The nearest hit of the ray going down z from (x, y, top): its z and normal.
bool hit(const Shape& s, double x, double y, double top, double bottom, double& z, V3& normal) {
    if (s.kind == Shape::Kind::Ellipsoid) {
        // Moves the ray into a space where the ellipsoid is the unit sphere: rotate into its axes,
        // then divide by its radii.
        const M3 ft = s.frame.transposed();
        const V3 o0 = ft * (V3{x, y, top} - s.a), d0 = ft * V3{0, 0, -1};
        const V3 o{o0.x / s.half.x, o0.y / s.half.y, o0.z / s.half.z}, d{d0.x / s.half.x, d0.y / s.half.y, d0.z / s.half.z};
        const double a = dot(d, d), b = dot(o, d), c = dot(o, o) - 1;
        // The quadratic is written with a halved b term, so the discriminant is b*b - a*c and the
        // roots are (-b ± sqrt(disc)) / a.
        const double disc = b * b - a * c;
        if (disc < 0) return false;
        // The nearer root is taken. The world direction has unit length, so t is the world
        // distance below top.
        const double t = (-b - std::sqrt(disc)) / a;
        if (t < 0) return false;
        z = top - t;
        const V3 l = o + d * t;
        // The gradient of the implicit surface is l / half in sphere space, which is the local
        // point over half squared. Rotating it back by the frame gives the normal.
        normal = normalize(s.frame * V3{l.x / s.half.x, l.y / s.half.y, l.z / s.half.z});
        return true;
    }
    if (surelyMissed(s, x, y)) return false;
    double t = 0;
    const double span = top - bottom;
    // Sphere tracing: each step advances by the distance bound. It stops after 300 steps or once
    // the ray passes bottom.
    for (int i = 0; i < 300 && t <= span; ++i) {
        const V3 p{x, y, top - t};
        const double d = distance(s, p);
        if (d < 0.008) {
            z = top - t;
            const double e = 0.02;
            // These four tetrahedral offsets estimate the gradient with four distance calls
            // instead of six.
            const V3 k1{1, -1, -1}, k2{-1, -1, 1}, k3{-1, 1, -1}, k4{1, 1, 1};
            normal = normalize(k1 * distance(s, p + k1 * e) + k2 * distance(s, p + k2 * e) + k3 * distance(s, p + k3 * e) +
                               k4 * distance(s, p + k4 * e));
            return true;
        }
        // A minimum step of 0.004 keeps the march moving when distances shrink toward the surface
        // without crossing the 0.008 threshold.
        t += std::max(d, 0.004);
    }
    return false;
}

// --- Shading ----------------------------------------------------------------------------------

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// One entry of the depth buffer. shape indexes render's shape copy, with -1 meaning empty, and z
// is the depth of the nearest hit so far.
struct Sample {
    double z;
    int shape;
    V3 normal;
};

// The brightness factor and colour shift of a material's texture at a point of its own space.
Col textured(const Material& m, V3 p, V3 n, std::uint32_t seed) {
    Col c = m.base;
    // f is a brightness factor around 1. Each case centres its noise on 0 by subtracting 0.5, and
    // k scales its strength.
    double f = 1;
    const double k = m.texture;
    switch (m.tex) {
        case Tex::Plain:
            f = 1 + 0.06 * k * (noise3(p * 0.5, seed) - 0.5);
            break;
        case Tex::Skin:
            f = 1 + 0.1 * k * (fbm3(p * 0.4, 2, seed) - 0.5);
            break;
        case Tex::Cloth: {
            const double folds = fbm3(V3{p.x * 0.18, p.y * 0.07, p.z * 0.18}, 2, seed) - 0.5;
            const double weave = noise3(p * 1.4, seed + 5) - 0.5;
            f = 1 + k * (0.32 * folds + 0.12 * weave);
            break;
        }
        case Tex::Leather: {
            const double blotch = fbm3(p * 0.3, 3, seed) - 0.5;
            const double crease = std::abs(noise3(V3{p.x * 0.5, p.y * 0.9, p.z * 0.5}, seed + 9) - 0.5);
            // Creases are the thin bands where the noise is within 0.04 of its midpoint. They are
            // darkened by 0.18 * k.
            f = 1 + k * (0.3 * blotch - (crease < 0.04 ? 0.18 : 0.0));
            break;
        }
        case Tex::Fur: {
            const double strand = noise3(V3{p.x * 1.3, p.y * 0.22, p.z * 1.3}, seed) - 0.5;
            const double tuft = fbm3(p * 0.2, 2, seed + 3) - 0.5;
            f = 1 + k * (0.42 * strand + 0.25 * tuft);
            break;
        }
        case Tex::Hair: {
            const double strand = noise3(V3{p.x * 1.6, p.y * 0.3, p.z * 1.6}, seed) - 0.5;
            f = 1 + k * 0.4 * strand;
            break;
        }
        case Tex::Metal: {
            const double brushed = noise3(V3{p.x * 0.3, p.y * 2.5, p.z * 0.3}, seed) - 0.5;
            // Metal shows what lies around it: sky above, earth below.
            const Col sky = rgb(200, 214, 232), earth = rgb(70, 52, 36);
            // Faces turned up take on sky colour and faces turned down take on earth colour, up to
            // 35% for a vertical normal.
            c = mix(c, n.y > 0 ? sky : earth, 0.35 * std::abs(n.y));
            f = 1 + k * 0.2 * brushed;
            break;
        }
        case Tex::Wood: {
            const double warp = fbm3(p * 0.25, 2, seed) * 5;
            // Rings come from a sine over a slanted plane. The fbm warp bends the rings so they
            // are not straight stripes.
            const double ring = 0.5 + 0.5 * std::sin(p.x * 2.2 + p.z * 1.3 + warp);
            f = 1 + k * (0.2 * ring - 0.1);
            break;
        }
        case Tex::Stone: {
            const double grain = fbm3(p * 0.22, 3, seed) - 0.5;
            const double fine = noise3(p * 1.3, seed + 4) - 0.5;
            const double crack = std::abs(fbm3(p * 0.09, 2, seed + 8) - 0.5);
            // Cracks follow the thin bands near the midpoint of a coarse fbm, where brightness
            // drops by 0.3 * k.
            f = 1 + k * (0.35 * grain + 0.15 * fine - (crack < 0.025 ? 0.3 : 0.0));
            break;
        }
        case Tex::Feather: {
            const double vane = p.y * 0.55 + std::abs(p.x) * 0.35;
            // The fractional part of vane gives a sawtooth, so stripes run in chevrons mirrored
            // across x = 0.
            const double stripe = vane - std::floor(vane);
            f = 1 + k * (0.18 * (stripe - 0.5) + 0.12 * (noise3(p * 1.2, seed) - 0.5));
            break;
        }
        case Tex::Glass:
            f = 1 + 0.05 * k * (noise3(p * 0.6, seed) - 0.5);
            break;
    }
    return scale(c, f);
}

Col shade(const Shape& s, const Sample& h, V3 point, std::uint32_t seed) {
    // The light comes from the upper left, toward the viewer. The viewer looks along -z, from +z.
    const V3 light = normalize(V3{-0.6, 0.62, 0.5});
    const V3 n = h.normal;
    // The hit point in the shape's own axes, as used for the texture lookups.
    const V3 local = s.frame.transposed() * (point - s.a);
    // Texture space is the shape's own, so the texture moves with the part; seeds differ per
    // material colour so that neighbouring parts do not share one pattern.
    const std::uint32_t mseed = seed + static_cast<std::uint32_t>(s.mat.base.r * 97 + s.mat.base.g * 61 + s.mat.base.b * 29);
    const Col base = textured(s.mat, local, n, mseed);
    const double lambert = dot(n, light);
    // Wrap lighting: lambert -0.3 maps to 0 and 1 maps to 1, so light reaches past the terminator.
    // For example, lambert 0.35 gives 0.5.
    const double diffuse = clamp01((lambert + 0.3) / 1.3);
    // Light from below: a warm bounce off the ground.
    const double bounce = clamp01(-n.y) * 0.12;
    // Ranges from 0.28 in full shadow to 1.14 facing the light, and up to 0.12 more on faces
    // turned down. The final clamp catches values above 1.
    const double lightLevel = 0.28 + 0.86 * diffuse + bounce;
    // Shadows lean toward a cool, dark hue as in painted sprites.
    const Col shadowTint = rgb(70, 60, 96);
    const double shadowAmount = 0.22 * (1 - diffuse);
    Col c{base.r * lightLevel, base.g * lightLevel, base.b * lightLevel, 1};
    c = mix(c, Col{shadowTint.r * base.r * 1.4, shadowTint.g * base.g * 1.4, shadowTint.b * base.b * 1.4, 1}, shadowAmount);
    if (s.mat.shine > 0) {
        // Blinn half vector between the light and the view direction +z. Metal and glass use the
        // higher exponent, which gives a tighter highlight.
        const V3 half = normalize(light + V3{0, 0, 1});
        const double power = s.mat.tex == Tex::Metal || s.mat.tex == Tex::Glass ? 40 : 14;
        const double spec = s.mat.shine * std::pow(clamp01(dot(n, half)), power);
        c = mix(c, rgb(255, 250, 235), clamp01(spec));
    }
    // Glow is added after lighting, with its alpha as strength, so glowing parts stay bright in
    // shadow.
    if (s.mat.glow.a > 0) {
        c.r += s.mat.glow.r * s.mat.glow.a;
        c.g += s.mat.glow.g * s.mat.glow.a;
        c.b += s.mat.glow.b * s.mat.glow.a;
    }
    return Col{clamp01(c.r), clamp01(c.g), clamp01(c.b), 1};
}

}  // namespace

Picture render(const Scene& scene, const View& view) {
    // ss is the number of samples per pixel edge, so each pixel gets ss * ss rays.
    const int ss = std::max(1, view.supersample);
    const int sw = view.width * ss, sh = view.height * ss;
    // The elevation tilts the scene about the x axis. Only copies are changed, so the scene itself
    // is untouched.
    const M3 toView = rotX(view.elevation);
    std::vector<Shape> shapes = scene.shapes();
    for (Shape& s : shapes) {
        s.a = toView * s.a;
        s.b = toView * s.b;
        s.frame = toView * s.frame;
    }
    // The buffers are kept from picture to picture: fresh pages for each would cost more than
    // the drawing.
    thread_local std::vector<Sample> samples;
    thread_local std::vector<Col> colour;
    thread_local std::vector<unsigned char> behindEdge;
    // Every sample starts empty, at infinite depth behind the viewer.
    samples.assign(static_cast<std::size_t>(sw) * sh, Sample{-std::numeric_limits<double>::infinity(), -1, V3{}});
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        const Bounds b = bounds(s);
        // View x runs right from groundX, view y up from groundY.
        const int i0 = std::max(0, static_cast<int>(std::floor((view.groundX + b.x0) * ss)));
        const int i1 = std::min(sw - 1, static_cast<int>(std::ceil((view.groundX + b.x1) * ss)));
        const int j0 = std::max(0, static_cast<int>(std::floor((view.groundY - b.y1) * ss)));
        const int j1 = std::min(sh - 1, static_cast<int>(std::ceil((view.groundY - b.y0) * ss)));
        for (int j = j0; j <= j1; ++j)
            for (int k = i0; k <= i1; ++k) {
                // Each sample is taken at the centre of its sub-pixel cell.
                const double x = (k + 0.5) / ss - view.groundX, y = view.groundY - (j + 0.5) / ss;
                Sample& out = samples[static_cast<std::size_t>(j) * sw + k];
                // A shape whose top lies no nearer than what is already stored cannot win, so the
                // ray is skipped.
                if (b.z1 <= out.z) continue;
                double z;
                V3 n;
                // Shapes are drawn in order and only a strictly nearer hit replaces the stored
                // one. At equal depth the earlier shape is kept.
                if (hit(s, x, y, b.z1, b.z0, z, n) && z > out.z) {
                    out.z = z;
                    out.shape = static_cast<int>(i);
                    out.normal = n;
                }
            }
    }

    // Shade, then darken the samples that lie just behind the edge of a nearer part.
    colour.resize(samples.size());
    // A fixed seed makes the same scene always render with the same texture.
    const std::uint32_t seed = 4049;
    for (int j = 0; j < sh; ++j)
        for (int k = 0; k < sw; ++k) {
            const std::size_t i = static_cast<std::size_t>(j) * sw + k;
            if (samples[i].shape < 0) continue;
            const V3 point{(k + 0.5) / ss - view.groundX, view.groundY - (j + 0.5) / ss, samples[i].z};
            colour[i] = shade(shapes[samples[i].shape], samples[i], point, seed);
        }
    // Edge darkening runs only when contour is below 1. That value becomes the factor applied to
    // the marked samples.
    if (view.contour < 1) {
        behindEdge.assign(samples.size(), 0);
        const double jump = 2.2;
        for (int j = 0; j < sh; ++j)
            for (int k = 0; k < sw; ++k) {
                const Sample& a = samples[static_cast<std::size_t>(j) * sw + k];
                // Both this sample and its neighbour need a material with a positive outline to
                // take part.
                if (a.shape < 0 || shapes[a.shape].mat.outline <= 0) continue;
                bool behind = false;
                for (const auto& [dj, dk] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}}) {
                    const int jj = j + dj, kk = k + dk;
                    if (jj < 0 || kk < 0 || jj >= sh || kk >= sw) continue;
                    const Sample& b = samples[static_cast<std::size_t>(jj) * sw + kk];
                    if (b.shape < 0 || shapes[b.shape].mat.outline <= 0) continue;
                    const bool otherPart = shapes[b.shape].part != shapes[a.shape].part;
                    // A neighbour at least 2.2 nearer marks this sample as behind an edge. Within
                    // one part the gap must be three times that, 6.6, so gentle folds of a single
                    // part are not lined.
                    if (b.z > a.z + (otherPart ? jump : jump * 3)) behind = true;
                }
                behindEdge[static_cast<std::size_t>(j) * sw + k] = behind;
            }
        // Marks are gathered first and applied afterwards. The depth test never reads colours, so
        // the order only keeps the two steps apart.
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (behindEdge[i]) colour[i] = scale(colour[i], view.contour);
    }

    // Average the samples of each pixel; a pixel at least half covered is opaque.
    const int w = view.width, h = view.height;
    std::vector<Col> px(static_cast<std::size_t>(w) * h, Col{0, 0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, bl = 0;
            int n = 0;
            for (int j = 0; j < ss; ++j)
                for (int k = 0; k < ss; ++k) {
                    const std::size_t i = static_cast<std::size_t>(y * ss + j) * sw + (x * ss + k);
                    if (samples[i].shape < 0) continue;
                    r += colour[i].r;
                    g += colour[i].g;
                    bl += colour[i].b;
                    ++n;
                }
            // With ss = 3, five of the nine samples must be covered, because 2n >= 9. Only covered
            // samples are averaged, so edges do not fade toward black. n is always positive here.
            if (2 * n >= ss * ss) px[static_cast<std::size_t>(y) * w + x] = Col{r / n, g / n, bl / n, 1};
        }
    if (view.outline) {
        // Neighbours are read from a copy, so newly inked pixels do not spread the outline
        // further.
        const std::vector<Col> inside = px;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only transparent pixels next to an opaque one receive ink. Ink is a dark base
                // plus the neighbours' average colour scaled by outlineDarkness.
                if (inside[static_cast<std::size_t>(y) * w + x].a > 0) continue;
                double r = 0, g = 0, b = 0;
                int n = 0;
                for (const auto& [dy, dx] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}}) {
                    const int yy = y + dy, xx = x + dx;
                    if (yy < 0 || xx < 0 || yy >= h || xx >= w) continue;
                    const Col& c = inside[static_cast<std::size_t>(yy) * w + xx];
                    if (c.a <= 0) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++n;
                }
                if (n == 0) continue;
                const double d = view.outlineDarkness;
                const Col ink = rgb(26, 16, 12);
                px[static_cast<std::size_t>(y) * w + x] =
                    Col{ink.r + r / n * d, ink.g + g / n * d, ink.b + b / n * d, 1};
            }
    }
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h, 0);
    // Clamps to [0, 1] and rounds to 0–255, so ink sums above 1 saturate.
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255)); };
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const Col& c = px[i];
        // Opaque pixels are packed as 0xAARRGGBB with full alpha. Uncovered pixels stay 0.
        if (c.a > 0) argb[i] = 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
    // The row stride equals the width, since the buffer is packed tightly.
    return pictureFromArgb(argb.data(), w, h, w, view.keyed);
}

}  // namespace tools::art
