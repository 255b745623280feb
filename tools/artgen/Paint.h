// The painter's kit of the art generator: a cairo canvas that ends as a Picture, deterministic
// noise, the game's materials (parchment, wood, stone, gold trim), fonts loaded from fixed font
// files, and captions. Everything here gives the same pixels on every run.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Picture.h"

namespace tools::art {

// A colour with components 0..1.
struct Col {
    double r = 0, g = 0, b = 0, a = 1;
};
Col rgb(int r, int g, int b, double a = 1.0);
Col mix(const Col& x, const Col& y, double t);
Col scale(const Col& c, double f);  // brightness, alpha kept
void setSource(cairo_t* cr, const Col& c);
void addStop(cairo_pattern_t* p, double offset, const Col& c);

// Noise: integer hash, value noise and fractal sums, all in 0..1. mixHash is the hashes' last
// step, which spreads every bit of its input over the result.
std::uint32_t mixHash(std::uint32_t h);
std::uint32_t hash(int x, int y, std::uint32_t seed);
double hashUnit(int x, int y, std::uint32_t seed);
double valueNoise(double x, double y, std::uint32_t seed);
double fbm(double x, double y, int octaves, std::uint32_t seed);
double smoothstep(double e0, double e1, double x);

// A drawing surface of ARGB32 pixels, transparent at the start.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Flushes the drawing and makes the picture (see pictureFromArgb).
    Picture finish(bool keyed);

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// A pattern image computed pixel by pixel.
class Texture {
public:
    Texture(int width, int height, const std::function<Col(int x, int y)>& shade);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // Makes the texture the source, its top-left corner at (x, y).
    void use(cairo_t* cr, double x, double y) const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

// Materials, as textures of the given size; seeds pick the variant.
Col parchmentAt(int x, int y, std::uint32_t seed, const Col& light, const Col& dark);
Col woodAt(int x, int y, std::uint32_t seed, const Col& light, const Col& dark);
Col stoneAt(int x, int y, std::uint32_t seed, int blockW, int blockH, const Col& base);

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A corner-cut rectangle (octagon-like plaque).
void cutRect(cairo_t* cr, double x, double y, double w, double h, double cut);

// Gold: a metallic vertical gradient between y0 and y1 as the source.
void goldSource(cairo_t* cr, double y0, double y1, double brightness = 1.0);
// Strokes the current path as gold trim of the given width with a dark edge, and keeps it.
void goldTrim(cairo_t* cr, double y0, double y1, double width);

// A recessed socket for one item cell of s x s pixels at (x, y): a bronze rim just outside the
// cell and a dark hollow lit from the top left, so that the lower right inner edges catch the
// light.
void cellSocket(cairo_t* cr, double x, double y, double s);

// Fonts from fixed font files (see setFontDirs); sizes are pixel em sizes.
enum class Face { Display, SerifBold, Serif, SerifItalic, Sans, SansBold };
// The folders of Linux Libertine (OpenType) and DejaVu (TrueType); false when a face is missing.
bool loadFonts(const std::string& libertineDir, const std::string& dejavuDir, std::string& error);
void releaseFonts();
void setFont(cairo_t* cr, Face face, double size);
double textWidth(cairo_t* cr, const std::string& text);

enum class Align { Left, Centre, Right };
// Plain text at a baseline.
void text(cairo_t* cr, const std::string& s, double x, double baseline, Align align, const Col& colour);
// Carved letters: a dark cut below right, a light edge above left, then the face colour.
void carvedText(cairo_t* cr, const std::string& s, double x, double baseline, Align align, const Col& face,
                const Col& shadow, const Col& light);
// Gold letters with a dark outline and a soft drop shadow (titles).
void goldText(cairo_t* cr, const std::string& s, double x, double baseline, Align align, double outline,
              double brightness = 1.0);
// Baseline that centres capitals-and-lowercase text of the current font vertically on cy.
double centredBaseline(cairo_t* cr, double cy);

}  // namespace tools::art
