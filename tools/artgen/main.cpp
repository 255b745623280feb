// artgen: draws the pictures of one graphics package from their recipes and writes them as BMP
// files.
//   artgen <out-dir> <libertine-font-dir> <dejavu-font-dir> [--set ui|face|role|skill|items|tiles]
//          [--roles <description-dir>] [--stamp <file>] [--png <preview-dir>] [--atlas <file>]
// The set is the package whose pictures are drawn: ui (the default), face, role (every picture
// that the role descriptions *.role of <description-dir> name), skill, items or tiles (whose
// pictures lie in one folder per tile type; --atlas writes obj.bmp's object atlas, when it
// changed). An entry name with backslashes is written into subfolders of <out-dir>.
// Every picture of the table is written, but only when its bytes changed; other .bmp files
// under <out-dir> are removed, so the folder holds exactly the current set. The stamp file is
// rewritten when anything in the folder changed (or when it is missing), so that the build
// repacks the folder only then. --png also writes each finished picture as PNG for review.
#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PackageWords.h"
#include "Paint.h"
#include "Recipes.h"
#include "RoleDesc.h"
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

// The role descriptions of a folder, in name order.
bool readRoleDescriptions(const std::filesystem::path& dir, std::vector<tools::RoleDescription>& out,
                          std::string& error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".role") files.push_back(entry.path());
    if (ec) {
        error = "cannot read " + dir.string();
        return false;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        const auto bytes = plat::readFile(file.string());
        if (!bytes) {
            error = "cannot read " + file.string();
            return false;
        }
        tools::RoleDescription d;
        std::string why;
        if (!tools::parseRoleDescription(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                         d, why)) {
            error = file.string() + ": " + why;
            return false;
        }
        out.push_back(std::move(d));
    }
    return true;
}

// The file under the output folder of an entry name: hero\walk1_0.bmp is hero/walk1_0.bmp.
std::string entryPath(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    std::string preview, stamp, roles, atlas, set = "ui";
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
        else if (option == "--roles")
            roles = argv[i + 1];
        else if (option == "--atlas")
            atlas = argv[i + 1];
        else
            usage = true;
    }
    // A set is one graphics package's pictures, named by the package's word.
    if (std::find(std::begin(kPackageWords), std::end(kPackageWords), set) == std::end(kPackageWords)) usage = true;
    if (set == "role" && roles.empty()) usage = true;
    if (usage) {
        std::fprintf(stderr,
                     "usage: artgen <out-dir> <libertine-font-dir> <dejavu-font-dir> "
                     "[--set ui|face|role|skill|items|tiles] [--roles <dir>] [--stamp <file>] [--png <dir>] "
                     "[--atlas <file>]\n");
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
    std::vector<tools::art::Recipe> recipes;
    if (set == "role") {
        std::vector<tools::RoleDescription> descriptions;
        if (!readRoleDescriptions(roles, descriptions, error) || !tools::art::roleRecipes(descriptions, recipes, error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            tools::art::releaseFonts();
            return 1;
        }
    } else {
        recipes = set == "face"    ? tools::art::faceRecipes()
                  : set == "skill" ? tools::art::skillRecipes()
                  : set == "items" ? tools::art::itemRecipes()
                  : set == "tiles" ? tools::art::tilesPackageRecipes()
                                   : tools::art::uiRecipes();
    }
    // The role pictures are many and draw no text: they are drawn on a few threads (each
    // picture on its own, so the bytes do not depend on the order). The other sets set text
    // through shared font objects and are drawn one after another.
    std::vector<tools::Picture> pictures(recipes.size());
    const unsigned threads = set == "role" ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < recipes.size(); i = next++) pictures[i] = recipes[i].make();
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();

    int status = 0;
    bool changed = false;
    std::set<std::string> names;
    for (std::size_t i = 0; i < recipes.size(); ++i) {
        const tools::art::Recipe& recipe = recipes[i];
        const std::string name = entryPath(recipe.name);
        names.insert(name);
        const tools::Picture& picture = pictures[i];
        const std::string bytes = tools::encodeBmp24(picture);
        const std::string path = (out / name).string();
        std::filesystem::create_directories((out / name).parent_path(), ec);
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
        if (!preview.empty()) std::filesystem::create_directories(std::filesystem::path(preview + "/" + name).parent_path(), ec);
        if (!preview.empty() && !writePreview(picture, preview + "/" + name + ".png")) {
            std::fprintf(stderr, "artgen: cannot write the preview of %s\n", recipe.name.c_str());
            status = 1;
        }
    }
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out, ec)) {
        const std::string name = entry.path().lexically_relative(out).generic_string();
        if (entry.is_regular_file() && entry.path().extension() == ".bmp" && !names.count(name))
            stale.push_back(entry.path());
    }
    for (const auto& path : stale) {
        std::filesystem::remove(path, ec);
        changed = true;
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
