// Painting objects in the map's isometric view: a canvas painted at twice the picture's size
// around an origin cell, ground points with a height turned into canvas points, flat faces
// (walls, roof slopes) as parallelograms with their own face coordinates for textures and
// details, and the reduction to a keyed picture. The light comes from the upper left: faces
// toward the lower left (+Y) are lit, faces toward the lower right (+X) lie in shade.
#pragma once

#include <cairo.h>

#include <functional>

#include "Paint.h"
#include "Picture.h"

namespace tools::art::iso {

inline constexpr int kScale = 2;

struct Pt {
    double x = 0, y = 0;
};

// A picture of width x height around its origin cell, whose 64x32 box has its top-left corner
// at (anchorX, anchorY) of the picture.
class IsoCanvas {
public:
    IsoCanvas(int width, int height, int anchorX, int anchorY);
    cairo_t* cr() const { return canvas_.cr(); }
    int width() const { return width_; }
    int height() const { return height_; }
    int anchorX() const { return anchorX_; }
    int anchorY() const { return anchorY_; }
    // The canvas point of ground point (gx, gy) (in cells from the origin cell's top corner)
    // at height z (picture pixels).
    Pt at(double gx, double gy, double z = 0) const {
        return {kScale * (anchorX_ + 32.0 + 32.0 * (gx - gy)), kScale * (anchorY_ + 16.0 * (gx + gy) - z)};
    }
    // The picture: reduced from the painting, pixels of alpha 128 or more opaque, the rest key.
    Picture finish();

private:
    int width_, height_, anchorX_, anchorY_;
    Canvas canvas_;
};

// A flat face: the parallelogram p0, p0 + e1, p0 + e1 + e2, p0 + e2, with face coordinates u
// along e1 (0 .. w) and v along e2 (0 .. h); w and h are the edges' lengths in canvas pixels.
struct Face {
    Pt p0, e1, e2;
    double w = 0, h = 0;
    cairo_matrix_t matrix() const;
    // Face point (u, v) on the canvas.
    Pt point(double u, double v) const { return {p0.x + e1.x * u / w + e2.x * v / h, p0.y + e1.y * u / w + e2.y * v / h}; }
};
Face makeFace(Pt p0, Pt p1, Pt p3);  // p1 = p0 + e1, p3 = p0 + e2

// A vertical wall between ground points a and b (a the left end on the screen), from z0 to z1;
// u runs from a to b, v upward.
Face wall(const IsoCanvas& c, double ax, double ay, double bx, double by, double z0, double z1);

// Paints within the face: fn draws in face coordinates (u right, v up from the face's
// p0 edge) with the canvas's context transformed; the drawing is clipped to the face.
void inFace(cairo_t* cr, const Face& f, const std::function<void()>& fn);
// Fills the face with a texture computed per face pixel (u, v), times the brightness.
void paintFace(cairo_t* cr, const Face& f, const std::function<Col(double u, double v)>& shade, double brightness);
// The face's outline as the current path.
void facePath(cairo_t* cr, const Face& f);

// A polygon path through canvas points.
void polygon(cairo_t* cr, std::initializer_list<Pt> pts);
// Strokes the current path as a dark painted outline (kept).
void outline(cairo_t* cr, double width = 2.2, const Col& colour = rgb(34, 24, 16));

// Paints the face (see paintFace) and outlines it (see outline); the face's path stays.
void paintOutlined(cairo_t* cr, const Face& f, const std::function<Col(double u, double v)>& shade, double brightness,
                   double width = 2.2);
// Fills the current path in one colour and outlines it; the path stays.
void fillOutlined(cairo_t* cr, const Col& c, double width = 2.2);

// A straight stroke from a to b in one colour, width wide, on a path of its own.
void segment(cairo_t* cr, Pt a, Pt b, const Col& c, double width);

// A round blob of foliage or stone: shaded from the upper left, darker at its lower right.
void blob(cairo_t* cr, double x, double y, double r, const Col& light, const Col& dark);

// Materials as face textures (u, v in canvas pixels, v up).
Col stoneCourses(double u, double v, std::uint32_t seed, const Col& base);
Col plaster(double u, double v, std::uint32_t seed, const Col& base);
Col planks(double u, double v, std::uint32_t seed, const Col& base, bool vertical);
Col thatch(double u, double v, std::uint32_t seed);
Col shingles(double u, double v, std::uint32_t seed, const Col& base);
// Stone courses and planks as the texture of a whole face, for paintFace.
std::function<Col(double u, double v)> stoneTexture(std::uint32_t seed, const Col& base);
std::function<Col(double u, double v)> plankTexture(std::uint32_t seed, const Col& base, bool vertical);

}  // namespace tools::art::iso
