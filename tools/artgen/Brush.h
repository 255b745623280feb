// Short painting steps that the recipes take again and again: gradients as the source, a path
// filled or stroked in one colour, gilding with a dark edge, discs and studs, stretched circles
// and light laid over a shape. Each makes the same cairo calls in the same order as the steps
// written out by hand, so a picture painted with them keeps its pixels.
#pragma once

#include <cairo.h>

#include <cmath>
#include <initializer_list>

#include "Paint.h"

namespace tools::art {

// The colour with another alpha.
Col withAlpha(const Col& c, double alpha);

// A colour stop of a gradient.
struct Stop {
    double offset;
    Col colour;
};

// Makes a gradient the source: linear from (x0, y0) to (x1, y1), or radial from the circle
// (cx0, cy0, r0) to the circle (cx1, cy1, r1).
void linearSource(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);
void radialSource(cairo_t* cr, double cx0, double cy0, double r0, double cx1, double cy1, double r1,
                  std::initializer_list<Stop> stops);
// A radial gradient from the colour c at alpha at the centre to c fully transparent at r.
void fadingSource(cairo_t* cr, double x, double y, double r, const Col& c, double alpha);

// The current path filled, or stroked width wide, in one colour; the preserve forms keep the
// path.
void fill(cairo_t* cr, const Col& c);
void fillPreserve(cairo_t* cr, const Col& c);
void stroke(cairo_t* cr, const Col& c, double width);
void strokePreserve(cairo_t* cr, const Col& c, double width);

// A gilded shape: the current path stroked width wide in the edge colour, then filled with gold
// lit between y0 and y1 (see goldSource).
void gildWithEdge(cairo_t* cr, const Col& edge, double width, double y0, double y1, double brightness = 1.0);

// Strokes the current path width wide in gold lit between y0 and y1.
void goldStroke(cairo_t* cr, double width, double y0, double y1, double brightness = 1.0);

// A diamond path around (cx, cy), r from the middle to each point; and one gilded with an edge
// (see gildWithEdge).
void diamond(cairo_t* cr, double cx, double cy, double r);
void gildedDiamond(cairo_t* cr, double cx, double cy, double r, const Col& edge, double width, double brightness);

// A disc of radius r around (cx, cy) in one colour, and one of gold lit from cy - half to
// cy + half. Studs and medallions are a dark disc under a gold one.
void disc(cairo_t* cr, double cx, double cy, double r, const Col& c);
void goldDisc(cairo_t* cr, double cx, double cy, double r, double half, double brightness = 1.0);
// A soft round spot of radius r around (x, y): c at alpha in the middle, fading out to the rim.
void softSpot(cairo_t* cr, double x, double y, double r, const Col& c, double alpha);

// Adds an arc of the circle of radius r around the origin, from angle a0 to a1, stretched by sx
// across and sy down and moved to (cx, cy), to the current path: an ellipse, or part of one.
void ellipse(cairo_t* cr, double cx, double cy, double sx, double sy, double r = 1, double a0 = 0,
             double a1 = 2 * M_PI);

// Light laid over a shape: a linear gradient painted inside the current path, which stays.
void shadeInside(cairo_t* cr, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops);

}  // namespace tools::art
