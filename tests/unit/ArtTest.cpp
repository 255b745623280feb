// The ui pictures and the panel descriptions of the demo game, checked together: every picture
// is a BMP the game can load and key, every description holds every key its loader reads, and
// the numbers in the descriptions are the places the pictures were painted for. The portraits
// of the face package: framed pictures of the talk box's size. Also the keying and BMP rules of
// the art generator itself, and that it draws the same bytes each run for every set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "plat/file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Ini.h"
#include "Layout.h"
#include "PackageWords.h"
#include "Picture.h"
#include "QPK_File.h"
#include "TestSupport.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

namespace fs = std::filesystem;
namespace layout = tools::layout;

// --- An independent reader of the BMP form the generator writes -------------------------

struct Bmp {
    // Pixels are stored top row first, three bytes a pixel in R, G, B order, so pixel (x, y)
    // starts at (y * width + x) * 3.
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // top row first
    // The key is exact magenta (255, 0, 255), the colour the game treats as transparent. x and y
    // must lie inside the picture.
    bool isKey(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] == 255 && p[1] == 0 && p[2] == 255;
    }
};

// Accepts only the one shape the generator writes: an uncompressed 24-bit bottom-up picture with a
// single plane, pixels straight after the two headers, and every size field agreeing with the real
// byte count. On a mismatch it returns false and puts a short reason in `why`. `out` is filled
// only once every header check has passed.
bool parseBmp(const std::string& bytes, Bmp& out, std::string& why) {
    namespace bmp = plat::bmp;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // Each `return why = "...", false;` uses the comma operator: it stores the reason, then
    // returns false.
    if (bytes.size() < static_cast<std::size_t>(bmp::kFileHeaderSize + bmp::kInfoHeaderSize)) return why = "short", false;
    if (plat::le::u16(b + bmp::kType) != bmp::kMagic) return why = "no BM", false;
    // The file-size field must equal the actual byte count exactly, so trailing bytes count as a
    // failure too.
    if (plat::le::u32(b + bmp::kFileSize) != bytes.size()) return why = "file size field", false;
    const unsigned char* info = b + bmp::kFileHeaderSize;
    if (plat::le::u32(info + bmp::kInfoSize) != static_cast<std::uint32_t>(bmp::kInfoHeaderSize)) return why = "info size", false;
    const std::int32_t w = plat::le::i32(info + bmp::kWidth), h = plat::le::i32(info + bmp::kHeight);
    // A negative height would mean top-down rows, which the generator never writes, so it is
    // refused along with zero sizes.
    if (w <= 0 || h <= 0) return why = "not a bottom-up picture", false;
    if (plat::le::u16(info + bmp::kPlanes) != 1 || plat::le::u16(info + bmp::kBitCount) != 24) return why = "not 24-bit", false;
    if (plat::le::u32(info + bmp::kCompression) != bmp::kRgb) return why = "compressed", false;
    // A row is padded to a multiple of four bytes. For example, width 5 gives 15 bytes of pixels
    // and a stride of 16.
    const std::uint32_t stride = bmp::rowStride(static_cast<std::uint32_t>(w), 24);
    const std::uint32_t off = plat::le::u32(b + bmp::kOffBits);
    // No palette or gap may come between the headers and the pixels.
    if (off != static_cast<std::uint32_t>(bmp::kFileHeaderSize + bmp::kInfoHeaderSize)) return why = "pixel offset", false;
    // The rows must fill the rest of the file exactly. A 5 x 3 picture has off + 16 * 3 bytes and
    // not one more.
    if (bytes.size() != off + static_cast<std::size_t>(stride) * h) return why = "pixel rows do not fill the file", false;
    // The image-size field is checked against stride * height as well, not left as zero.
    if (plat::le::u32(info + bmp::kSizeImage) != stride * static_cast<std::uint32_t>(h)) return why = "image size field", false;
    out.width = w;
    out.height = h;
    out.rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // The file stores the bottom row first, so picture row y comes from file row h - 1 - y.
        const unsigned char* row = b + off + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) out.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] = row[3 * x + 2 - c];
        // The bytes between w * 3 and the stride are padding and must be zero. With width 5 that
        // is the single byte at offset 15.
        for (std::uint32_t pad = static_cast<std::uint32_t>(w) * 3; pad < stride; ++pad)
            if (row[pad] != 0) return why = "padding not zero", false;
    }
    return true;
}

// The generated pictures and portraits are read from the build tree, the panel descriptions from
// the source tree, and the packed packages from the build's demo folder.
std::string uiDir() { return testsupport::buildDir() + "/pkgsrc/ui"; }
std::string faceDir() { return testsupport::buildDir() + "/pkgsrc/face"; }
std::string mainDir() { return testsupport::sourceDir() + "/content/main"; }
std::string mainPackage() { return testsupport::buildDir() + "/demo/main.qpk"; }
std::string uiPackage() { return testsupport::buildDir() + "/demo/ui.qpk"; }
std::string facePackage() { return testsupport::buildDir() + "/demo/face.qpk"; }

// A parse failure is recorded as a non-fatal test failure naming the file and the reason. The Bmp
// then comes back with zero width and height, so the caller's size checks fail too. The default
// folder is evaluated at each call.
Bmp loadPicture(const std::string& name, const std::string& dir = uiDir()) {
    Bmp bmp;
    std::string why;
    EXPECT_TRUE(parseBmp(testsupport::readFile(dir + "/" + name), bmp, why)) << name << ": " << why;
    return bmp;
}

// Opaque pixels that a 16-bit surface would turn into the key.
int nearKeyPixels(const Bmp& bmp) {
    // Counts pixels that are not exactly the key but that tools::isKeyIn565 says reduce to it on a
    // 5-6-5 surface, such as (250, 3, 249) before the generator nudges it.
    int n = 0;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const std::uint8_t* px = &bmp.rgb[(static_cast<std::size_t>(y) * bmp.width + x) * 3];
            if (!bmp.isKey(x, y) && tools::isKeyIn565(px[0], px[1], px[2])) ++n;
        }
    return n;
}

// --- The descriptions as text: sections and keys exactly as written ----------------------

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// A small reader independent of CIni. It splits at LF and drops one trailing CR. It skips empty
// lines and lines starting with ';'. A '[' line opens a section named up to the first ']', and
// other lines split at the first '='. Keys and values are kept untrimmed, keys before any section
// fall under the section "", and a repeated key keeps its last value.
Sections parseIni(const std::string& text) {
    Sections s;
    std::string section;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // On the last line without LF, end is text.size(), so pos passes the end and the loop
        // stops.
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // With no ']' on the line, find gives npos and npos - 1 is still huge, so the name
            // runs to the end of the line.
            section = line.substr(1, line.find(']') - 1);
            // Creates the section even when no key follows, so an empty section still passes the
            // count() check but then fails on each key.
            s[section];
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos) s[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return s;
}

// What each loader reads, section by section, in the five panel descriptions.
struct Needs {
    // An entry name of the main package and, in order, each section with the keys its loader reads
    // there.
    const char* file;
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
};

// Key lists shared by every section of one kind: plain buttons, text labels, rectangles, and the
// pack grids of the three sizes.
const std::vector<std::string> kButton = {"text", "type", "x", "y"};
const std::vector<std::string> kLabel = {"lines", "x", "y", "lineChars"};
const std::vector<std::string> kBox = {"x", "y", "w", "h"};
const std::vector<std::string> kPackLayout = {"bgpic", "picWidth", "picHeight", "firstBtnX", "firstBtnY", "xDis", "yDis"};

// Main-menu buttons need `text1` as well, the picture shown under the cursor, which the other
// panels' buttons do without.
std::vector<Needs> panelNeeds() {
    const std::vector<std::string> mainButton = {"type", "text", "text1", "x", "y"};
    return {
        {"mainmenu.ini",
         {{"panel", {"bgpic"}},
          {"startButton", mainButton},
          {"loadButton", mainButton},
          {"aboutButton", mainButton},
          {"exitButton", mainButton}}},
        {"menu.ini",
         {{"panel", {"bgpic", "x", "y"}},
          {"backButton", kButton},
          {"saveButton", kButton},
          {"loadButton", kButton},
          {"helpButton", kButton},
          {"exitButton", kButton}}},
        {"dlg.ini",
         {{"panel", {"bgpic", "x", "y"}},
          {"exitButton", kButton},
          {"upButton", kButton},
          {"downButton", kButton},
          {"titleLabel", kLabel},
          {"textLabel", kLabel}}},
        {"savepanel.ini",
         {{"panel", {"bgpic", "x", "y", "w", "h"}},
          {"exitButton", kButton},
          {"Button0", {"y"}},
          {"Button1", {"y"}},
          {"Button2", {"y"}},
          {"Button3", {"y"}},
          {"Button4", {"y"}},
          {"Button5", {"y"}},
          {"titleLabel", kLabel}}},
        {"tutorialpanel.ini",
         {{"panel", {"count", "bgpic1", "bgpic2", "bgpic3", "x", "y", "width", "height"}},
          {"PreButton", kButton},
          {"NextButton", kButton},
          {"ExitButton", kButton}}},
        {"packpanel.ini",
         {{"panel", {"x1", "y1", "x2", "y2"}},
          {"3x3itemButton", kPackLayout},
          {"4x4itemButton", kPackLayout},
          {"5x5itemButton", kPackLayout},
          {"exitButton", kButton},
          {"titleLabel", kLabel}}},
        {"playerpanel.ini",
         {{"panel", {"bgpic", "x", "y", "w", "h"}},
          {"HPrect", kBox},
          {"MPrect", kBox},
          {"EXrect", kBox},
          {"skillButton", kButton},
          {"propertyButton", kButton},
          {"noteButton", kButton},
          {"rrButton", kButton},
          {"missionButton", kButton},
          {"menuButton", kButton},
          {"moneyLbl", kLabel},
          {"levelLbl", kLabel},
          {"weaponButtons", {"WuX", "WuY", "JiaX", "JiaY", "Shi1X", "Shi1Y", "Shi2X", "Shi2Y"}},
          {"itemButtons", {"lines", "firstBtnX", "firstBtnY", "xDis", "yDis"}},
          {"skillImages", {"x", "y", "width", "height"}}}},
    };
}

// --- The descriptions as the game reads them: CIni on the main package -------------------

class PackagedIni {
public:
    // CIni opens the named entry inside main.qpk, as the game reads its descriptions, rather than
    // the loose file in the source tree.
    explicit PackagedIni(const char* entry) : ini_(entry, mainPackage().c_str()) {}
    bool ok() const { return !ini_.IsFailed(); }
    std::string str(const char* section, const char* key) {
        // The string CIni returns is taken as an array owned here, freed once it has been copied
        // into the std::string.
        std::unique_ptr<char[]> v(ini_.GetString(section, key));
        return v.get();
    }
    int num(const char* section, const char* key) { return ini_.GetInt(section, key); }

private:
    CIni ini_;
};

// A picture reference of the ui package: "ui/" and an entry name.
std::string uiName(const std::string& ref) {
    // A reference without the "ui/" prefix is recorded as a failure, yet three characters are
    // still cut off. A reference of three characters or fewer gives "".
    EXPECT_EQ(ref.rfind("ui/", 0), 0u) << ref;
    return ref.size() > 3 ? ref.substr(3) : "";
}

// Right and bottom are one past the last pixel, since they are computed as x + width.
struct Rect {
    int l, t, r, b;
};
// Edges may coincide: a rectangle equal to `out` counts as inside.
bool inside(const Rect& in, const Rect& out) { return in.l >= out.l && in.t >= out.t && in.r <= out.r && in.b <= out.b; }

// A button of a description, made absolute, with the size of its picture.
struct Placed {
    // `normal` and `hover` are ui entry names; `hover` stays empty unless the button is of type 2.
    std::string section, normal, hover;
    int type;
    Rect rect;
};

// The size comes from the normal picture's BMP and the position from the section's x and y plus
// the panel origin. For example, a panel at (100, 50) with x=10, y=20 and an 80 x 30 picture gives
// {110, 70, 190, 100}.
Placed placeButton(PackagedIni& ini, const char* section, int panelX, int panelY) {
    Placed p;
    p.section = section;
    p.type = ini.num(section, "type");
    p.normal = uiName(ini.str(section, "text"));
    // Only type-2 buttons carry a second picture under `text1`.
    if (p.type == 2) p.hover = uiName(ini.str(section, "text1"));
    const Bmp pic = loadPicture(p.normal);
    const int x = panelX + ini.num(section, "x"), y = panelY + ini.num(section, "y");
    p.rect = {x, y, x + pic.width, y + pic.height};
    return p;
}

// The game's 640 x 480 screen, which every panel and button must lie on.
const Rect kScreen = {0, 0, 640, 480};

TEST(ArtKeying, PixelsBecomeOpaqueOrTheKeyAndNeverNearTheKey) {
    struct Case {
        const char* what;
        std::uint32_t argb;  // premultiplied, as cairo stores it
        bool keyed;
        std::uint8_t r, g, b;
    };
    // The generator's rule as these cases trace it: alpha below 0x80 becomes the key, and alpha
    // from 0x80 up is un-premultiplied. For example, 0x80400000 has a=128 and red 0x40=64, and 64
    // * 255 / 128 ≈ 127.5 rounds to 128. Any colour that would read as the key in 5-6-5 gets its
    // green raised to 4. Unkeyed, the premultiplied values stand as the colour over black.
    const Case cases[] = {
        {"opaque colour kept", 0xFF0A141Eu, true, 10, 20, 30},
        {"clear pixel becomes the key", 0x00000000u, true, 255, 0, 255},
        {"alpha below half becomes the key", 0x7F7F7F7Fu, true, 255, 0, 255},
        {"alpha of half is opaque, un-premultiplied", 0x80400000u, true, 128, 0, 0},
        {"half-covered magenta is not blended into the key", 0x80800080u, true, 255, 4, 255},
        {"drawn magenta is nudged", 0xFFFF00FFu, true, 255, 4, 255},
        {"magenta-like colour that 5-6-5 keys is nudged", 0xFFFA03F9u, true, 250, 4, 249},
        {"red just below the key's range is kept", 0xFFF703FFu, true, 247, 3, 255},
        {"green of one 6-bit step is kept", 0xFFFF04FFu, true, 255, 4, 255},
        {"unkeyed: clear pixel is black", 0x00000000u, false, 0, 0, 0},
        {"unkeyed: magenta is nudged too", 0xFFFF00FFu, false, 255, 4, 255},
        {"unkeyed: half alpha lies over black", 0x80402010u, false, 64, 32, 16},
    };
    for (const Case& c : cases) {
        // A single-pixel picture built from the case's one ARGB word, keyed or not.
        const tools::Picture p = tools::pictureFromArgb(&c.argb, 1, 1, 1, c.keyed);
        ASSERT_EQ(p.rgb.size(), 3u);
        EXPECT_EQ(p.rgb[0], c.r) << c.what;
        EXPECT_EQ(p.rgb[1], c.g) << c.what;
        EXPECT_EQ(p.rgb[2], c.b) << c.what;
    }
}

TEST(ArtBmp, RowsAreWrittenBottomUpAndPaddedToFourBytes) {
    // Widths 1 to 5 give rows of 3, 6, 9, 12 and 15 bytes. That is 1, 2, 3, 0 and 1 bytes of
    // padding, so every padding length is written and read back.
    for (int width = 1; width <= 5; ++width) {
        tools::Picture p;
        p.width = width;
        p.height = 3;
        // Each byte is i * 7 + 1, cast to a byte and wrapping past 255. Neighbouring bytes differ,
        // so a swapped channel or row would change the read-back.
        for (int i = 0; i < width * 3 * 3; ++i) p.rgb.push_back(static_cast<std::uint8_t>(i * 7 + 1));
        const std::string bytes = tools::encodeBmp24(p);
        Bmp back;
        std::string why;
        ASSERT_TRUE(parseBmp(bytes, back, why)) << "width " << width << ": " << why;
        EXPECT_EQ(back.width, width);
        EXPECT_EQ(back.height, 3);
        EXPECT_EQ(back.rgb, p.rgb) << "width " << width;
        // The first row in the file is the picture's bottom row, blue first.
        const std::size_t off = plat::bmp::kFileHeaderSize + plat::bmp::kInfoHeaderSize;
        // The bottom row is row 2, whose first pixel has index 2 * width. Its blue byte, at offset
        // +2 in RGB order, must be the first pixel byte of the file.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes[off]), p.rgb[static_cast<std::size_t>(2 * width) * 3 + 2]);
    }
}

// Runs over every file in the generated ui folder, not just the referenced ones. Each file must be
// a .bmp with a short enough name that parses, fits the screen, and has no pixel that a 16-bit
// surface would key.
TEST(UiPictures, EachIsABmpWithinTheScreenAndNoOpaquePixelReadsAsTheKey) {
    int count = 0;
    for (const auto& e : fs::directory_iterator(uiDir())) {
        const std::string name = e.path().filename().string();
        ++count;
        EXPECT_EQ(e.path().extension(), ".bmp") << name;
        // The renderer's cache key holds the package index and at most 30 bytes of name.
        EXPECT_LE(name.size(), 30u) << name;
        const Bmp bmp = loadPicture(name);
        EXPECT_LE(bmp.width, 640) << name;
        EXPECT_LE(bmp.height, 480) << name;
        EXPECT_EQ(nearKeyPixels(bmp), 0) << name << " has opaque pixels that a 16-bit surface keys";
    }
    EXPECT_GT(count, 0) << "no pictures in " << uiDir();
}

// Any key pixel at all counts here, since these four pictures have no transparent areas.
TEST(UiPictures, FullScreenPicturesHaveNoTransparentPixel) {
    // The start-up pictures are blitted with the key over the previous frame, and the main menu
    // and the boss key cover the whole screen: a key pixel would show what lay behind.
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {{"studio.bmp", layout::kStudioW, layout::kStudioH},
                          {"title.bmp", layout::kTitleW, layout::kTitleH},
                          {"mainmenu.bmp", 640, 480},
                          {"bosskey.bmp", layout::kBossKeyW, layout::kBossKeyH}};
    for (const Case& c : cases) {
        const Bmp bmp = loadPicture(c.name);
        EXPECT_EQ(bmp.width, c.w) << c.name;
        EXPECT_EQ(bmp.height, c.h) << c.name;
        int keyed = 0;
        for (int y = 0; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x) keyed += bmp.isKey(x, y);
        EXPECT_EQ(keyed, 0) << c.name;
    }
}

TEST(UiPictures, ShapedButtonsAndPanelsAreKeyedAtTheirCorners) {
    // Installs the headless platform before CIni and the package reader run, as each test that
    // opens a package does.
    plat::headless::install();
    std::set<std::string> shaped;
    // Collects every picture that a text, text1 or bgpic key names in any of the descriptions. The
    // set removes repeats.
    for (const Needs& n : panelNeeds()) {
        PackagedIni ini(n.file);
        ASSERT_TRUE(ini.ok()) << n.file;
        for (const auto& [section, keys] : n.sections) {
            for (const char* key : {"text", "text1", "bgpic", "bgpic1", "bgpic2", "bgpic3"})
                if (std::find(keys.begin(), keys.end(), key) != keys.end())
                    shaped.insert(uiName(ini.str(section.c_str(), key)));
        }
    }
    // The main-menu backdrop covers the whole screen without keyed corners, as the full-screen
    // test requires, so it is left out here.
    shaped.erase("mainmenu.bmp");
    // At least 20 distinct pictures guards against the collection coming up nearly empty and the
    // loop below proving little.
    ASSERT_GE(shaped.size(), 20u);
    for (const std::string& name : shaped) {
        const Bmp bmp = loadPicture(name);
        const int w = bmp.width - 1, h = bmp.height - 1;
        // All four corner pixels must be the key, and the centre pixel must not be.
        EXPECT_TRUE(bmp.isKey(0, 0) && bmp.isKey(w, 0) && bmp.isKey(0, h) && bmp.isKey(w, h))
            << name << ": its rounded corners must be transparent";
        EXPECT_FALSE(bmp.isKey(w / 2, h / 2)) << name << ": its middle must be opaque";
    }
}

TEST(PanelIni, EverySectionHoldsEveryKeyItsLoaderReads) {
    for (const Needs& n : panelNeeds()) {
        // Reads the loose text from the source tree, byte for byte, so line endings and tabs can
        // be checked before any packing.
        const std::string text = testsupport::readFile(mainDir() + "/" + n.file);
        ASSERT_FALSE(text.empty()) << n.file;
        // CR LF throughout, and no tab (a tab ends a value).
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                // Every LF must follow a CR; a bare LF stops this file's checks at once.
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << n.file << ": bare LF at byte " << i;
            }
        }
        // The file must also end with a CR LF, so its last line is terminated.
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << n.file;
        EXPECT_EQ(text.find('\t'), std::string::npos) << n.file;
        // A key missing from its section would be found in a later one: each must be in its own.
        const Sections s = parseIni(text);
        for (const auto& [section, keys] : n.sections) {
            // Each key is looked for in its own section only. The game's reader could pick up a
            // same-named key from a later section and hide its absence.
            ASSERT_TRUE(s.count(section)) << n.file << " [" << section << "]";
            for (const std::string& key : keys) {
                const auto& kv = s.at(section);
                // A key present with an empty value fails as well.
                EXPECT_TRUE(kv.count(key) && !kv.at(key).empty()) << n.file << " [" << section << "] " << key;
            }
        }
    }
}

// Checks both ways: every reference resolves to an entry of ui.qpk, and the generated ui folder
// holds exactly the referenced pictures, no more and no fewer.
TEST(PanelIni, EveryPictureReferenceNamesAPictureOfTheUiPackage) {
    plat::headless::install();
    CQPK_File ui;
    ASSERT_TRUE(ui.Open(uiPackage().c_str()));
    // Seeded by hand because no description names this picture.
    std::set<std::string> referenced = {"bosskey.bmp"};  // the game names it itself
    for (const Needs& n : panelNeeds()) {
        PackagedIni ini(n.file);
        ASSERT_TRUE(ini.ok()) << n.file << " is missing from the main package";
        for (const auto& [section, keys] : n.sections)
            for (const std::string& key : keys) {
                // Picture keys are text, text1 and anything starting with bgpic, which covers
                // bgpic1 to bgpic3.
                const bool picture = key == "text" || key == "text1" || key.rfind("bgpic", 0) == 0;
                if (!picture) continue;
                const std::string name = uiName(ini.str(section.c_str(), key.c_str()));
                referenced.insert(name);
                EXPECT_TRUE(ui.FindEntry(name.c_str())) << n.file << " [" << section << "] " << key << " = " << name;
            }
    }
    PackagedIni game("game.ini");
    ASSERT_TRUE(game.ok());
    for (const char* s : {"FlashWindow1", "FlashWindow2", "FlashWindow3", "FlashWindow4", "FlashWindow5"}) {
        const std::string pic = game.str(s, "pic");
        // A flash window whose picture is "null" shows none, so there is nothing to find.
        if (pic == "null") continue;
        const std::string name = uiName(pic);
        referenced.insert(name);
        EXPECT_TRUE(ui.FindEntry(name.c_str())) << s << " = " << pic;
    }
    const std::string endPic = uiName(game.str("background", "endpic"));
    referenced.insert(endPic);
    EXPECT_TRUE(ui.FindEntry(endPic.c_str())) << "game.ini endpic";
    PackagedIni credits("credit.ini");
    ASSERT_TRUE(credits.ok());
    const std::string creditsPic = uiName(credits.str("credit", "pic"));
    referenced.insert(creditsPic);
    EXPECT_TRUE(ui.FindEntry(creditsPic.c_str())) << "credit.ini pic";
    // And nothing is drawn that no description uses.
    std::set<std::string> drawn;
    for (const auto& e : fs::directory_iterator(uiDir())) drawn.insert(e.path().filename().string());
    // Comparing whole sets reports an unused drawing and a missing one in a single message.
    EXPECT_EQ(drawn, referenced);
}

TEST(PanelIni, ButtonsAndLabelsLieWhereThePicturesWerePaintedForThem) {
    plat::headless::install();
    // The layout boxes are panel-relative, so the panel origin is added before comparing the
    // button's absolute rectangle and its size.
    auto expectBox = [](const Placed& p, const layout::Box& b, int panelX, int panelY) {
        EXPECT_EQ(p.rect.l, panelX + b.x) << p.section;
        EXPECT_EQ(p.rect.t, panelY + b.y) << p.section;
        EXPECT_EQ(p.rect.r - p.rect.l, b.w) << p.section;
        EXPECT_EQ(p.rect.b - p.rect.t, b.h) << p.section;
    };
    // A panel's rectangle is its background picture's size placed at the description's x and y.
    auto panelRect = [](const std::string& bg, int x, int y) {
        const Bmp b = loadPicture(bg);
        return Rect{x, y, x + b.width, y + b.height};
    };

    {  // Main menu: type-2 buttons, hover pictures of the same size, on the plaque.
        PackagedIni ini("mainmenu.ini");
        const char* sections[] = {"startButton", "loadButton", "aboutButton", "exitButton"};
        const layout::Box plaque = layout::kMainPlaque;
        for (int i = 0; i < 4; ++i) {
            // The main menu has no panel offset: its buttons are placed from the screen's corner.
            const Placed p = placeButton(ini, sections[i], 0, 0);
            EXPECT_EQ(p.type, 2) << p.section;
            expectBox(p, layout::kMainButtons[i], 0, 0);
            // The hover picture replaces the normal one in place, so it must have the same size.
            const Bmp hover = loadPicture(p.hover);
            EXPECT_EQ(hover.width, p.rect.r - p.rect.l) << p.hover;
            EXPECT_EQ(hover.height, p.rect.b - p.rect.t) << p.hover;
            EXPECT_TRUE(inside(p.rect, {plaque.x, plaque.y, plaque.x + plaque.w, plaque.y + plaque.h})) << p.section;
        }
        // The cursor starts at (320, 195), on the new-game button.
        const Placed first = placeButton(ini, "startButton", 0, 0);
        // The rectangle is half-open: x from l up to r - 1, and y likewise.
        EXPECT_TRUE(320 >= first.rect.l && 320 < first.rect.r && 195 >= first.rect.t && 195 < first.rect.b);
    }
    {  // In-game menu.
        PackagedIni ini("menu.ini");
        // The panel's position must match the one the background was painted for, as well as lying
        // on the screen.
        const int px = ini.num("panel", "x"), py = ini.num("panel", "y");
        EXPECT_EQ(px, layout::kMenuPanel.x);
        EXPECT_EQ(py, layout::kMenuPanel.y);
        const Rect panel = panelRect(uiName(ini.str("panel", "bgpic")), px, py);
        EXPECT_TRUE(inside(panel, kScreen));
        const char* sections[] = {"backButton", "saveButton", "loadButton", "helpButton", "exitButton"};
        for (int i = 0; i < 5; ++i) {
            const Placed p = placeButton(ini, sections[i], px, py);
            EXPECT_EQ(p.type, 1) << p.section;
            expectBox(p, layout::kMenuButtons[i], px, py);
            EXPECT_TRUE(inside(p.rect, panel)) << p.section;
        }
    }
    {  // Dialog: buttons, and the labels inside the title band and the text window.
        PackagedIni ini("dlg.ini");
        const int px = ini.num("panel", "x"), py = ini.num("panel", "y");
        EXPECT_EQ(px, layout::kDlgPanel.x);
        EXPECT_EQ(py, layout::kDlgPanel.y);
        const Rect panel = panelRect(uiName(ini.str("panel", "bgpic")), px, py);
        EXPECT_TRUE(inside(panel, kScreen));
        const std::pair<const char*, layout::Box> buttons[] = {
            {"exitButton", layout::kDlgClose}, {"upButton", layout::kDlgUp}, {"downButton", layout::kDlgDown}};
        for (const auto& [section, box] : buttons) {
            const Placed p = placeButton(ini, section, px, py);
            EXPECT_EQ(p.type, 1) << section;
            expectBox(p, box, px, py);
            EXPECT_TRUE(inside(p.rect, panel)) << section;
        }
        // Label values are compared with the layout constants directly. A label has no picture, so
        // it has no size to measure.
        EXPECT_EQ(ini.num("titleLabel", "x"), layout::kDlgTitleX);
        EXPECT_EQ(ini.num("titleLabel", "y"), layout::kDlgTitleY);
        EXPECT_EQ(ini.num("titleLabel", "lines"), 1);
        EXPECT_EQ(ini.num("titleLabel", "lineChars"), layout::kDlgTitleChars);
        EXPECT_EQ(ini.num("textLabel", "x"), layout::kDlgTextX);
        EXPECT_EQ(ini.num("textLabel", "y"), layout::kDlgTextY);
        EXPECT_EQ(ini.num("textLabel", "lines"), layout::kDlgTextLines);
        EXPECT_EQ(ini.num("textLabel", "lineChars"), layout::kDlgTextChars);
        const layout::Box band = layout::kDlgTitleBand, win = layout::kDlgTextWindow;
        EXPECT_TRUE(layout::kDlgTitleX > band.x && layout::kDlgTitleX < band.x + band.w);
        // The title line, counted as 20 pixels high, must end inside the painted title band.
        EXPECT_TRUE(layout::kDlgTitleY >= band.y && layout::kDlgTitleY + 20 <= band.y + band.h);
        EXPECT_TRUE(layout::kDlgTextX > win.x && layout::kDlgTextY > win.y);
        // Nine lines of the 20-pixel label font (with a little leading) fit the window.
        EXPECT_LE(layout::kDlgTextY + layout::kDlgTextLines * 23, win.y + win.h);
    }
    {  // Save panel: slot rows inside the panel, captions centred in its width.
        PackagedIni ini("savepanel.ini");
        const int px = ini.num("panel", "x"), py = ini.num("panel", "y");
        EXPECT_EQ(px, layout::kSavePanel.x);
        EXPECT_EQ(py, layout::kSavePanel.y);
        const Bmp bg = loadPicture(uiName(ini.str("panel", "bgpic")));
        EXPECT_EQ(ini.num("panel", "w"), bg.width);
        EXPECT_EQ(ini.num("panel", "h"), bg.height);
        const Rect panel = {px, py, px + bg.width, py + bg.height};
        EXPECT_TRUE(inside(panel, kScreen));
        const Placed back = placeButton(ini, "exitButton", px, py);
        EXPECT_EQ(back.type, 1);
        expectBox(back, layout::kSaveBack, px, py);
        EXPECT_TRUE(inside(back.rect, panel));
        // Starting at -1 requires the first caption to lie below y=19. Each later row must begin
        // more than 20 pixels below the one before it.
        int previous = -1;
        for (int i = 0; i < 6; ++i) {
            const std::string section = "Button" + std::to_string(i);
            const int y = ini.num(section.c_str(), "y");
            // Each caption sits a fixed distance below the top of its painted row.
            EXPECT_EQ(y, layout::kSaveRowTop[i] + layout::kSaveCaptionDy) << section;
            EXPECT_GT(y, previous + 20) << section << ": rows overlap";
            previous = y;
            // The caption line (18-pixel font) lies on its painted row.
            EXPECT_LE(y + 20, layout::kSaveRowTop[i] + layout::kSaveRowH) << section;
        }
        // The last caption line must end above the Back button.
        EXPECT_LT(previous + 20, layout::kSaveBack.y);
        // The title's x is half the background's width: the label is drawn centred on that point.
        EXPECT_EQ(ini.num("titleLabel", "x"), bg.width / 2);
        EXPECT_EQ(ini.num("titleLabel", "x"), layout::kSaveTitleX);
        EXPECT_EQ(ini.num("titleLabel", "y"), layout::kSaveTitleY);
        EXPECT_EQ(ini.num("titleLabel", "lines"), 1);
        EXPECT_EQ(ini.num("titleLabel", "lineChars"), layout::kSaveTitleChars);
    }
    {  // Tutorial: the panel rectangle is the page size; three pages of one size.
        PackagedIni ini("tutorialpanel.ini");
        const int px = ini.num("panel", "x"), py = ini.num("panel", "y");
        const int count = ini.num("panel", "count");
        EXPECT_EQ(count, 3);
        // This panel's rectangle comes from its width and height keys, not from a picture. Each
        // page picture must match it exactly.
        const Rect panel = {px, py, px + ini.num("panel", "width"), py + ini.num("panel", "height")};
        EXPECT_TRUE(inside(panel, kScreen));
        for (int i = 1; i <= count; ++i) {
            const std::string key = "bgpic" + std::to_string(i);
            const Bmp page = loadPicture(uiName(ini.str("panel", key.c_str())));
            EXPECT_EQ(page.width, panel.r - panel.l) << key;
            EXPECT_EQ(page.height, panel.b - panel.t) << key;
        }
        const std::pair<const char*, layout::Box> buttons[] = {{"PreButton", layout::kTutorialPrev},
                                                               {"NextButton", layout::kTutorialNext},
                                                               {"ExitButton", layout::kTutorialClose}};
        for (const auto& [section, box] : buttons) {
            const Placed p = placeButton(ini, section, px, py);
            EXPECT_EQ(p.type, 1) << section;
            expectBox(p, box, px, py);
            EXPECT_TRUE(inside(p.rect, panel)) << section;
        }
    }
}

TEST(PanelIni, PackGridsLieOnTheirSocketsClearOfEachOtherAndTheStrip) {
    plat::headless::install();
    PackagedIni ini("packpanel.ini");
    ASSERT_TRUE(ini.ok());
    // The two places a pack panel can open, compared with the positions the layout expects.
    const std::pair<int, int> positions[2] = {{ini.num("panel", "x1"), ini.num("panel", "y1")},
                                              {ini.num("panel", "x2"), ini.num("panel", "y2")}};
    EXPECT_EQ(positions[0], std::make_pair(layout::kPackPanel1X, layout::kPackPanel1Y));
    EXPECT_EQ(positions[1], std::make_pair(layout::kPackPanel2X, layout::kPackPanel2Y));
    const char* sections[3] = {"3x3itemButton", "4x4itemButton", "5x5itemButton"};
    // Each layout's rectangle is kept relative to its panel origin so that all pairings can be
    // tried at the end.
    Rect pictures[3];  // at the panel position 0,0
    for (int i = 0; i < 3; ++i) {
        const char* s = sections[i];
        const layout::PackGrid& g = layout::kPackGrids[i];
        const Bmp bg = loadPicture(uiName(ini.str(s, "bgpic")));
        // The area that takes clicks is the whole picture.
        EXPECT_EQ(ini.num(s, "picWidth"), bg.width) << s;
        EXPECT_EQ(ini.num(s, "picHeight"), bg.height) << s;
        EXPECT_EQ(bg.width, layout::kPackPanelW) << s;
        EXPECT_EQ(bg.height, g.h) << s;
        pictures[i] = {0, 0, bg.width, bg.height};
        EXPECT_EQ(ini.num(s, "firstBtnX"), g.firstX) << s;
        EXPECT_EQ(ini.num(s, "firstBtnY"), g.firstY) << s;
        EXPECT_EQ(ini.num(s, "xDis"), g.dis) << s;
        EXPECT_EQ(ini.num(s, "yDis"), g.dis) << s;
        // Every cell lies on an opaque socket inside the picture, below the title band and
        // clear of the close button.
        const int pitch = layout::kPackCell + g.dis;
        const Rect last = {g.firstX + (g.side - 1) * pitch, g.firstY + (g.side - 1) * pitch,
                           g.firstX + (g.side - 1) * pitch + layout::kPackCell,
                           g.firstY + (g.side - 1) * pitch + layout::kPackCell};
        // The whole grid must stay 8 pixels inside the picture's edges.
        EXPECT_TRUE(inside({g.firstX, g.firstY, last.r, last.b}, {8, 8, bg.width - 8, bg.height - 8})) << s;
        EXPECT_GE(g.firstY, layout::kPackTitleBand.y + layout::kPackTitleBand.h + 4) << s;
        EXPECT_GE(g.firstY, layout::kPackClose.y + layout::kPackClose.h) << s;
        for (int k = 0; k < g.side * g.side; ++k) {
            const int x = g.firstX + (k % g.side) * pitch, y = g.firstY + (k / g.side) * pitch;
            // Samples the top-left, bottom-right and centre pixels of each cell, taking a cell to
            // be 32 pixels square. None may be the key.
            EXPECT_FALSE(bg.isKey(x, y) || bg.isKey(x + 31, y + 31) || bg.isKey(x + 16, y + 16)) << s << " cell " << k;
        }
    }
    // The exit button and the title are shared by the three layouts: they fit the smallest.
    const Placed exit = placeButton(ini, "exitButton", 0, 0);
    EXPECT_EQ(exit.type, 1);
    const layout::Box close = layout::kPackClose;
    EXPECT_EQ(exit.rect.l, close.x);
    EXPECT_EQ(exit.rect.t, close.y);
    EXPECT_EQ(exit.rect.r - exit.rect.l, close.w);
    EXPECT_EQ(exit.rect.b - exit.rect.t, close.h);
    const layout::Box band = layout::kPackTitleBand;
    EXPECT_EQ(ini.num("titleLabel", "x"), layout::kPackTitleX);
    EXPECT_EQ(ini.num("titleLabel", "y"), layout::kPackTitleY);
    EXPECT_EQ(ini.num("titleLabel", "lines"), 1);
    EXPECT_EQ(ini.num("titleLabel", "lineChars"), layout::kPackTitleChars);
    // The title is centred both on its band and on the panel's width.
    EXPECT_EQ(layout::kPackTitleX, band.x + band.w / 2);
    EXPECT_EQ(layout::kPackTitleX, layout::kPackPanelW / 2);
    EXPECT_TRUE(layout::kPackTitleY >= band.y && layout::kPackTitleY + 24 <= band.y + band.h);
    // "Sell Items" in the 20-pixel label font (at most 10 pixels a letter) stays left of the
    // close button.
    EXPECT_LT(layout::kPackTitleX + 10 * 10 / 2, close.x);
    for (const Rect& picture : pictures) {
        EXPECT_TRUE(inside(exit.rect, picture));
        EXPECT_TRUE(inside({band.x, band.y, band.x + band.w, band.y + band.h}, picture));
    }
    // Any layout in the first panel beside any layout in the second: on the screen, apart, and
    // above the player panel's strip.
    for (const Rect& a : pictures)
        for (const Rect& b : pictures) {
            const Rect first = {a.l + positions[0].first, a.t + positions[0].second, a.r + positions[0].first,
                                a.b + positions[0].second};
            const Rect second = {b.l + positions[1].first, b.t + positions[1].second, b.r + positions[1].first,
                                 b.b + positions[1].second};
            for (const Rect& r : {first, second}) {
                EXPECT_TRUE(inside(r, kScreen));
                EXPECT_LE(r.b, layout::kStripTop);
            }
            // Two half-open rectangles are apart when one lies wholly left of, right of, above or
            // below the other.
            EXPECT_TRUE(first.l >= second.r || second.l >= first.r || first.t >= second.b || second.t >= first.b);
        }
}

TEST(PanelIni, ThePlayerStripsPartsLieOnItsSocketsAndItsGapsLetTheMapThrough) {
    plat::headless::install();
    PackagedIni ini("playerpanel.ini");
    ASSERT_TRUE(ini.ok());
    const layout::Box strip = layout::kStrip;
    const int px = ini.num("panel", "x"), py = ini.num("panel", "y");
    EXPECT_EQ(px, strip.x);
    EXPECT_EQ(py, strip.y);
    EXPECT_EQ(py, layout::kStripTop);
    // The player strip's picture must be exactly the strip the layout describes, standing at the
    // screen's foot.
    const Bmp bg = loadPicture(uiName(ini.str("panel", "bgpic")));
    // The panel rectangle of the on-panel test is the picture, at the foot of the screen.
    EXPECT_EQ(ini.num("panel", "w"), bg.width);
    EXPECT_EQ(ini.num("panel", "h"), bg.height);
    ASSERT_EQ(bg.width, strip.w);
    ASSERT_EQ(bg.height, strip.h);
    EXPECT_EQ(py + bg.height, 480);
    const Rect panel = {px, py, px + bg.width, py + bg.height};
    auto opaque = [&](int x, int y) { return !bg.isKey(x, y); };
    // Coordinates here are relative to the strip picture, not the screen.
    auto solid = [&](const Rect& r) {  // every pixel of a panel-relative rectangle opaque
        for (int y = r.t; y < r.b; ++y)
            for (int x = r.l; x < r.r; ++x)
                if (!opaque(x, y)) return false;
        return true;
    };

    // Buttons 0 to 5: the skill slot frame and the page buttons, where they were painted.
    const std::pair<const char*, layout::Box> buttons[] = {
        {"skillButton", layout::kStripSkill},      {"propertyButton", layout::kStripPages[0]},
        {"noteButton", layout::kStripPages[1]},    {"rrButton", layout::kStripPages[2]},
        {"missionButton", layout::kStripPages[3]}, {"menuButton", layout::kStripPages[4]}};
    // Gathers, in screen coordinates, every rectangle that takes clicks or shows a value, for the
    // overlap check below.
    std::vector<Rect> placed;
    for (const auto& [section, box] : buttons) {
        const Placed p = placeButton(ini, section, px, py);
        EXPECT_EQ(p.type, 1) << section;
        EXPECT_EQ(p.rect.l, px + box.x) << section;
        EXPECT_EQ(p.rect.t, py + box.y) << section;
        EXPECT_EQ(p.rect.r - p.rect.l, box.w) << section;
        EXPECT_EQ(p.rect.b - p.rect.t, box.h) << section;
        EXPECT_TRUE(inside(p.rect, panel)) << section;
        // Drawn over the wood: no transparent pixel of the strip under it.
        EXPECT_TRUE(solid({box.x, box.y, box.x + box.w, box.y + box.h})) << section;
        placed.push_back(p.rect);
    }
    // The skill slot is a skill icon's size: the icon the game puts on it covers it.
    EXPECT_EQ(layout::kStripSkill.w, layout::kStripSkillIcon);
    EXPECT_EQ(layout::kStripSkill.h, layout::kStripSkillIcon);

    // The bars on their troughs.
    const char* bars[3] = {"HPrect", "MPrect", "EXrect"};
    for (int i = 0; i < 3; ++i) {
        const layout::Box& b = layout::kStripBars[i];
        EXPECT_EQ(ini.num(bars[i], "x"), b.x) << bars[i];
        EXPECT_EQ(ini.num(bars[i], "y"), b.y) << bars[i];
        EXPECT_EQ(ini.num(bars[i], "w"), b.w) << bars[i];
        EXPECT_EQ(ini.num(bars[i], "h"), b.h) << bars[i];
        // The trough around each bar is checked solid with a 2-pixel margin on every side.
        EXPECT_TRUE(solid({b.x - 2, b.y - 2, b.x + b.w + 2, b.y + b.h + 2})) << bars[i];
        // Bars are stored panel-relative in the description, so the panel origin is added for the
        // overlap list.
        placed.push_back({px + b.x, py + b.y, px + b.x + b.w, py + b.y + b.h});
    }

    // The labels, centred on their plates; a 20-pixel line fits inside.
    struct Label {
        const char* section;
        int x, y, chars;
        layout::Box plate;
    } labels[] = {{"moneyLbl", layout::kStripMoneyX, layout::kStripMoneyY, layout::kStripMoneyChars, layout::kStripMoneyPlate},
                  {"levelLbl", layout::kStripLevelX, layout::kStripLevelY, layout::kStripLevelChars, layout::kStripLevelPlate}};
    for (const Label& l : labels) {
        EXPECT_EQ(ini.num(l.section, "x"), l.x) << l.section;
        EXPECT_EQ(ini.num(l.section, "y"), l.y) << l.section;
        EXPECT_EQ(ini.num(l.section, "lines"), 1) << l.section;
        EXPECT_EQ(ini.num(l.section, "lineChars"), l.chars) << l.section;
        EXPECT_TRUE(l.x > l.plate.x && l.x < l.plate.x + l.plate.w) << l.section;
        // The +1 lets a 20-pixel line reach one pixel past the plate's bottom edge.
        EXPECT_TRUE(l.y >= l.plate.y && l.y + 20 <= l.plate.y + l.plate.h + 1) << l.section;
        EXPECT_TRUE(solid({l.plate.x, l.plate.y, l.plate.x + l.plate.w, l.plate.y + l.plate.h})) << l.section;
    }

    // The four equipment cells and the nine quick slots on opaque sockets.
    const char* keys[4][2] = {{"WuX", "WuY"}, {"JiaX", "JiaY"}, {"Shi1X", "Shi1Y"}, {"Shi2X", "Shi2Y"}};
    std::vector<Rect> cells;
    for (int e = 0; e < 4; ++e) {
        const layout::Box& box = layout::kStripEquipment[e];
        EXPECT_EQ(ini.num("weaponButtons", keys[e][0]), box.x) << keys[e][0];
        EXPECT_EQ(ini.num("weaponButtons", keys[e][1]), box.y) << keys[e][1];
        // Equipment cells are 32 x 32, measured from their description x and y.
        cells.push_back({box.x, box.y, box.x + 32, box.y + 32});
    }
    EXPECT_EQ(ini.num("itemButtons", "lines"), 1);
    EXPECT_EQ(ini.num("itemButtons", "firstBtnX"), layout::kStripQuickX);
    EXPECT_EQ(ini.num("itemButtons", "firstBtnY"), layout::kStripQuickY);
    EXPECT_EQ(ini.num("itemButtons", "xDis"), layout::kStripQuickDis);
    for (int k = 0; k < 9; ++k) {
        // Quick slot k starts at the first slot's x plus k steps of 32 plus the gap.
        const int x = layout::kStripQuickX + k * (32 + layout::kStripQuickDis);
        cells.push_back({x, layout::kStripQuickY, x + 32, layout::kStripQuickY + 32});
    }
    for (const Rect& c : cells) {
        // A one-pixel ring around each cell must be opaque as well, so the socket fully frames the
        // cell.
        EXPECT_TRUE(solid({c.l - 1, c.t - 1, c.r + 1, c.b + 1})) << c.l << "," << c.t;
        placed.push_back({px + c.l, py + c.t, px + c.r, py + c.b});
    }
    // Nothing that takes clicks or shows a value overlaps another.
    for (std::size_t a = 0; a < placed.size(); ++a)
        for (std::size_t b = a + 1; b < placed.size(); ++b) {
            const Rect &p = placed[a], &q = placed[b];
            EXPECT_TRUE(p.l >= q.r || q.l >= p.r || p.t >= q.b || q.t >= p.b) << a << " and " << b;
        }

    // The gaps beside the tab are transparent above the body, the body is whole below it, and
    // the shoulders and the tab stand up to the picture's top.
    const layout::Box left = layout::kStripLeftShoulder, tab = layout::kStripTab, right = layout::kStripRightShoulder;
    // Six columns: 12 pixels inside each edge of the two gaps beside the tab, and the middle of
    // each gap. Every row above 8 pixels short of the body's top must be the key, so the map shows
    // there.
    for (const int x : {left.x + left.w + 12, (left.x + left.w + tab.x) / 2, tab.x - 12, tab.x + tab.w + 12,
                        (tab.x + tab.w + right.x) / 2, right.x - 12})
        for (int y = 0; y < layout::kStripBodyTop - 8; ++y) EXPECT_TRUE(bg.isKey(x, y)) << x << "," << y;
    // The body is solid from just below its top to 6 pixels short of the other edges.
    EXPECT_TRUE(solid({6, layout::kStripBodyTop + 1, bg.width - 6, bg.height - 6}));
    // Row 3 is near the picture's top: the shoulders and the tab must already be drawn there.
    for (const int x : {left.x + 20, tab.x + tab.w / 2, right.x + right.w / 2}) EXPECT_TRUE(opaque(x, 3)) << x;

    // The skill page's icons stand in a row above the strip, on the screen, where the map
    // shows: the first at the skill slot's x.
    EXPECT_EQ(ini.num("skillImages", "x"), layout::kStripSkillPageX);
    EXPECT_EQ(ini.num("skillImages", "y"), layout::kStripSkillPageY);
    EXPECT_EQ(ini.num("skillImages", "width"), layout::kStripSkillIcon);
    EXPECT_EQ(ini.num("skillImages", "height"), layout::kStripSkillIcon);
    EXPECT_EQ(layout::kStripSkillPageX, layout::kStripSkill.x);
    // The row of skill icons must start on the screen and end no lower than the strip's top, so it
    // sits over the map.
    EXPECT_GE(py + layout::kStripSkillPageY, 0);
    EXPECT_LE(py + layout::kStripSkillPageY + layout::kStripSkillIcon, py);

    // The pages and the packs lie above the strip: the dialog, the in-game menu and the save
    // panel end above it.
    EXPECT_LE(layout::kDlgPanel.y + layout::kDlgPanel.h, layout::kStripTop);
    EXPECT_LE(layout::kMenuPanel.y + layout::kMenuPanel.h, layout::kStripTop);
}

TEST(FacePictures, PortraitsAreFramedPicturesOfTheTalkBoxSize) {
    plat::headless::install();
    CQPK_File face;
    ASSERT_TRUE(face.Open(facePackage().c_str()));
    const std::set<std::string> expected = {"hero.bmp",       "villager.bmp", "elder.bmp",
                                            "shopkeeper.bmp", "guard.bmp",    "sage.bmp"};
    std::set<std::string> drawn;
    for (const auto& e : fs::directory_iterator(faceDir())) drawn.insert(e.path().filename().string());
    // Exactly these six portraits, no extra and none missing.
    EXPECT_EQ(drawn, expected);
    for (const std::string& name : drawn) {
        // The portrait is a picture name of the NPC file's 15-byte field.
        EXPECT_LE(name.size(), 14u) << name;
        EXPECT_TRUE(face.FindEntry(name.c_str())) << name << " is missing from face.qpk";
        const Bmp bmp = loadPicture(name, faceDir());
        ASSERT_EQ(bmp.width, layout::kPortraitW) << name;
        ASSERT_EQ(bmp.height, layout::kPortraitH) << name;
        EXPECT_EQ(nearKeyPixels(bmp), 0) << name << " has opaque pixels that a 16-bit surface keys";
        // Transparent only at the frame's rounded corners: neither the frame nor the painting
        // inside has a hole.
        const int w = bmp.width - 1, h = bmp.height - 1;
        EXPECT_TRUE(bmp.isKey(0, 0) && bmp.isKey(w, 0) && bmp.isKey(0, h) && bmp.isKey(w, h)) << name;
        int holes = 0;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x) {
                // Allows the key only inside a 6 x 6 square at each corner. A key pixel anywhere
                // else counts as a hole.
                const bool corner = (x < 6 || x > w - 6) && (y < 6 || y > h - 6);
                holes += !corner && bmp.isKey(x, y);
            }
        EXPECT_EQ(holes, 0) << name;
    }
}

TEST(FacePictures, EachPortraitIsItsOwnPainting) {
    // Different sitters, not one picture under three names: their middles differ.
    const char* names[] = {"hero.bmp", "villager.bmp", "elder.bmp", "shopkeeper.bmp", "guard.bmp", "sage.bmp"};
    std::vector<Bmp> pictures;
    for (const char* name : names) pictures.push_back(loadPicture(name, faceDir()));
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            ASSERT_EQ(pictures[a].rgb.size(), pictures[b].rgb.size());
            // Counts whole pixels that differ, not single bytes.
            std::size_t differing = 0;
            for (std::size_t i = 0; i < pictures[a].rgb.size(); i += 3)
                differing += pictures[a].rgb[i] != pictures[b].rgb[i] || pictures[a].rgb[i + 1] != pictures[b].rgb[i + 1] ||
                             pictures[a].rgb[i + 2] != pictures[b].rgb[i + 2];
            // More than half of all pixels must differ between every pair of portraits.
            EXPECT_GT(differing, pictures[a].rgb.size() / 3 / 2) << names[a] << " and " << names[b];
        }
}

TEST(GameIni, NamesThePackagesStartUpPicturesMusicAndHelp) {
    plat::headless::install();
    const std::string text = testsupport::readFile(mainDir() + "/game.ini");
    // game.ini is checked for CR LF the same way the panel descriptions are, but from the source
    // tree's main folder.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
    const Sections s = parseIni(text);
    // Each graphics package under its word, "<word>.qpk", and the script package.
    std::vector<std::pair<std::string, std::string>> packages;
    // Each graphics package's word must map to "<word>.qpk". The script package is listed
    // separately, and every named package must exist in the built demo.
    for (const char* word : kPackageWords) packages.emplace_back(word, std::string(word) + ".qpk");
    packages.emplace_back("script", "script.qpk");
    for (const auto& [key, value] : packages) {
        ASSERT_TRUE(s.at("MDfile").count(key)) << key;
        EXPECT_EQ(s.at("MDfile").at(key), value);
        EXPECT_TRUE(testsupport::fileExists(testsupport::buildDir() + "/demo/" + value)) << value;
    }
    const char* flash[] = {"FlashWindow1", "FlashWindow2", "FlashWindow3", "FlashWindow4", "FlashWindow5"};
    // Only the first two start-up windows show a picture; the other three are "null".
    const char* pics[] = {"ui/studio.bmp", "ui/title.bmp", "null", "null", "null"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(s.count(flash[i]) && s.at(flash[i]).count("pic")) << flash[i];
        EXPECT_EQ(s.at(flash[i]).at("pic"), pics[i]);
    }
    EXPECT_EQ(s.at("music").at("start"), "music\\menu.wav");
    EXPECT_EQ(s.at("music").at("end"), "music\\ending.wav");
    for (const char* key : {"start", "end"})
        EXPECT_TRUE(testsupport::fileExists(testsupport::buildDir() + "/demo/" + plat::hostPath(s.at("music").at(key)))) << key;

    // The game copies these values into 30-byte fields.
    PackagedIni game("game.ini");
    ASSERT_TRUE(game.ok());
    // The length must be strictly under 30 so the value fits the 30-byte field.
    for (const char* f : flash) EXPECT_LT(game.str(f, "pic").size(), 30u) << f;
    EXPECT_EQ(game.str("music", "start"), "music\\menu.wav");
    // Read again through CIni from the package, to show that the packed copy says the same as the
    // loose text.
    EXPECT_EQ(game.str("MDfile", "script"), "script.qpk");

    // The help page shows [help] content in the dialog's text label, one line per backslash:
    // each line must fit the label's columns (it would wrap mid-word), and a comma would hide
    // the byte after it.
    const std::string help = game.str("help", "content");
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.find(','), std::string::npos);
    // Splits at each backslash. For "ab\\cd", the first piece runs 0..2 and the next starts at 3;
    // "cd" ends at 5, and start becomes 6 and ends the loop. A trailing backslash adds an empty
    // last piece, which fits.
    std::size_t start = 0;
    while (start <= help.size()) {
        std::size_t end = help.find('\\', start);
        if (end == std::string::npos) end = help.size();
        EXPECT_LE(static_cast<int>(end - start), layout::kDlgTextChars) << help.substr(start, end - start);
        start = end + 1;
    }

    // The disk game.ini names the main package.
    const Sections disk = parseIni(testsupport::readFile(testsupport::sourceDir() + "/content/game.ini"));
    EXPECT_EQ(disk.at("MDfile").at("ini"), "main.qpk");
}

TEST(Artgen, ItsSetIsTheWordOfAGraphicsPackage) {
    // The set is checked before anything is drawn: the word of a package gets past it, to the
    // font folders that are missing here (status 1); anything else is a usage error (status 2).
    testsupport::TempDir dir;
    struct Case {
        std::string set;
        int status;
    };
    std::vector<Case> cases;
    // Font folders of /nonexistent let a valid set pass the set check and then fail with status 1
    // before anything is drawn. Any other set must fail at the check with status 2.
    for (const char* word : kPackageWords) cases.push_back({word, 1});
    for (const char* other : {"script", "UI", "tile", "ui/", ""}) cases.push_back({other, 2});
    for (const Case& c : cases) {
        // Paths and the set are wrapped in single quotes so the empty set reaches the tool as an
        // empty argument.
        const std::string command = std::string("'") + ARTGEN_PATH + "' '" + dir.file("out") +
                                    "' /nonexistent /nonexistent --set '" + c.set + "' --roles /nonexistent 2>/dev/null";
        // std::system returns a wait status, so it is decoded with WIFEXITED and WEXITSTATUS.
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << "--set '" << c.set << "'";
    }
}

TEST(Artgen, DrawsTheSameBytesOnEveryRun) {
    // Every set drawn again into a fresh folder gives the build's files byte for byte (the role
    // set on several threads, its pictures in subfolders).
    testsupport::TempDir dir;
    const std::string builtRoot = testsupport::buildDir() + "/pkgsrc/";
    // The five sets drawn by the build, each redrawn into its own fresh folder with the same
    // fonts.
    for (const std::string set : {"ui", "face", "role", "skill", "items"}) {
        const std::string out = dir.file(set), built = builtRoot + set;
        std::string command = std::string("'") + ARTGEN_PATH + "' '" + out + "' '" + ARTGEN_LIBERTINE_DIR + "' '" +
                              ARTGEN_DEJAVU_DIR + "' --set " + set;
        // Only the role set needs the folder of role descriptions.
        if (set == "role") command += " --roles '" + testsupport::sourceDir() + "/content/roles'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int compared = 0;
        // Walks the build's files, subfolders included, and compares each one byte for byte with
        // the same relative path in the fresh folder.
        for (const auto& e : fs::recursive_directory_iterator(built)) {
            if (!e.is_regular_file()) continue;
            const std::string name = e.path().lexically_relative(built).string();
            EXPECT_TRUE(testsupport::readFile(out + "/" + name) == testsupport::readFile(e.path().string())) << set << " " << name;
            ++compared;
        }
        int drawn = 0;
        for (const auto& e : fs::recursive_directory_iterator(out)) drawn += e.is_regular_file();
        // Equal counts mean the new run drew no file that the build lacks. A count above zero
        // means the build's folder was not empty.
        EXPECT_EQ(compared, drawn) << set;
        EXPECT_GT(compared, 0) << set;
    }
}

}  // namespace
