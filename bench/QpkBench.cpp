// Opening a package: CQPK_File::Open on directories of about 1 MB in the two shapes whose cost
// would grow fastest if a node's place in the tree were paid for by its whole path: folders
// nested one in the other with one-letter names, and one folder with a long name and many
// children. Each case also reports the heap the opened tree holds (held_MB) and the directory's
// size (dir_MB); bytes_per_second is of the directory.
//   Run: build/bench/bench_qpk [benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "QPK_File.h"
#include "QpkFormat.h"
#include "plat/bytes.h"
#include "plat/headless.h"

namespace {

void AppendRecord(std::string& out, std::uint32_t count, std::uint8_t type, const std::string& name) {
    SQPKRecord r;
    r.dwSize = count;
    r.byType = type;
    r.dwNameLength = static_cast<std::uint32_t>(name.size());
    unsigned char raw[qpk::kRecordSize];
    r.Store(raw);
    out.append(reinterpret_cast<const char*>(raw), sizeof raw);
    out += name;
    out += '\0';
}

std::string Header(std::uint32_t rootCount) {
    std::string out(reinterpret_cast<const char*>(qpk::kMagic), 4);
    plat::le::append32(out, 0);
    plat::le::append32(out, rootCount);
    return out;
}

// Folders "a", "a\a", "a\a\a", ... as deep as `bytes` of directory allow, an empty file at the
// bottom.
std::string Deep(std::size_t bytes) {
    const std::size_t record = qpk::kRecordSize + 2;
    const std::size_t folders = bytes / record - 1;
    std::string out = Header(1);
    for (std::size_t i = 0; i < folders; ++i) AppendRecord(out, 1, qpk::kTypeDirectory, "a");
    AppendRecord(out, 0, qpk::kTypeFile, "f");
    return out;
}

// One folder whose name takes what 1,000 empty files with five-byte names leave of `bytes`.
std::string Wide(std::size_t bytes) {
    const std::uint32_t children = 1000;
    const std::size_t childBytes = children * (qpk::kRecordSize + 6u);
    const std::size_t nameBytes = bytes - childBytes - qpk::kHeaderSize - qpk::kRecordSize - 1;
    std::string out = Header(1);
    AppendRecord(out, children, qpk::kTypeDirectory, std::string(nameBytes, 'n'));
    char name[8];
    for (std::uint32_t i = 0; i < children; ++i) {
        std::snprintf(name, sizeof name, "%05u", i);
        AppendRecord(out, 0, qpk::kTypeFile, name);
    }
    return out;
}

std::size_t HeapInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void Open(benchmark::State& state, std::string (*shape)(std::size_t)) {
    plat::headless::install();
    const std::string bytes = shape(static_cast<std::size_t>(state.range(0)));
    const std::string file = (std::filesystem::temp_directory_path() / ("vorn-bench-qpk-" + std::to_string(::getpid()))).string();
    std::ofstream(file, std::ios::binary) << bytes;
    double held = 0;
    for (auto _ : state) {
        CQPK_File qpk;
        const std::size_t before = HeapInUse();
        if (!qpk.Open(file.c_str())) state.SkipWithError("the package did not open");
        held = static_cast<double>(HeapInUse() - before);
        benchmark::DoNotOptimize(qpk);
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["dir_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["held_MB"] = held / (1 << 20);
}

}  // namespace

BENCHMARK_CAPTURE(Open, DeepFolders, Deep)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Open, OneLongNamedFolder, Wide)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
