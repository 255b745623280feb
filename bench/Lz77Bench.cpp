// Speed of the package codec. On the demo's own packages (build/demo/*.qpk), every entry grouped
// by kind: the stored LZ77 blocks decoded with the reader's block loop, and in the same run the
// same bytes through zlib inflate (default level), zstd (level 3) and LZ4 (default), each entry
// compressed once before timing. On generated data of the same kinds: LZ77 against zlib. Also
// packing a 20 MB tree of mixed files and reading entries from a package.
//   Run: build/bench/bench_lz77 [--demo=DIR] [benchmark flags]
// At the end it prints the tables of speeds, sizes and ratios.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CompressLZ77.h"
#include "PackageWriter.h"
#include "QPK_File.h"
#include "QpkFormat.h"
#include "plat/BmpFormat.h"
#include "plat/bytes.h"
#include "plat/file.h"
#include "plat/headless.h"

namespace {

// A fixed-seed generator, so each seed yields the same bytes on every run and the sizes and ratios
// can be compared between runs.
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        // Unsigned arithmetic wraps modulo 2^32, so the state cycles without overflow concerns.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, whose cycles are the shortest in a generator of this kind, so each
        // result is below 2^24.
        return state >> 8;
    }
};

// A 24-bit BMP as the art generator draws them: a magenta ground, an isometric diamond with a
// shaded, lightly dithered fill and a dark outline, and a round object on top.
std::string Picture(int width, int height, std::uint32_t seed) {
    Lcg r{seed};
    // The buffer is zero-filled, so any row padding past width*3 bytes stays zero.
    std::uint32_t stride = plat::bmp::rowStride(static_cast<std::uint32_t>(width), 24);
    std::string out(static_cast<std::size_t>(plat::bmp::kFileHeaderSize + plat::bmp::kInfoHeaderSize) + stride * height, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    plat::le::put16(p + plat::bmp::kType, plat::bmp::kMagic);
    plat::le::put32(p + plat::bmp::kFileSize, static_cast<std::uint32_t>(out.size()));
    // The pixel array starts right after the two headers, because no palette is written for 24
    // bits.
    plat::le::put32(p + plat::bmp::kOffBits, plat::bmp::kFileHeaderSize + plat::bmp::kInfoHeaderSize);
    unsigned char* info = p + plat::bmp::kFileHeaderSize;
    plat::le::put32(info + plat::bmp::kInfoSize, plat::bmp::kInfoHeaderSize);
    plat::le::put32(info + plat::bmp::kWidth, static_cast<std::uint32_t>(width));
    plat::le::put32(info + plat::bmp::kHeight, static_cast<std::uint32_t>(height));
    plat::le::put16(info + plat::bmp::kPlanes, 1);
    plat::le::put16(info + plat::bmp::kBitCount, 24);
    plat::le::put32(info + plat::bmp::kSizeImage, stride * static_cast<std::uint32_t>(height));
    unsigned char* pixels = info + plat::bmp::kInfoHeaderSize;
    // The seed picks one of five tints (0..4) for the diamond, so neighbouring pictures differ in
    // colour as well as size.
    int hue = static_cast<int>(seed % 5);
    int cx = width / 2, cy = height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int R = 255, G = 0, B = 255;
            // This is a scaled diamond distance: inside when d < width*height/2. For 64 x 32 (cx
            // 32, cy 16, limit 1024), the middle row gives |dx|*32 < 1024, so the diamond spans
            // the full width; the middle column gives |dy|*128 < 1024, so it spans 16 rows. That
            // yields the 2:1 isometric shape, half the picture's height.
            int d = std::abs(x - cx) * height + std::abs(y - cy) * width * 2;
            int limit = width * height / 2;
            if (d < limit) {
                // The shade runs from 80 at y = 0 to 199 near the last row, plus 0..5 of noise.
                // The noise makes the fill less uniform for the codecs.
                int shade = 80 + (y * 120) / height + static_cast<int>(r.Next() % 6);
                // The results stay within a byte: the largest red is 204*6/7 = 174 (hue 4) and the
                // largest green is 204*6/7+20 = 194 (hue 0).
                R = (shade * (hue + 2)) / 7;
                G = (shade * (6 - hue)) / 7 + 20;
                B = shade / 3;
                // Points within width*3 of the limit form the outline band, drawn dark grey over
                // the fill.
                if (d > limit - width * 3) R = G = B = 30;
            }
            // The round object is centred at (cx, cy/2) with radius width/6, and it is painted
            // after the diamond so it covers it.
            int ox = x - cx, oy = y - cy / 2;
            if (ox * ox + oy * oy < (width / 6) * (width / 6)) {
                // Within the circle |ox+oy| stays under about radius*1.42; for width 640 (radius
                // 106) that is about 150. The shade therefore lies in 50..350, and its half, third
                // and fifth all fit a byte.
                int shade = 200 - (ox + oy);
                R = shade / 2;
                G = shade / 3;
                B = shade / 5;
            }
            // BMP stores each pixel blue, green, red, and row y sits y strides into the pixel
            // array.
            unsigned char* px = pixels + static_cast<std::size_t>(y) * stride + x * 3;
            px[0] = static_cast<unsigned char>(B);
            px[1] = static_cast<unsigned char>(G);
            px[2] = static_cast<unsigned char>(R);
        }
    }
    return out;
}

// A panel description as the game's INI files look.
std::string IniText(std::size_t size, std::uint32_t seed) {
    // Ten keys and ten values, both indexed with % 10 below, so the two tables must keep that
    // length.
    static const char* keys[] = {"x", "y", "width", "height", "pic", "text", "font", "size", "colour", "sound"};
    static const char* values[] = {"120", "ui/button.bmp", "\xC8\xB7\xB6\xA8", "Segoe UI", "16", "NULL", "0x00FF00",
                                   "sound\\button_over.wav", "-1", "Back"};
    Lcg r{seed};
    std::string s = "; panel description\r\n";
    // Whole sections are appended until the text reaches size, then the text is cut to exactly
    // size, possibly in mid-line.
    for (int section = 0; s.size() < size; ++section) {
        s += "[button" + std::to_string(section) + "]\r\n";
        // Each section holds 4 to 9 lines.
        int n = 4 + static_cast<int>(r.Next() % 6);
        for (int k = 0; k < n; ++k) {
            s += keys[r.Next() % 10];
            s += "=";
            // About two values in three come from the table and the rest are numbers below 640.
            // Only one branch draws a further number, so the sequence of draws is fixed for a
            // seed.
            s += r.Next() % 3 ? values[r.Next() % 10] : std::to_string(r.Next() % 640);
            s += "\r\n";
        }
    }
    // It is cut to the exact length so the benchmarks work on the stated sizes: 1 MiB gives
    // 1048576 bytes.
    s.resize(size);
    return s;
}

// A script as the game's scripts look: commands with arguments, conditions, talk in GBK.
std::string ScriptText(std::size_t size, std::uint32_t seed) {
    static const char* lines[] = {"talk(\"Elder\",\"\xC4\xE3\xBA\xC3\xA3\xAC\xC2\xC3\xC8\xCB\")",
                                  "if(var(12)>3)",
                                  "else",
                                  "endif",
                                  "additem(",
                                  "setvar(",
                                  "changemap(\"town.map\",",
                                  "addmission(",
                                  "playsound(\"sound\\door.wav\")",
                                  "question(\"Guard\",\"Open the gate?\")",
                                  "fight("};
    Lcg r{seed};
    std::string s;
    int depth = 0;
    while (s.size() < size) {
        // The index uses % 11, which matches the eleven lines of the table.
        const char* line = lines[r.Next() % 11];
        // Two spaces of indent per open "if", as nested script blocks look.
        s.append(static_cast<std::size_t>(depth) * 2, ' ');
        s += line;
        // A line ending in '(' gets two numeric arguments and a closing parenthesis, e.g.
        // "additem(" becomes "additem(123,7)".
        if (line[std::char_traits<char>::length(line) - 1] == '(') s += std::to_string(r.Next() % 500) + "," + std::to_string(r.Next() % 20) + ")";
        s += "\r\n";
        // Only the "if" line starts with 'i', and nesting stops at depth 4.
        if (line[0] == 'i' && depth < 4) ++depth;
        // Only "endif" starts with "en" ("else" does not), and depth never drops below 0.
        if (line[0] == 'e' && line[1] == 'n' && depth > 0) --depth;
    }
    s.resize(size);
    return s;
}

std::vector<std::string> Pictures(std::size_t total, std::uint32_t seed) {
    std::vector<std::string> out;
    // Seven sizes taken in turn. All the widths are multiples of four, as are the heights.
    const int sizes[][2] = {{64, 32}, {128, 64}, {96, 128}, {640, 480}, {256, 256}, {160, 120}, {48, 96}};
    std::size_t sum = 0;
    // The loop stops once the sum reaches total, so the result can exceed total by up to one
    // picture (640 x 480 is the largest).
    for (std::uint32_t k = 0; sum < total; ++k) {
        const int* wh = sizes[k % 7];
        out.push_back(Picture(wh[0], wh[1], seed + k));
        sum += out.back().size();
    }
    return out;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

// The generated data is built on first use and kept for the whole run.
const std::map<std::string, std::string>& Data() {
    static const std::map<std::string, std::string> data = [] {
        std::map<std::string, std::string> d;
        // Four kinds: pictures (at least 4 MiB), INI and script text (exactly 1 MiB each), and
        // "mix", which concatenates 2 MiB of pictures with 512 KiB of each text, 3 MiB in all.
        d["bmp"] = Join(Pictures(4 << 20, 1));
        d["ini"] = IniText(1 << 20, 2);
        d["script"] = ScriptText(1 << 20, 3);
        d["mix"] = d["bmp"].substr(0, 2 << 20) + d["ini"].substr(0, 512 << 10) + d["script"].substr(0, 512 << 10);
        return d;
    }();
    return data;
}

// The data as a package stores it: u16-prefixed LZ77 blocks of 49152 bytes.
struct Blocks {
    // These are the compressed blocks without their u16 prefixes. The prefixes are counted
    // separately where the ratio is taken.
    std::vector<std::vector<unsigned char>> streams;
    // The unpacked length of the whole kind, used to size the output and to split it into blocks
    // again.
    std::size_t size = 0;
};

const Blocks& Packed(const std::string& kind) {
    // Compressed once per kind and kept. References into a std::map stay valid as later kinds are
    // added.
    static std::map<std::string, Blocks> cache;
    auto it = cache.find(kind);
    if (it != cache.end()) return it->second;
    const std::string& src = Data().at(kind);
    Blocks b;
    b.size = src.size();
    CCompressLZ77 codec;
    std::vector<unsigned char> out(qpk::kBlockSize + 6);
    // The input is split into 49152-byte blocks with a shorter last one. For 1 MiB: 21 full blocks
    // plus one of 16384 bytes.
    for (std::size_t at = 0; at < src.size(); at += qpk::kBlockSize) {
        int n = static_cast<int>(std::min<std::size_t>(qpk::kBlockSize, src.size() - at));
        // The buffer is cleared before each block, so nothing of the previous block's output
        // remains in it.
        std::fill(out.begin(), out.end(), 0);
        int packed = codec.Compress(reinterpret_cast<const unsigned char*>(src.data()) + at, n, out.data());
        if (packed <= 0) std::abort();  // the bench data always compresses
        b.streams.emplace_back(out.begin(), out.begin() + packed);
    }
    return cache.emplace(kind, std::move(b)).first->second;
}

void BM_Lz77Decode(benchmark::State& state, const std::string& kind) {
    const Blocks& b = Packed(kind);
    std::vector<unsigned char> out(b.size);
    CCompressLZ77 codec;
    std::size_t packedBytes = 0;
    // Each stored block carries a 2-byte length prefix in a package, so that prefix is added to
    // the compressed size.
    for (const auto& s : b.streams) packedBytes += s.size() + 2;
    for (auto _ : state) {
        std::size_t at = 0;
        for (const auto& s : b.streams) {
            // The block lengths are derived exactly as Packed cut them, so each block decodes into
            // its own slice of out.
            int n = static_cast<int>(std::min<std::size_t>(qpk::kBlockSize, b.size - at));
            if (!codec.Decompress(out.data() + at, n, s.data(), static_cast<int>(s.size()))) state.SkipWithError("decode");
            at += static_cast<std::size_t>(n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    // The output is checked against the source once, after timing, on the last iteration's output.
    if (std::memcmp(out.data(), Data().at(kind).data(), b.size) != 0) state.SkipWithError("round trip");
    // Throughput counts unpacked bytes, so the speeds of all codecs compare like with like.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * b.size));
    // The stored size as a percent of the input: 40 means the package form is 40% of the raw
    // bytes.
    state.counters["ratio%"] = 100.0 * static_cast<double>(packedBytes) / static_cast<double>(b.size);
}

void BM_ZlibInflate(benchmark::State& state, const std::string& kind) {
    const std::string& src = Data().at(kind);
    // The data is compressed once, outside the timing. On return bound holds the real compressed
    // length, and packed is cut to it.
    uLongf bound = compressBound(static_cast<uLong>(src.size()));
    std::vector<unsigned char> packed(bound);
    if (compress2(packed.data(), &bound, reinterpret_cast<const Bytef*>(src.data()), static_cast<uLong>(src.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        std::abort();
    packed.resize(bound);
    std::vector<unsigned char> out(src.size());
    for (auto _ : state) {
        // n is reset each time, since uncompress overwrites it with the length it produced.
        uLongf n = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &n, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) state.SkipWithError("inflate");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
    state.counters["ratio%"] = 100.0 * static_cast<double>(packed.size()) / static_cast<double>(src.size());
}

// ---- the demo's packages --------------------------------------------------------------------

std::string g_demoDir = VORN_DEMO_DIR;

// One file entry of a package: its kind, stored bytes and unpacked size.
struct DemoEntry {
    // The path is "<package file name>:<path inside it>", joined with backslashes.
    std::string path;
    bool compressed = false;
    std::vector<unsigned char> stored;
    std::size_t unpacked = 0;
};

// The kind of an entry by its extension, as the packages hold them; an extension not named
// here is its own kind.
std::string KindOf(const std::string& path) {
    std::size_t dot = path.rfind('.');
    // A dot followed later by a backslash belongs to a folder name, so "data.v2\\readme" has no
    // extension.
    std::string ext = dot == std::string::npos || path.find('\\', dot) != std::string::npos ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, std::string> kinds = {
        {"bmp", "pictures"}, {"ini", "ini"},   {"gsp", "scripts"}, {"txt", "text"},  {"map", "maps"},
        {"pmg", "roles"},    {"rol", "roles"}, {"npc", "npc"},     {"wav", "sounds"}};
    auto it = kinds.find(ext);
    // For example "ui\\Button.BMP" gives "pictures", "x.foo" gives "foo", and "README" gives
    // "other".
    return it != kinds.end() ? it->second : (ext.empty() ? "other" : ext);
}

// Reads the directory of one package with the layout the reader uses, and every file's stored
// bytes. A file that is no package (or is cut short) adds nothing.
void ReadPackage(const std::filesystem::path& file, std::vector<DemoEntry>& out) {
    const auto read = plat::readFile(file.string());
    // An unreadable file becomes empty bytes and fails the size check just below.
    const std::string bytes = read ? std::string(read->begin(), read->end()) : std::string();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < qpk::kHeaderSize || std::memcmp(b, qpk::kMagic, 4) != 0) return;
    // Entry offsets are relative to this data base.
    const std::size_t base = plat::le::u32(b + qpk::kHeaderDataBase);
    // This is a queue of folders still to read, each with its record count and path, starting with
    // the root. The records are read in that order: all of the root's records, then each
    // sub-folder's, in the order the folders were met.
    std::vector<std::pair<std::uint32_t, std::string>> pending = {{plat::le::u32(b + qpk::kHeaderRootCount), ""}};
    std::size_t at = qpk::kHeaderSize;
    for (std::size_t d = 0; d < pending.size(); ++d) {
        auto [count, parent] = pending[d];
        for (std::uint32_t k = 0; k < count; ++k) {
            // at never passes the end of the file, so the subtraction cannot wrap; a directory cut
            // short ends the walk.
            if (bytes.size() - at < qpk::kRecordSize) return;
            SQPKRecord r = SQPKRecord::Parse(b + at);
            at += qpk::kRecordSize;
            // The name is followed by one terminator byte, which is skipped along with it.
            if (bytes.size() - at < std::size_t{r.dwNameLength} + 1) return;
            std::string path = parent + (parent.empty() ? "" : "\\") + std::string(bytes.data() + at, r.dwNameLength);
            at += std::size_t{r.dwNameLength} + 1;
            if (r.IsDirectory()) {
                // For a folder, dwSize is its number of child records, which are read when the
                // queue reaches it.
                pending.emplace_back(r.dwSize, path);
                continue;
            }
            std::size_t start = base + r.dwOffset;
            // An entry whose bytes lie outside the file is skipped, but the walk goes on. The
            // check subtracts so that base+offset+size cannot overflow.
            if (start > bytes.size() || bytes.size() - start < r.dwSize) continue;
            DemoEntry e;
            e.path = file.filename().string() + ":" + path;
            e.compressed = r.byCompressed != 0;
            e.stored.assign(b + start, b + start + r.dwSize);
            e.unpacked = r.dwUnpacked;
            out.push_back(std::move(e));
        }
    }
}

// One kind of entries: the unpacked bytes of each entry and their forms under each codec.
struct DemoKind {
    // These vectors run in parallel: index i in entries, plain, zlib, zstd and lz4 is the same
    // entry.
    std::vector<const DemoEntry*> entries;
    std::vector<std::string> plain;  // unpacked, one per entry
    std::vector<std::string> zlib, zstd, lz4;
    std::size_t unpacked = 0, stored = 0, zlibBytes = 0, zstdBytes = 0, lz4Bytes = 0;
};

std::map<std::string, DemoKind>& Demo() {
    static std::map<std::string, DemoKind> kinds = [] {
        // Static, because each DemoKind keeps pointers into this vector. It is filled completely
        // before any pointer is taken, so it never reallocates under them.
        static std::vector<DemoEntry> entries;
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        // A missing folder gives no files and an empty map; then no Demo benchmarks are registered
        // and no demo table is printed.
        for (const auto& f : std::filesystem::directory_iterator(g_demoDir, ec))
            if (f.path().extension() == ".qpk") files.push_back(f.path());
        // Sorted, so the entries and the table keep one order from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) ReadPackage(f, entries);

        std::map<std::string, DemoKind> out;
        CCompressLZ77 codec;
        for (const DemoEntry& e : entries) {
            if (e.unpacked == 0) continue;
            std::string plain(e.unpacked, '\0');
            auto* dst = reinterpret_cast<unsigned char*>(plain.data());
            // Compressed entries are unpacked with the reader's block routine. A raw entry must
            // store exactly its unpacked size.
            bool ok = e.compressed ? CQPK_File::UnpackBlocks(codec, e.stored.data(), e.stored.size(), dst, e.unpacked)
                                   : e.stored.size() == e.unpacked;
            if (!ok) continue;  // a corrupt entry is no benchmark
            if (!e.compressed) std::memcpy(dst, e.stored.data(), e.unpacked);
            // Each entry counts twice, once under its own kind and once under "all", and each
            // codec's copy is made per kind.
            for (const std::string& kind : {KindOf(e.path), std::string("all")}) {
                DemoKind& k = out[kind];
                k.entries.push_back(&e);
                k.plain.push_back(plain);
                k.unpacked += e.unpacked;
                k.stored += e.stored.size();

                uLongf zn = compressBound(static_cast<uLong>(plain.size()));
                std::string z(zn, '\0');
                // zlib at its default level, as the stored form.
                compress2(reinterpret_cast<Bytef*>(z.data()), &zn, reinterpret_cast<const Bytef*>(plain.data()),
                          static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
                z.resize(zn);
                k.zlibBytes += z.size();
                k.zlib.push_back(std::move(z));

                std::string zs(ZSTD_compressBound(plain.size()), '\0');
                // zstd at level 3. The buffer is cut to the returned length.
                zs.resize(ZSTD_compress(zs.data(), zs.size(), plain.data(), plain.size(), 3));
                k.zstdBytes += zs.size();
                k.zstd.push_back(std::move(zs));

                std::string l(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(plain.size()))), '\0');
                // LZ4_compress_default returns the compressed byte count, which is kept as the
                // stored length.
                l.resize(static_cast<std::size_t>(
                    LZ4_compress_default(plain.data(), l.data(), static_cast<int>(plain.size()), static_cast<int>(l.size()))));
                k.lz4Bytes += l.size();
                k.lz4.push_back(std::move(l));
            }
        }
        return out;
    }();
    return kinds;
}

// Every entry of the kind decoded once per iteration into its own buffer, then compared with
// the unpacked bytes once after timing.
template <typename Decode>
void RunDemo(benchmark::State& state, const DemoKind& k, Decode decode) {
    // The output buffers are allocated before timing, so allocation is not part of any codec's
    // speed.
    std::vector<std::string> out(k.plain.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i].assign(k.plain[i].size(), '\0');
    for (auto _ : state) {
        for (std::size_t i = 0; i < out.size(); ++i)
            if (!decode(i, reinterpret_cast<unsigned char*>(out[i].data()), out[i].size())) {
                state.SkipWithError("decode");
                return;
            }
        // Keeps the compiler from dropping the decoded writes.
        benchmark::ClobberMemory();
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != k.plain[i]) state.SkipWithError("round trip");
    // Bytes per iteration are the kind's unpacked total, so the MB/s column is output speed.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(k.unpacked));
}

void BM_DemoLz77(benchmark::State& state, const std::string& kind) {
    const DemoKind& k = Demo().at(kind);
    CCompressLZ77 codec;
    RunDemo(state, k, [&](std::size_t i, unsigned char* dst, std::size_t n) {
        const DemoEntry& e = *k.entries[i];
        if (!e.compressed) {
            // Raw entries cost the same copy for LZ77 as in the reader.
            std::memcpy(dst, e.stored.data(), n);  // stored raw: the reader copies it
            return true;
        }
        return CQPK_File::UnpackBlocks(codec, e.stored.data(), e.stored.size(), dst, n);
    });
}

void BM_DemoZlib(benchmark::State& state, const std::string& kind) {
    const DemoKind& k = Demo().at(kind);
    RunDemo(state, k, [&](std::size_t i, unsigned char* dst, std::size_t n) {
        uLongf got = static_cast<uLongf>(n);
        // Success requires zlib's OK status and an output of exactly the expected length.
        return uncompress(dst, &got, reinterpret_cast<const Bytef*>(k.zlib[i].data()), static_cast<uLong>(k.zlib[i].size())) ==
                   Z_OK &&
               got == n;
    });
}

void BM_DemoZstd(benchmark::State& state, const std::string& kind) {
    const DemoKind& k = Demo().at(kind);
    // One decompression context, reused for every entry and iteration and freed after the run.
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    RunDemo(state, k, [&](std::size_t i, unsigned char* dst, std::size_t n) {
        return ZSTD_decompressDCtx(ctx, dst, n, k.zstd[i].data(), k.zstd[i].size()) == n;
    });
    ZSTD_freeDCtx(ctx);
}

void BM_DemoLz4(benchmark::State& state, const std::string& kind) {
    const DemoKind& k = Demo().at(kind);
    RunDemo(state, k, [&](std::size_t i, unsigned char* dst, std::size_t n) {
        // LZ4_decompress_safe returns the bytes written, or a negative number on bad input, so
        // equality with n checks both.
        return LZ4_decompress_safe(k.lz4[i].data(), reinterpret_cast<char*>(dst), static_cast<int>(k.lz4[i].size()),
                                   static_cast<int>(n)) == static_cast<int>(n);
    });
}

// A 20 MB folder tree of pictures, INI files and scripts, as a package's source folder.
const std::filesystem::path& Tree() {
    static const std::filesystem::path root = [] {
        // The process id is in the name so that runs at the same time use separate trees; anything
        // left from an earlier run is removed first.
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bench_lz77_tree_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::size_t total = 0;
        std::uint32_t k = 0;
        auto put = [&](const std::filesystem::path& file, const std::string& bytes) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            total += bytes.size();
        };
        // Each round writes at least 600 KiB of pictures, one INI file and one script, until 20
        // MiB are written. k counts pictures, so file names never repeat.
        while (total < (20u << 20)) {
            // The folder is chosen from k at the start of the round, so the pictures spread over
            // set0 to set5.
            std::string folder = "set" + std::to_string(k % 6);
            for (const auto& pic : Pictures(600 << 10, 100 + k)) put(dir / folder / ("pic" + std::to_string(k++) + ".bmp"), pic);
            // The size is 20000 + (k*37 % 9000), between 20000 and 28999 bytes; for k = 10 that is
            // 20370.
            put(dir / folder / "ini" / ("panel" + std::to_string(k) + ".ini"), IniText(20000 + k * 37 % 9000, k));
            put(dir / "script" / ("s" + std::to_string(k) + ".gsp"), ScriptText(30000 + k * 53 % 9000, k));
        }
        return dir;
    }();
    return root;
}

void BM_PackTree(benchmark::State& state) {
    const auto& tree = Tree();
    // The package is written next to the tree, as "<tree name>.qpk", which later benchmarks and
    // main use as well.
    std::filesystem::path out = tree.parent_path() / (tree.filename().string() + ".qpk");
    std::uintmax_t bytes = 0;
    // The source size is measured once, outside the timing.
    for (const auto& e : std::filesystem::recursive_directory_iterator(tree))
        if (e.is_regular_file()) bytes += e.file_size();
    for (auto _ : state) {
        std::string error;
        if (!tools::writePackage(tree, out, error)) state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
    // The package's size as a percent of the source bytes.
    state.counters["package%"] = 100.0 * static_cast<double>(std::filesystem::file_size(out)) / static_cast<double>(bytes);
}

// Reading entries from the packed tree: lookups only, and whole reads (a file open each).
void BM_FindEntry(benchmark::State& state) {
    // The headless platform is installed before the reader opens anything.
    plat::headless::install();
    std::filesystem::path out = Tree().parent_path() / (Tree().filename().string() + ".qpk");
    std::string error;
    // The tree is packed here when PackTree has not run, e.g. when a filter left it out.
    if (!std::filesystem::exists(out) && !tools::writePackage(Tree(), out, error)) state.SkipWithError(error.c_str());
    CQPK_File qpk;
    qpk.Open(out.c_str());
    // Lookups only. && stops at the first miss, so the second lookup runs only when the first is
    // found.
    for (auto _ : state) benchmark::DoNotOptimize(qpk.FindEntry("set0\\ini\\panel4.ini") && qpk.FindEntry("script\\s4.gsp"));
}

void BM_ReadEntry(benchmark::State& state) {
    plat::headless::install();
    std::filesystem::path out = Tree().parent_path() / (Tree().filename().string() + ".qpk");
    std::string error;
    if (!std::filesystem::exists(out) && !tools::writePackage(Tree(), out, error)) state.SkipWithError(error.c_str());
    CQPK_File qpk;
    qpk.Open(out.c_str());
    if (!qpk.FindEntry("set0\\pic3.bmp")) state.SkipWithError("no entry");
    // The buffer is sized to the found entry; a negative size gives an empty buffer.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::max(qpk.GetSize(), 0)));
    for (auto _ : state)
        if (!qpk.Read(buffer.data(), 0)) state.SkipWithError("read");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// Collects each run's speed to print the LZ77 / zlib ratios after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured output only when stdout is a terminal.
    RatioReporter() : ConsoleReporter(isatty(1) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Single runs, or the median of repeated ones (it comes after them and replaces them).
        for (const auto& r : runs) {
            // Mean and stddev aggregates are skipped.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            auto it = r.counters.find("bytes_per_second");
            // Speeds are kept per function name, and later runs overwrite earlier ones, so a
            // median that follows its repetitions wins.
            if (it != r.counters.end()) speed[r.run_name.function_name] = it->second.value;
        }
    }
    // Prints the extra tables after the usual closing output, using the speeds gathered in
    // ReportRuns.
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto mbs = [&](const std::string& name) {
            auto it = speed.find(name);
            // A benchmark that did not run counts as 0 MB/s, and each ratio column then prints 0
            // instead of dividing by 0.
            return it == speed.end() ? 0.0 : it->second / 1e6;
        };
        if (!Demo().empty()) {
            std::printf("\nThe demo's packages (%s), decoding in MB/s of unpacked output:\n", g_demoDir.c_str());
            std::printf("  %-11s %7s %9s | %9s %9s %9s %9s | %6s %6s %6s %6s | %6s %6s %6s\n", "kind", "entries",
                        "unpacked", "LZ77", "zlib", "zstd", "LZ4", "LZ77", "zlib", "zstd", "LZ4", "/zlib", "/zstd", "/LZ4");
            for (const auto& [kind, k] : Demo()) {
                double a = mbs("Demo/" + kind + "/LZ77"), z = mbs("Demo/" + kind + "/zlib"),
                       zs = mbs("Demo/" + kind + "/zstd"), l = mbs("Demo/" + kind + "/LZ4");
                // For example, 300 K stored of 1000 K unpacked prints 30.0%.
                auto pct = [&](std::size_t n) { return 100.0 * static_cast<double>(n) / static_cast<double>(k.unpacked); };
                // The unpacked column is in KiB, rounded down.
                std::printf("  %-11s %7zu %7zu K | %7.1f%% %7.1f%% %7.1f%% %7.1f%% | %6.0f %6.0f %6.0f %6.0f | %6.2f %6.2f %6.2f\n",
                            kind.c_str(), k.entries.size(), k.unpacked >> 10, pct(k.stored), pct(k.zlibBytes),
                            pct(k.zstdBytes), pct(k.lz4Bytes), a, z, zs, l, z > 0 ? a / z : 0, zs > 0 ? a / zs : 0,
                            l > 0 ? a / l : 0);
            }
            std::printf("  (sizes: compressed bytes as a share of the unpacked bytes; LZ77 as stored in the packages)\n");
        }
        std::printf("\nLZ77 decoding speed as a ratio of zlib inflate on generated data:\n");
        for (const char* kind : {"bmp", "ini", "script", "mix"}) {
            // A missing name is added with speed 0 by operator[], and the check below then skips
            // that row.
            double a = speed["Lz77Decode/" + std::string(kind)], b = speed["ZlibInflate/" + std::string(kind)];
            if (a > 0 && b > 0)
                std::printf("  %-7s LZ77 %7.0f MB/s   zlib %7.0f MB/s   ratio %.2f\n", kind, a / 1e6, b / 1e6, a / b);
        }
    }
    // Bytes per second by run name, e.g. "Demo/pictures/LZ77" or "Lz77Decode/bmp".
    std::map<std::string, double> speed;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        // --demo= is taken out before Initialize, so the benchmark library never sees an unknown
        // flag.
        if (std::strncmp(argv[i], "--demo=", 7) == 0)
            g_demoDir = argv[i] + 7;
        else
            args.push_back(argv[i]);
    }
    argc = static_cast<int>(args.size());
    argv = args.data();
    // Demo() reads and compresses every package here, before any benchmark runs, because one
    // benchmark is registered per kind it finds.
    for (const auto& [kind, k] : Demo()) {
        // These names must match those the reporter looks up in Finalize.
        benchmark::RegisterBenchmark(("Demo/" + kind + "/LZ77").c_str(), BM_DemoLz77, kind);
        benchmark::RegisterBenchmark(("Demo/" + kind + "/zlib").c_str(), BM_DemoZlib, kind);
        benchmark::RegisterBenchmark(("Demo/" + kind + "/zstd").c_str(), BM_DemoZstd, kind);
        benchmark::RegisterBenchmark(("Demo/" + kind + "/LZ4").c_str(), BM_DemoLz4, kind);
    }
    for (const char* kind : {"bmp", "ini", "script", "mix"}) {
        benchmark::RegisterBenchmark((std::string("Lz77Decode/") + kind).c_str(), BM_Lz77Decode, std::string(kind));
        benchmark::RegisterBenchmark((std::string("ZlibInflate/") + kind).c_str(), BM_ZlibInflate, std::string(kind));
    }
    // Packing is slow, so it runs three iterations only.
    benchmark::RegisterBenchmark("PackTree20MB", BM_PackTree)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
    benchmark::RegisterBenchmark("FindEntry", BM_FindEntry);
    benchmark::RegisterBenchmark("ReadEntry", BM_ReadEntry)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The package and the tree are removed. Calling Tree() here builds the tree if no run has
    // built it yet, only to remove it.
    std::error_code ec;
    std::filesystem::path out = Tree().parent_path() / (Tree().filename().string() + ".qpk");
    std::filesystem::remove(out, ec);
    std::filesystem::remove_all(Tree(), ec);
    return 0;
}
