// The pictures of the role package: every pose of every direction that the role descriptions
// name, at the description's frame size, keyed with magenta. The figure stands centred in its
// frame with its feet near the lower middle.
#include <cmath>

#include "Paint.h"
#include "Recipes.h"
#include "RoleDesc.h"

namespace tools::art {

namespace {

Picture drawPose(int width, int height, int direction, int pose, std::uint32_t seed) {
    Canvas canvas(width, height);
    cairo_t* cr = canvas.cr();
    const double cx = width / 2.0, ground = height - 14.0;
    const double bob = std::sin(pose * 1.3) * 1.5;
    const double angle = (direction - 1) * M_PI / 4;
    const Col body = rgb(60 + seed % 120, 80 + seed / 7 % 100, 120 + seed / 13 % 100);
    cairo_save(cr);
    cairo_translate(cr, cx, ground - height * 0.3 + bob);
    cairo_scale(cr, width * 0.22, height * 0.3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 6, ground - height * 0.45, 2, cx, ground - height * 0.3, height * 0.35);
    addStop(p, 0, mix(body, rgb(255, 255, 255), 0.4));
    addStop(p, 1, scale(body, 0.35));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setSource(cr, rgb(20, 14, 10));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A nose toward the facing direction.
    cairo_arc(cr, cx + std::sin(angle) * width * 0.18, ground - height * 0.62 - std::cos(angle) * 4 + bob, 3, 0, 2 * M_PI);
    setSource(cr, rgb(230, 190, 150));
    cairo_fill(cr);
    return canvas.finish(true);
}

}  // namespace

std::vector<Recipe> roleRecipes(const std::vector<RoleDescription>& roles) {
    std::vector<Recipe> out;
    for (const RoleDescription& role : roles) {
        std::uint32_t seed = 0;
        for (char c : role.folder) seed = seed * 31 + static_cast<unsigned char>(c);
        for (const RoleAnimation& anim : role.animations)
            for (int d = 1; d <= 8; ++d)
                for (int p = 0; p < anim.poses(); ++p)
                    out.push_back({role.pictureName(anim, d, p), [w = role.width, h = role.height, d, p, seed] {
                                       return drawPose(w, h, d, p, seed);
                                   }});
    }
    return out;
}

}  // namespace tools::art
