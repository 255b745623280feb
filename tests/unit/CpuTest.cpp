// The processor's features as the code sees them: what CPUID reports against the kernel's own
// reading of it, the VORN_CPU rule on made-up processors, and the paths in use under the
// switch as the test command forces each one (the .cpu_<path> entries).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "plat/cpu.h"

namespace {

using plat::CpuFeatures;
using plat::CpuPath;

std::string Describe(const CpuFeatures& f) {
    std::string s;
    for (CpuPath p : {CpuPath::Sse2, CpuPath::Sse41, CpuPath::Avx2, CpuPath::Bmi2, CpuPath::Pext})
        if (f.has(p)) s += std::string(s.empty() ? "" : " ") + plat::cpuPathName(p);
    return s.empty() ? "(none)" : s;
}

}  // namespace

namespace plat {
void PrintTo(const CpuFeatures& f, std::ostream* os) { *os << Describe(f); }
}  // namespace plat

namespace {

constexpr CpuFeatures kAll{true, true, true, true, true};
constexpr CpuFeatures kNone{};

// The first processor of /proc/cpuinfo: its flags, vendor and family, as the kernel read them.
struct KernelView {
    std::set<std::string> flags;
    std::string vendor;
    int family = -1;
};

bool ReadKernelView(KernelView& view) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            if (!view.flags.empty()) break;  // the end of the first processor
            continue;
        }
        std::string key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        std::istringstream value(line.substr(colon + 1));
        if (key == "flags") {
            for (std::string flag; value >> flag;) view.flags.insert(flag);
        } else if (key == "vendor_id") {
            value >> view.vendor;
        } else if (key == "cpu family") {
            value >> view.family;
        }
    }
    return !view.flags.empty() && !view.vendor.empty() && view.family >= 0;
}

TEST(CpuTest, DetectionAgreesWithTheKernelsReadingOfTheProcessor) {
#if !defined(__x86_64__)
    EXPECT_EQ(plat::cpuDetected(), kNone);
    GTEST_SKIP() << "not an x86-64 processor: no path above the plain code";
#endif
    KernelView k;
    if (!ReadKernelView(k)) GTEST_SKIP() << "no /proc/cpuinfo to compare with";
    auto has = [&](const char* flag) { return k.flags.count(flag) != 0; };
    CpuFeatures want;
    want.sse2 = has("sse2");
    want.sse41 = has("ssse3") && has("sse4_1");
    want.avx2 = has("avx2");
    want.bmi2 = has("bmi1") && has("bmi2") && has("abm") && has("movbe");  // abm: LZCNT
    want.pext = want.bmi2 && (k.vendor == "GenuineIntel" || k.family >= 0x19);
    EXPECT_EQ(plat::cpuDetected(), want) << "detected " << Describe(plat::cpuDetected()) << ", the kernel says "
                                         << Describe(want);
}

TEST(CpuTest, TheSwitchOnlyLowersAndRefusesWhatTheProcessorLacks) {
    // A processor with PEXT that is slow, and one without AVX2 but with BMI2.
    constexpr CpuFeatures kSlowPext{true, true, true, true, false};
    constexpr CpuFeatures kNoAvx2{true, true, false, true, false};
    constexpr CpuFeatures kOld{true, true, false, false, false};
    struct Case {
        CpuFeatures detected;
        const char* setting;
        CpuFeatures want;
        const char* complaint;  // "" for none
    } cases[] = {
        {kAll, nullptr, kAll, ""},
        {kAll, "", kAll, ""},
        {kAll, "generic", kNone, ""},
        {kAll, "sse2", {true, false, false, false, false}, ""},
        {kAll, "sse41", {true, true, false, false, false}, ""},
        {kAll, "avx2", {true, true, true, false, false}, ""},
        {kAll, "bmi2", {true, true, true, true, false}, ""},
        {kAll, "pext", kAll, ""},
        {kNone, "generic", kNone, ""},
        {kNoAvx2, "bmi2", kNoAvx2, ""},
        {kNoAvx2, "sse41", kOld, ""},
        // Paths the processor cannot run: refused, and the ones below them that it has are used.
        {kSlowPext, "pext", kSlowPext, "VORN_CPU=pext: this processor cannot run the pext path; using bmi2"},
        {kOld, "avx2", kOld, "VORN_CPU=avx2: this processor cannot run the avx2 path; using sse41"},
        {kNoAvx2, "avx2", kOld, "VORN_CPU=avx2: this processor cannot run the avx2 path; using sse41"},
        {kNone, "sse2", kNone, "VORN_CPU=sse2: this processor cannot run the sse2 path; using generic"},
        // Names of no path lower nothing.
        {kAll, "AVX2", kAll, "VORN_CPU=AVX2: not a path (generic, sse2, sse41, avx2, bmi2, pext); using pext"},
        {kOld, "sse4.1", kOld, "VORN_CPU=sse4.1: not a path (generic, sse2, sse41, avx2, bmi2, pext); using sse41"},
        {kAll, "avx2 ", kAll, "VORN_CPU=avx2 : not a path (generic, sse2, sse41, avx2, bmi2, pext); using pext"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.setting ? c.setting : "(unset)") + " on " + Describe(c.detected);
        std::string complaint = "left over";
        const CpuFeatures got = plat::limitCpu(c.detected, c.setting, &complaint);
        EXPECT_EQ(got, c.want) << what << ": " << Describe(got);
        EXPECT_EQ(complaint, c.complaint) << what;
        EXPECT_EQ(plat::limitCpu(c.detected, c.setting, nullptr), c.want) << what;
    }
}

// Under each .cpu_<path> entry of the test command: the path named is in use (where the
// processor has it) and nothing above it; without the switch, everything the processor has.
TEST(CpuTest, TheForcedPathIsTheOneInUse) {
    const CpuFeatures& detected = plat::cpuDetected();
    const CpuFeatures& used = plat::cpu();
    const char* setting = std::getenv("VORN_CPU");
    if (!setting || !*setting) {
        EXPECT_EQ(used, detected) << Describe(used);
        return;
    }
    struct Level {
        const char* name;
        CpuFeatures allowed;
    } levels[] = {
        {"generic", kNone},
        {"sse2", {true, false, false, false, false}},
        {"sse41", {true, true, false, false, false}},
        {"avx2", {true, true, true, false, false}},
        {"bmi2", {true, true, true, true, false}},
        {"pext", kAll},
    };
    for (int k = 0; k < static_cast<int>(std::size(levels)); ++k) {
        const Level& level = levels[k];
        const auto path = static_cast<CpuPath>(k);
        ASSERT_STREQ(plat::cpuPathName(path), level.name);
        if (std::string(setting) != level.name) continue;
        const CpuFeatures want{detected.sse2 && level.allowed.sse2, detected.sse41 && level.allowed.sse41,
                               detected.avx2 && level.allowed.avx2, detected.bmi2 && level.allowed.bmi2,
                               detected.pext && level.allowed.pext};
        EXPECT_EQ(used, want) << "VORN_CPU=" << setting << ": in use " << Describe(used);
        if (!detected.has(path))
            GTEST_SKIP() << "this processor cannot run the " << setting << " path (it has " << Describe(detected)
                         << ")";
        return;
    }
    EXPECT_EQ(used, detected) << "VORN_CPU=" << setting << " names no path: nothing is lowered";
}

}  // namespace
