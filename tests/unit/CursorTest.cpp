// The animated cursor: the reader against the writer, hand-made files for each fault, the
// image kinds a frame may hold, the demo cursor, and the game's window class using it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CursorWriter.h"
#include "Game.h"
#include "Png.h"
#include "TestSupport.h"
#include "plat/AniFormat.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/cursor.h"
#include "plat/headless.h"

namespace {

namespace ani = plat::ani;
namespace le = plat::le;

// Frees a cursor through plat::destroyCursor instead of delete, so each test's CursorPtr releases
// what readCursor or loadCursorFile returned, even when an ASSERT leaves the test early.
struct CursorDeleter {
    void operator()(plat::Cursor* c) const { plat::destroyCursor(c); }
};
using CursorPtr = std::unique_ptr<plat::Cursor, CursorDeleter>;

// Passes the string's bytes and its exact size to the reader, so zero bytes inside the data count.
// A refused file comes back as a null CursorPtr, which is what the tests compare with nullptr.
CursorPtr read(const std::string& bytes) {
    return CursorPtr(plat::readCursor(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// --- Building blocks for hand-made files ---

std::string u32s(std::initializer_list<std::uint32_t> values) {
    std::string out;
    // Each value becomes four bytes through le::append32, so {36, 1} gives eight bytes.
    for (auto v : values) le::append32(out, v);
    return out;
}

// Builds a chunk from the first four characters of the literal (without its terminator), a 32-bit
// size of the data without padding, the data, and one zero byte when the size is odd. For example,
// chunk("odd!", "abc") is 4 + 4 + 3 + 1 = 12 bytes with 3 in its size field, so the next chunk
// starts on an even offset.
std::string chunk(const char (&id)[5], const std::string& data) {
    std::string out = std::string(id, 4);
    le::append32(out, static_cast<std::uint32_t>(data.size()));
    out += data;
    if (data.size() & 1) out += '\0';
    return out;
}

// Nine 32-bit fields: cbSize, frames, steps, four zeros, the rate and the flags. The default
// cbSize of 36 is 9 x 4, the data's real length, so passing 32 makes the header disagree with
// itself.
std::string anih(std::uint32_t frames, std::uint32_t steps, std::uint32_t jifRate = 10,
                 std::uint32_t flags = ani::kFlagIcon, std::uint32_t cbSize = 36) {
    return chunk("anih", u32s({cbSize, frames, steps, 0, 0, 0, 0, jifRate, flags}));
}

// A LIST chunk whose data is the tag "fram" followed by one icon chunk per file, in the given
// order.
std::string fram(const std::vector<std::string>& icons) {
    std::string list = "fram";
    for (const auto& icon : icons) list += chunk("icon", icon);
    return chunk("LIST", list);
}

// The outer chunk's size covers the "ACON" form type as well as the body.
std::string riff(const std::string& body) { return chunk("RIFF", "ACON" + body); }

tools::CursorImage solid(int w, int h, std::uint32_t argb, int hotX = 0, int hotY = 0) {
    tools::CursorImage image;
    image.width = w;
    image.height = h;
    image.hotX = hotX;
    image.hotY = hotY;
    // The pixel count is multiplied in size_t, and every pixel gets the same ARGB value.
    image.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), argb);
    return image;
}

// An ICO file (hotspot: the centre) with one palette image; indices and the mask top row first.
std::string paletteIcon(int bpp, int w, int h, const std::vector<std::uint32_t>& table,
                        const std::vector<int>& indices, const std::vector<bool>& masked) {
    // Stride of one colour row at bpp bits per pixel, and of one mask row at one bit per pixel,
    // both from plat::bmp::rowStride.
    const std::uint32_t xorStride = plat::bmp::rowStride(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(bpp));
    const std::uint32_t andStride = plat::bmp::rowStride(static_cast<std::uint32_t>(w), 1);
    std::string info(40, '\0');
    auto* p = reinterpret_cast<unsigned char*>(info.data());
    le::put32(p + plat::bmp::kInfoSize, 40);
    le::put32(p + plat::bmp::kWidth, static_cast<std::uint32_t>(w));
    // The height is written as 2 * h because the image holds the colour rows and then the mask
    // rows.
    le::put32(p + plat::bmp::kHeight, static_cast<std::uint32_t>(2 * h));
    le::put16(p + plat::bmp::kPlanes, 1);
    le::put16(p + plat::bmp::kBitCount, static_cast<std::uint16_t>(bpp));
    // The colour count is the table's length, so the reader knows how many entries follow; the
    // "table larger than the depth allows" fault relies on this field.
    le::put32(p + plat::bmp::kClrUsed, static_cast<std::uint32_t>(table.size()));
    std::string image = info;
    // Only the low 24 bits of each colour are kept. Written in the order le::append32 uses,
    // 0x00RRGGBB gives the bytes noted beside it.
    for (auto c : table) le::append32(image, c & 0xFFFFFF);  // B, G, R, 0
    std::string xorRows, andRows;
    // Rows are emitted from the last one (h - 1) up to 0, while indices and masked are given top
    // row first.
    for (int row = h - 1; row >= 0; --row) {
        std::string xr(xorStride, '\0'), ar(andStride, '\0');
        for (int x = 0; x < w; ++x) {
            auto i = static_cast<unsigned>(indices[static_cast<std::size_t>(row * w + x)]);
            auto& byte = xr[static_cast<std::size_t>(x * bpp / 8)];
            // The first pixel of a byte takes its high bits. At 4 bpp, pixel 0 shifts by 4 and
            // pixel 1 by 0, both in byte 0. At 1 bpp, pixel 9 goes into byte 1 with shift 8 - 1 -
            // 1 = 6.
            int shift = 8 - bpp - (x * bpp) % 8;
            byte = static_cast<char>(static_cast<unsigned char>(byte) | (i << shift));
            // A set mask bit marks the pixel transparent, high bit first. For example, x = 9 sets
            // 0x80 >> 1 = 0x40 in byte 1.
            if (masked[static_cast<std::size_t>(row * w + x)])
                ar[static_cast<std::size_t>(x / 8)] = static_cast<char>(ar[static_cast<std::size_t>(x / 8)] | (0x80 >> (x % 8)));
        }
        xorRows += xr;
        andRows += ar;
    }
    // All colour rows come first, then all mask rows, matching the doubled height above.
    image += xorRows + andRows;
    std::string file;
    // The directory is reserved 0, icon type, one image, then a 16-byte entry. Width, height and
    // colour count are cut to their low byte, so 256 is written as 0. The entry ends with planes,
    // bit count, image size and offset 22, which is the 6-byte header plus the 16-byte entry.
    le::append16(file, 0);
    le::append16(file, ani::kTypeIcon);
    le::append16(file, 1);
    file += static_cast<char>(w & 0xFF);
    file += static_cast<char>(h & 0xFF);
    file += static_cast<char>(table.size() & 0xFF);
    file += '\0';
    le::append16(file, 1);
    le::append16(file, static_cast<std::uint16_t>(bpp));
    le::append32(file, static_cast<std::uint32_t>(image.size()));
    le::append32(file, 22);
    return file + image;
}

// A one-bit icon of w x h, every pixel colour 1 and shown.
std::string monoIcon(int w, int h) {
    std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Two colours with every index 1 and no mask bit set, so every pixel shows colour 1.
    return paletteIcon(1, w, h, {0x000000, 0xFFFFFF}, std::vector<int>(n, 1), std::vector<bool>(n, false));
}

// A cursor of the given frames, one step each, no sequence.
std::string simpleAni(const std::vector<std::string>& icons) {
    // Frame and step counts are both the number of icons. With no seq or rate chunk, steps play
    // the frames in order at anih's default rate of 10.
    auto n = static_cast<std::uint32_t>(icons.size());
    return riff(anih(n, n) + fram(icons));
}

// --- Round trip ---

TEST(CursorReader, ReadsBackWhatTheWriterWrote) {
    // Sizes at both ends of the range, hotspots in corners, transparent and partly transparent
    // pixels with colour in them.
    std::vector<tools::CursorImage> frames = {solid(32, 32, 0xFFC08040, 1, 1), solid(1, 1, 0x80FF0000),
                                              solid(256, 256, 0x7F123456, 255, 255), solid(7, 3, 0xFF000000, 6, 0)};
    // Scrambles frame 0's colours. Alpha is 0xFF on two pixels of every three and 0 where i % 3 ==
    // 0, so transparent pixels still carry colour bits. For example, pixel 0 is all zero and pixel
    // 1 is 2654435761 | 0xFF000000.
    for (std::size_t i = 0; i < frames[0].argb.size(); ++i)
        frames[0].argb[i] = static_cast<std::uint32_t>(i * 2654435761u) | (i % 3 ? 0xFF000000u : 0u);
    // One rate per step; the 0 checks that a zero rate is read back as 1.
    std::vector<std::uint32_t> rates = {5, 0, 90, 1};

    // The second argument is the header rate, as the rates-free cases below show.
    auto cursor = read(tools::aniFile(frames, 6, rates));
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& got = cursor->frames[i];
        EXPECT_EQ(got.width, frames[i].width) << i;
        EXPECT_EQ(got.height, frames[i].height) << i;
        EXPECT_EQ(got.hotspot, (plat::Point{frames[i].hotX, frames[i].hotY})) << i;
        EXPECT_EQ(got.argb, frames[i].argb) << i;
    }
    // Steps follow the frames in order, one each.
    EXPECT_EQ(cursor->steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(cursor->rates, (std::vector<std::uint32_t>{5, 1, 90, 1}));  // a zero rate lasts one jiffy

    // Without rates every step takes the header's rate, and a zero one is a jiffy too.
    auto even = read(tools::aniFile({frames[1], frames[3]}, 7));
    ASSERT_NE(even, nullptr);
    EXPECT_EQ(even->rates, (std::vector<std::uint32_t>{7, 7}));
    auto zero = read(tools::aniFile({frames[1]}, 0));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->rates, (std::vector<std::uint32_t>{1}));
}

TEST(CursorReader, LoadsAGamePathAndGivesNullForAMissingOrRefusedFile) {
    testsupport::TempDir dir;
    auto& host = plat::headless::install();
    std::filesystem::create_directory("data");
    // Written under data/ with a slash, then loaded by the game's backslash path, so the loader
    // must map one to the other.
    ASSERT_TRUE(tools::writeAniFile("data/cursor.ani", {solid(32, 32, 0xFFFFFFFF, 3, 4)}, 6));

    CursorPtr loaded(plat::loadCursorFile("data\\cursor.ani"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->frames[0].hotspot, (plat::Point{3, 4}));

    EXPECT_EQ(plat::loadCursorFile("data\\missing.ani"), nullptr);
    // A directory of that name also gives null, not a cursor.
    EXPECT_EQ(plat::loadCursorFile("data"), nullptr);  // a folder
    // With "cursor" in the headless host's failures, the same path that loaded above now gives
    // null.
    host.failures.insert("cursor");
    EXPECT_EQ(plat::loadCursorFile("data\\cursor.ani"), nullptr);
}

// --- Chunk structure ---

TEST(CursorReader, TakesChunksInAnyOrderAndSkipsWhatItDoesNotKnow) {
    // Two 2x2 cursors that differ in their first pixel, so the test can tell which icon became
    // which frame.
    std::string red = tools::curFile(solid(2, 2, 0xFFFF0000));
    std::string blue = tools::curFile(solid(2, 2, 0xFF0000FF));
    // "Pointer" is seven bytes, so this chunk carries a pad byte the reader must skip.
    std::string info = chunk("LIST", "INFO" + chunk("INAM", "Pointer"));  // odd size: padded
    // fram first, then unknown and odd-sized chunks, a second anih that is ignored, an unknown
    // chunk inside fram and a third icon beyond nFrames.
    std::string body = info + chunk("LIST", "fram" + chunk("icon", red) + chunk("junk", "x") +
                                                chunk("icon", blue) + chunk("icon", "not an icon")) +
                       chunk("odd!", "abc") + chunk("seq ", u32s({1, 0, 1})) + chunk("rate", u32s({2, 3, 4})) +
                       anih(2, 3, 10, ani::kFlagIcon | ani::kFlagSequence) + anih(9, 9);
    // Bytes after the RIFF chunk must not cause a refusal.
    auto cursor = read(riff(body) + "trailing bytes after the RIFF chunk");
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->frames.size(), 2u);
    EXPECT_EQ(cursor->frames[0].argb[0], 0xFFFF0000u);
    EXPECT_EQ(cursor->frames[1].argb[0], 0xFF0000FFu);
    // The sequence is used because the first anih sets kFlagSequence.
    EXPECT_EQ(cursor->steps, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(cursor->rates, (std::vector<std::uint32_t>{2, 3, 4}));
}

TEST(CursorReader, UsesTheFirstImageOfAFrame) {
    // An ICO directory of two entries: the first image is used, the second never looked at.
    std::string one = tools::curFile(solid(3, 3, 0xFF00FF00, 2, 1));
    // Keeps the 6-byte header and the first 16-byte entry, then raises the count to 2.
    std::string file = one.substr(0, 6 + 16);
    le::put16(reinterpret_cast<unsigned char*>(file.data()) + ani::kDirCount, 2);
    std::string second(16, '\xFF');  // an entry pointing nowhere
    file += second;
    // With two entries the image now starts at 6 + 32, so the first entry's offset is moved there
    // before the image bytes are appended.
    le::put32(reinterpret_cast<unsigned char*>(file.data()) + ani::kDirHeaderSize + ani::kEntryOffset, 6 + 32);
    file += one.substr(6 + 16);
    auto cursor = read(simpleAni({file}));
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->frames[0].argb, std::vector<std::uint32_t>(9, 0xFF00FF00));
    EXPECT_EQ(cursor->frames[0].hotspot, (plat::Point{2, 1}));
}

// Each fixture shows one fault (or, marked ok, the largest file that is still right).
struct FaultCase {
    // Label printed when the expectation fails.
    const char* what;
    std::string bytes;
    // True only when the reader must accept the bytes.
    bool ok;
};

std::vector<FaultCase> faultCases() {
    // A 4x4 white cursor and a two-frame file built from it; most cases alter one part of these.
    const std::string icon = tools::curFile(solid(4, 4, 0xFFFFFFFF));
    const std::string good = simpleAni({icon, icon});
    std::vector<FaultCase> cases;
    cases.push_back({"a good file", good, true});
    cases.push_back({"empty", "", false});
    // Replaces the first four bytes, the RIFF id.
    cases.push_back({"not RIFF", "RIFX" + good.substr(4), false});
    // Replaces bytes 8 to 11, the form type after the RIFF size field.
    cases.push_back({"not ACON", good.substr(0, 8) + "WAVE" + good.substr(12), false});
    {
        std::string b = good;  // the RIFF chunk claims more than the file holds
        // The size field at offset 4 gets the whole file's length, eight bytes more than follow
        // the chunk header.
        le::put32(reinterpret_cast<unsigned char*>(b.data()) + 4, static_cast<std::uint32_t>(b.size()));
        cases.push_back({"RIFF past the file end", b, false});
    }
    {
        // An icon chunk whose size runs past the end of its LIST, though not past the file.
        std::string list = "fram" + chunk("icon", icon);
        // The 72-byte pad chunk after the LIST keeps the lengthened icon inside the file, so only
        // the LIST's end is crossed.
        std::string body = anih(1, 1) + chunk("LIST", list) + chunk("pad ", std::string(64, '\0'));
        std::string b = riff(body);
        std::size_t at = b.find("icon") + 4;
        // Found just after the first "icon" id, this is that chunk's size field, raised by 16
        // bytes.
        le::put32(reinterpret_cast<unsigned char*>(b.data()) + at, static_cast<std::uint32_t>(icon.size() + 16));
        cases.push_back({"icon chunk past its LIST", b, false});
    }
    // Two bytes, fewer than a chunk's eight-byte header.
    cases.push_back({"cut inside a chunk header", riff("an"), false});
    cases.push_back({"no anih", riff(fram({icon})), false});
    cases.push_back({"no fram", riff(anih(1, 1)), false});
    // Eight values where anih needs nine, though cbSize still says 36.
    cases.push_back({"short anih", riff(chunk("anih", u32s({36, 1, 1, 0, 0, 0, 0, 10})) + fram({icon})), false});
    cases.push_back({"anih cbSize not 36", riff(anih(1, 1, 10, 1, 32) + fram({icon})), false});
    // Flags 0: the frames are not marked as icons.
    cases.push_back({"frames without AF_ICON", riff(anih(1, 1, 10, 0) + fram({icon})), false});
    cases.push_back({"zero frames", riff(anih(0, 1) + fram({icon})), false});
    cases.push_back({"zero steps", riff(anih(1, 0) + fram({icon})), false});
    cases.push_back({"fewer icons than frames", riff(anih(3, 3) + fram({icon, icon})), false});
    // Entry 2 is not below nFrames 2, so it names no frame.
    cases.push_back({"seq entry = nFrames", riff(anih(2, 3) + chunk("seq ", u32s({0, 1, 2})) + fram({icon, icon})), false});
    cases.push_back({"seq shorter than nSteps", riff(anih(2, 3) + chunk("seq ", u32s({0, 1})) + fram({icon, icon})), false});
    // One rate for two steps.
    cases.push_back({"rate shorter than the steps", riff(anih(2, 2) + chunk("rate", u32s({4})) + fram({icon, icon})), false});
    {
        // 256 is the largest frame count and step count accepted; one more is refused.
        std::vector<std::string> tiny256(256, monoIcon(1, 1)), tiny257(257, monoIcon(1, 1));
        cases.push_back({"256 frames", riff(anih(256, 1) + fram(tiny256)), true});
        cases.push_back({"257 frames", riff(anih(257, 1) + fram(tiny257)), false});
        std::string seq256, seq257;
        // The first 256 zeros go to seq256 and the last to seq257, which then becomes all 257.
        // Every entry names frame 0.
        for (int i = 0; i < 257; ++i) (i < 256 ? seq256 : seq257) += u32s({0});
        seq257 = seq256 + seq257;
        cases.push_back({"256 steps", riff(anih(1, 256) + chunk("seq ", seq256) + fram({icon})), true});
        cases.push_back({"257 steps", riff(anih(1, 257) + chunk("seq ", seq257) + fram({icon})), false});
    }
    // Width 256 is accepted; 257 is refused in either direction.
    cases.push_back({"256 px wide", simpleAni({monoIcon(256, 1)}), true});
    cases.push_back({"257 px wide", simpleAni({monoIcon(257, 1)}), false});
    cases.push_back({"257 px high", simpleAni({monoIcon(1, 257)}), false});
    {
        // Dropping the last byte cuts the final mask row short.
        std::string t = icon.substr(0, icon.size() - 1);  // the last mask byte is missing
        std::string b = t;
        // The entry's byte count is set to match the shortened image, so the only fault left in b
        // is rows that need one byte more. t keeps the old count, which points one byte past its
        // data.
        le::put32(reinterpret_cast<unsigned char*>(b.data()) + ani::kDirHeaderSize + ani::kEntryBytes,
                  static_cast<std::uint32_t>(t.size() - 22));
        cases.push_back({"image shorter than its rows", simpleAni({b}), false});
        cases.push_back({"entry bytes past the icon", simpleAni({t}), false});
        // Twenty bytes, fewer than the 22 of header and entry.
        cases.push_back({"icon cut in its directory", simpleAni({icon.substr(0, 20)}), false});
    }
    {
        // Copies the good icon and overwrites one 16-bit or 32-bit field at offset at.
        auto patched = [&](int at, std::uint32_t v, bool sixteen = false) {
            std::string b = icon;
            auto* p = reinterpret_cast<unsigned char*>(b.data()) + at;
            if (sixteen) le::put16(p, static_cast<std::uint16_t>(v));
            else le::put32(p, v);
            return simpleAni({b});
        };
        // Offset 22, where the image's info header begins.
        const int info = ani::kDirHeaderSize + ani::kEntrySize;
        cases.push_back({"directory type 3", patched(ani::kDirType, 3, true), false});
        cases.push_back({"no images in the directory", patched(ani::kDirCount, 0, true), false});
        // 4 is one past the last column of a 4-wide image.
        cases.push_back({"hotspot x outside", patched(ani::kDirHeaderSize + ani::kEntryHotX, 4, true), false});
        cases.push_back({"hotspot y outside", patched(ani::kDirHeaderSize + ani::kEntryHotY, 4, true), false});
        cases.push_back({"24 bpp", patched(info + plat::bmp::kBitCount, 24, true), false});
        cases.push_back({"compressed", patched(info + plat::bmp::kCompression, 3), false});
        cases.push_back({"info header size past the image", patched(info + plat::bmp::kInfoSize, 0x7FFFFFFF), false});
        // -8 wraps to a 32-bit value with the top bit set; a negative height is refused.
        cases.push_back({"negative height", patched(info + plat::bmp::kHeight, static_cast<std::uint32_t>(-8)), false});
        cases.push_back({"zero width", patched(info + plat::bmp::kWidth, 0), false});
    }
    {
        // At 4 bpp every index is 3, one past a three-entry table.
        std::vector<int> idx(4, 3);
        std::vector<bool> shown(4, false);
        cases.push_back({"index past a short table", simpleAni({paletteIcon(4, 2, 2, {0, 1, 2}, idx, shown)}), false});
        // One bit allows two colours, but the table claims three.
        cases.push_back({"table larger than the depth allows",
                         simpleAni({paletteIcon(1, 2, 2, {0, 1, 2}, {0, 0, 0, 0}, shown)}), false});
    }
    {
        // An entry of eight zero bytes, sized to cover the PNG signature plus the ten bytes of
        // text, which are not a valid PNG.
        std::string png(ani::kPngSignature, ani::kPngSignature + 8);
        std::string file;
        le::append16(file, 0);
        le::append16(file, ani::kTypeIcon);
        le::append16(file, 1);
        file += std::string(8, '\0');
        le::append32(file, static_cast<std::uint32_t>(png.size() + 10));
        le::append32(file, 22);
        cases.push_back({"a broken PNG frame", simpleAni({file + png + "not a png!"}), false});
    }
    return cases;
}

TEST(CursorReader, RefusesEveryFaultAndAcceptsTheLimits) {
    for (const auto& c : faultCases()) {
        auto cursor = read(c.bytes);
        // Each case is read on its own; only whether a cursor came back is checked.
        EXPECT_EQ(cursor != nullptr, c.ok) << c.what;
    }
}

// --- Image kinds ---

TEST(CursorReader, PaletteImagesUseTheirTableAndTheAndMask) {
    struct Row {
        int bpp;
        std::vector<std::uint32_t> table;  // 0x00RRGGBB
    };
    std::vector<Row> rows = {
        {1, {0x102030, 0xF0E0D0}},
        {4, {0x000000, 0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203, 0x040506, 0x070809,
             0x0A0B0C, 0x0D0E0F, 0x101112, 0x131415, 0x161718, 0x191A1B, 0x1C1D1E}},
        {8, {}},
    };
    // 200 colours for the 8 bpp row.
    for (std::uint32_t i = 0; i < 200; ++i) rows[2].table.push_back(i * 0x010305u);
    for (const auto& row : rows) {
        const int w = 9, h = 5;  // odd width: rows padded, bits not byte aligned
        std::vector<int> idx;
        std::vector<bool> masked;
        for (int i = 0; i < w * h; ++i) {
            // Indices cycle through the table, and every fourth pixel is masked. At 1 bpp, for
            // example, the indices alternate 0 and 1.
            idx.push_back(i % static_cast<int>(row.table.size()));
            masked.push_back(i % 4 == 0);
        }
        auto cursor = read(simpleAni({paletteIcon(row.bpp, w, h, row.table, idx, masked)}));
        ASSERT_NE(cursor, nullptr) << row.bpp;
        const auto& f = cursor->frames[0];
        // For 9 by 5, the expected centre is (4, 2).
        EXPECT_EQ(f.hotspot, (plat::Point{4, 2})) << "an icon's hotspot is its centre";
        for (int i = 0; i < w * h; ++i) {
            // Masked pixels read back as 0; the others get full alpha over their table colour.
            std::uint32_t want = masked[static_cast<std::size_t>(i)]
                                     ? 0u
                                     : 0xFF000000u | row.table[static_cast<std::size_t>(idx[static_cast<std::size_t>(i)])];
            ASSERT_EQ(f.argb[static_cast<std::size_t>(i)], want) << row.bpp << " bpp, pixel " << i;
        }
    }
}

TEST(CursorReader, ThirtyTwoBitImagesWithoutAlphaFallBackToTheMask) {
    // The writer sets the mask where alpha is 0; here every alpha is 0 but the colours differ,
    // so the mask marks all pixels transparent except those patched below.
    tools::CursorImage image = solid(8, 2, 0x00A0B0C0);
    std::string icon = tools::curFile(image);
    // 22 bytes of directory, 40 of info header and 8 x 2 x 4 of pixels put the mask at 126. Its
    // first row is the bottom image row because rows are stored bottom first, and each mask row is
    // four bytes.
    const std::size_t maskAt = 22 + 40 + 8 * 2 * 4;
    // 0x7F clears the high bit, pixel 0; 0xFE clears the low bit, pixel 7.
    icon[maskAt + 0] = static_cast<char>(0x7F);  // bottom row: pixel 0 shown
    icon[maskAt + 4] = static_cast<char>(0xFE);  // top row: pixel 7 shown
    auto cursor = read(simpleAni({icon}));
    ASSERT_NE(cursor, nullptr);
    std::vector<std::uint32_t> want(16, 0);
    // Shown pixels keep their colour and get alpha 0xFF. The result is top row first, so the top
    // row's pixel 7 is index 7 and the bottom row's pixel 0 is index 8.
    want[7] = 0xFFA0B0C0;      // top row
    want[8 + 0] = 0xFFA0B0C0;  // bottom row
    EXPECT_EQ(cursor->frames[0].argb, want);
}

TEST(CursorReader, ReadsPngFrames) {
    testsupport::TempDir dir;
    testsupport::RgbImage rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_TRUE(testsupport::writePng("f.png", rgb));
    std::string png = testsupport::readFile("f.png");
    std::string file;
    le::append16(file, 0);
    le::append16(file, ani::kTypeCursor);
    le::append16(file, 1);
    // Zero width, height, colour count and reserved byte; the test still expects the size 3 x 2
    // from the PNG.
    file += std::string(4, '\0');
    // In a cursor-type directory these two fields are the hotspot, x 2 and y 1.
    le::append16(file, 2);  // hotspot
    le::append16(file, 1);
    le::append32(file, static_cast<std::uint32_t>(png.size()));
    le::append32(file, 22);
    auto cursor = read(simpleAni({file + png}));
    ASSERT_NE(cursor, nullptr);
    const auto& f = cursor->frames[0];
    EXPECT_EQ(f.width, 3);
    EXPECT_EQ(f.height, 2);
    EXPECT_EQ(f.hotspot, (plat::Point{2, 1}));
    // The RGB pixels come back with alpha 0xFF, as in 10, 20, 30 becoming 0xFF0A141E.
    EXPECT_EQ(f.argb, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0A141E, 0xFF28323C,
                                                   0xFF46505A}));
}

// --- The demo and the game ---

TEST(DemoCursor, IsAnAnimatedPointerWithItsHotspotAtTheTip) {
    std::string bytes = testsupport::readFile(testsupport::buildDir() + "/demo/data/cursor.ani");
    auto cursor = read(bytes);
    ASSERT_NE(cursor, nullptr);
    ASSERT_GE(cursor->frames.size(), 4u);
    ASSERT_LE(cursor->frames.size(), 8u);
    for (const auto& f : cursor->frames) {
        EXPECT_EQ(f.width, 32);
        EXPECT_EQ(f.height, 32);
        EXPECT_EQ(f.hotspot, (plat::Point{1, 1}));
        // Index 33 is row 1, column 1 of a 32-wide frame, the hotspot; index 31 is row 0, column
        // 31.
        EXPECT_GE(f.argb[33] >> 24, 0x80u) << "the tip pixel is solid";
        EXPECT_EQ(f.argb[31] >> 24, 0u) << "the top right corner is clear";
    }
    // Frames 0 and 1 must differ, so the cursor is animated.
    EXPECT_NE(cursor->frames[0].argb, cursor->frames[1].argb) << "the glint moves";
}

TEST(DemoFont, IsABoldFaceWithItsLicenceBeside) {
    std::string font = testsupport::readFile(testsupport::buildDir() + "/demo/data/seguibk.ttf");
    ASSERT_GE(font.size(), 12u);
    // These four bytes are the TrueType version tag at the file's start.
    EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4)) << "a TrueType file";
    std::string licence = testsupport::readFile(testsupport::buildDir() + "/demo/data/seguibk.LICENSE");
    EXPECT_NE(licence.find("Permission is hereby granted"), std::string::npos);
}

TEST(GameCursor, TheMainWindowClassHasTheLoadedCursorOrTheArrow) {
    for (bool present : {true, false}) {
        // Each case runs in a child process, and the expectations inside decide its exit status.
        int status = testsupport::runInChild([present] {
            testsupport::TempDir dir;
            auto& host = plat::headless::install();
            // A game.ini that selects window mode.
            testsupport::writeFile("game.ini", "[MDfile]\r\nwindowmode=1\r\n");
            if (present) {
                std::filesystem::create_directory("data");
                ASSERT_TRUE(tools::writeAniFile("data/cursor.ani",
                                                {solid(32, 32, 0xFFFFD700, 1, 1), solid(32, 32, 0xFFFFFFFF, 1, 1)}, 6));
            }
            CGame game;
            // Constructing CGame alone loads the cursor, so it is null exactly when the file is
            // missing.
            EXPECT_EQ(game.m_hCursor != nullptr, present);
            game.Init(nullptr, 1);
            // Init is what asks the headless host for the main window.
            EXPECT_EQ(host.window.title, "Kestrune");  // the main window was asked for
            // The window's cursor is the game's handle itself, null when no file was there.
            EXPECT_EQ(host.window.cursor, game.m_hCursor);
            if (present) {
                EXPECT_EQ(host.window.cursor->frames.size(), 2u);
            }
        });
        // Status 0 means every expectation in the child held.
        EXPECT_EQ(status, 0) << (present ? "with data\\cursor.ani" : "without it");
    }
}

}  // namespace
