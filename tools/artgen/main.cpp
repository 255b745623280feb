// artgen: draws the pictures of one graphics package from their recipes and writes them as BMP
// files.
//   artgen <out-dir> <libertine-font-dir> <dejavu-font-dir> [--set ui|face|tiles] [--stamp <file>]
//          [--png <preview-dir>] [--atlas <file>]
// The set is the package whose pictures are drawn: ui (the default), face or tiles (whose
// pictures lie in one folder per tile type; --atlas writes obj.bmp's object atlas, when it
// changed).
// Every picture of the table is written, but only when its bytes changed; other .bmp files in
// <out-dir> are removed, so the folder holds exactly the current set. The stamp file is
// rewritten when anything in the folder changed (or when it is missing), so that the build
// repacks the folder only then. --png also writes each finished picture as PNG for review.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Paint.h"
#include "Recipes.h"
#include "plat/file.h"

namespace {

bool writePreview(const tools::Picture& p, const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* px = &p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3];
            auto* out = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
            *out = 0xFF000000u | std::uint32_t{px[0]} << 16 | std::uint32_t{px[1]} << 8 | px[2];
        }
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string preview, stamp, atlas, set = "ui";
    bool usage = argc < 4;
    for (int i = 4; i < argc && !usage; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            usage = true;
        else if (option == "--png")
            preview = argv[i + 1];
        else if (option == "--stamp")
            stamp = argv[i + 1];
        else if (option == "--set")
            set = argv[i + 1];
        else if (option == "--atlas")
            atlas = argv[i + 1];
        else
            usage = true;
    }
    if (set != "ui" && set != "face" && set != "tiles") usage = true;
    if (usage) {
        std::fprintf(stderr,
                     "usage: artgen <out-dir> <libertine-font-dir> <dejavu-font-dir> [--set ui|face|tiles] "
                     "[--stamp <file>] [--png <dir>] [--atlas <file>]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!preview.empty()) std::filesystem::create_directories(preview, ec);

    std::string error;
    if (!tools::art::loadFonts(argv[2], argv[3], error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        tools::art::releaseFonts();
        return 1;
    }
    int status = 0;
    bool changed = false;
    std::set<std::string> names;
    const std::vector<tools::art::Recipe> recipes = set == "face"    ? tools::art::faceRecipes()
                                                    : set == "tiles" ? tools::art::tilesPackageRecipes()
                                                                     : tools::art::uiRecipes();
    for (const tools::art::Recipe& recipe : recipes) {
        names.insert(recipe.name);
        const tools::Picture picture = recipe.make();
        const std::string bytes = tools::encodeBmp24(picture);
        const std::string path = (out / recipe.name).string();
        std::filesystem::create_directories((out / recipe.name).parent_path(), ec);
        const auto old = plat::readFile(path);
        const bool same = old && old->size() == bytes.size() && std::equal(old->begin(), old->end(), bytes.begin(),
                                                                          [](unsigned char a, char b) {
                                                                              return a == static_cast<unsigned char>(b);
                                                                          });
        if (!same) {
            changed = true;
            if (!plat::writeFileAtomic(path, bytes)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                status = 1;
            }
        }
        std::string previewName = recipe.name;
        std::replace(previewName.begin(), previewName.end(), '/', '_');
        if (!preview.empty() && !writePreview(picture, preview + "/" + previewName + ".png")) {
            std::fprintf(stderr, "artgen: cannot write the preview of %s\n", recipe.name.c_str());
            status = 1;
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out, ec)) {
        const std::string name = entry.path().lexically_relative(out).generic_string();
        if (entry.path().extension() == ".bmp" && !names.count(name)) {
            std::filesystem::remove(entry.path(), ec);
            changed = true;
        }
    }
    if (!atlas.empty()) {
        const std::string text = tools::art::objectAtlas();
        const auto old = plat::readFile(atlas);
        if (!old || std::string(old->begin(), old->end()) != text) {
            changed = true;
            if (!plat::writeFileAtomic(atlas, text)) {
                std::fprintf(stderr, "artgen: cannot write %s\n", atlas.c_str());
                status = 1;
            }
        }
    }
    if (!stamp.empty() && (changed || !std::filesystem::exists(stamp)) && !plat::writeFileAtomic(stamp, "")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", stamp.c_str());
        status = 1;
    }
    tools::art::releaseFonts();
    return status;
}
