/*
 * Draws the launcher's images with cairo at run time. Each shape is drawn on a fixed grid, 64
 * units for the icon and 48 for the question sign, scaled to the pixel size asked for on an ARGB
 * image surface. The surface is then copied into a new GdkPixbuf that the caller owns.
 * CreateLauncherIcons collects one such drawing per size in a list; CreateQuestionIcon draws a
 * single one.
 */
#include "LauncherIcon.h"

#include <cmath>
#include <initializer_list>

namespace {

// A rune stone: a rounded slate tile with a gold rune of a staff and two branches.
GdkPixbuf* DrawIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // Coordinates below are in a 64 by 64 grid that the scale maps to size pixels; at 16 pixels
    // one unit is 0.25 pixel.
    double s = size / 64.0;
    cairo_scale(cr, s, s);

    const double r = 12;
    cairo_new_sub_path(cr);
    // Four quarter arcs of radius 12, centred 16 units in from two edges, trace a tile inset 4
    // units with rounded corners; cairo joins each arc to the previous one with a straight side.
    cairo_arc(cr, 64 - 4 - r, 4 + r, r, -M_PI / 2, 0);
    cairo_arc(cr, 64 - 4 - r, 64 - 4 - r, r, 0, M_PI / 2);
    cairo_arc(cr, 4 + r, 64 - 4 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, 4 + r, 4 + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_pattern_t* slate = cairo_pattern_create_linear(0, 4, 0, 60);
    cairo_pattern_add_color_stop_rgb(slate, 0, 0.23, 0.33, 0.40);
    cairo_pattern_add_color_stop_rgb(slate, 1, 0.10, 0.15, 0.20);
    cairo_set_source(cr, slate);
    // The fill keeps the outline path, so the stroke that follows draws the dark border on the
    // same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(slate);
    cairo_set_source_rgb(cr, 0.05, 0.08, 0.10);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A thicker stroke at 16 pixels: 8 units scale to 2 pixels there, where 6 would give only 1.5.
    cairo_set_line_width(cr, size <= 16 ? 8 : 6);
    cairo_move_to(cr, 26, 14);
    cairo_line_to(cr, 26, 50);
    cairo_move_to(cr, 26, 32);
    cairo_line_to(cr, 42, 16);
    cairo_move_to(cr, 26, 32);
    cairo_line_to(cr, 42, 48);
    cairo_set_source_rgb(cr, 0.95, 0.76, 0.28);
    cairo_stroke(cr);

    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // The surface is flushed so all drawing has reached its pixels; the pixbuf is a new copy, so
    // the surface can be destroyed right after.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}

}  // namespace

GList* CreateLauncherIcons() {
    GList* list = nullptr;
    for (int size : {16, 32, 48, 64})
        if (GdkPixbuf* icon = DrawIcon(size)) list = g_list_append(list, icon);
    return list;
}

GdkPixbuf* CreateQuestionIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    double s = size / 48.0;
    cairo_scale(cr, s, s);
    cairo_arc(cr, 24, 24, 21, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.20, 0.42, 0.75);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The hook of the sign is an arc around (24, 18) from its left side round past its right, then
    // a line down to 29; the dot is a filled circle below it.
    cairo_arc(cr, 24, 18, 7, M_PI, 2.3 * M_PI);
    cairo_line_to(cr, 24, 29);
    cairo_stroke(cr);
    cairo_arc(cr, 24, 36.5, 3, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}
