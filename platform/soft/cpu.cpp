// The processor's features, asked once with CPUID, and the VORN_CPU switch that lowers them.
#include "plat/cpu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#define VORN_HAS_CPUID 1
#endif

namespace plat {

namespace {

constexpr const char* kPathNames[] = {"generic", "sse2", "sse41", "avx2", "bmi2", "pext"};
constexpr int kPathCount = static_cast<int>(sizeof kPathNames / sizeof kPathNames[0]);

CpuPath highest(const CpuFeatures& f) {
    CpuPath top = CpuPath::Generic;
    for (int k = 1; k < kPathCount; ++k)
        if (f.has(static_cast<CpuPath>(k))) top = static_cast<CpuPath>(k);
    return top;
}

CpuFeatures detect() {
    CpuFeatures f;
#if defined(VORN_HAS_CPUID)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    const unsigned ecx1 = c, edx1 = d;
    unsigned family = (a >> 8) & 0xFu;
    if (family == 0xFu) family += (a >> 20) & 0xFFu;
    // Leaf 1: SSE2 is EDX bit 26; SSSE3, SSE4.1 and MOVBE are ECX bits 9, 19 and 22.
    f.sse2 = (edx1 & (1u << 26)) != 0;
    f.sse41 = (ecx1 & (1u << 9)) != 0 && (ecx1 & (1u << 19)) != 0;
    // The wide registers need AVX (ECX bit 28) and a system that saves them: OSXSAVE (bit 27)
    // and XCR0 holding the SSE and AVX states (bits 1 and 2).
    bool wideRegisters = false;
    if ((ecx1 & (1u << 27)) != 0 && (ecx1 & (1u << 28)) != 0) {
        unsigned lo = 0, hi = 0;
        asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        wideRegisters = (lo & 6u) == 6u;
    }
    // Leaf 7: AVX2, BMI1 and BMI2 are EBX bits 5, 3 and 8. Leaf 0x80000001: LZCNT is ECX bit 5.
    unsigned ebx7 = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) ebx7 = b;
    const bool lzcnt = __get_cpuid(0x80000001u, &a, &b, &c, &d) && (c & (1u << 5)) != 0;
    f.avx2 = wideRegisters && (ebx7 & (1u << 5)) != 0;
    f.bmi2 = (ecx1 & (1u << 22)) != 0 && (ebx7 & 0x108u) == 0x108u && lzcnt;
    // PEXT is microcoded, and slower than the shifts it replaces, on AMD processors before
    // family 0x19 (and on their relatives): it counts only from Intel and from family 0x19 on.
    unsigned vendor[3] = {};
    __get_cpuid(0, &a, &vendor[0], &vendor[2], &vendor[1]);
    const bool intel = std::memcmp(vendor, "GenuineIntel", 12) == 0;
    f.pext = f.bmi2 && (intel || family >= 0x19);
#endif
    return f;
}

}  // namespace

const char* cpuPathName(CpuPath path) {
    const int k = static_cast<int>(path);
    return k >= 0 && k < kPathCount ? kPathNames[k] : "?";
}

bool CpuFeatures::has(CpuPath path) const {
    switch (path) {
        case CpuPath::Generic: return true;
        case CpuPath::Sse2: return sse2;
        case CpuPath::Sse41: return sse41;
        case CpuPath::Avx2: return avx2;
        case CpuPath::Bmi2: return bmi2;
        case CpuPath::Pext: return pext;
    }
    return false;
}

const CpuFeatures& cpuDetected() {
    static const CpuFeatures features = detect();
    return features;
}

CpuFeatures limitCpu(const CpuFeatures& detected, const char* setting, std::string* complaint) {
    if (complaint) complaint->clear();
    if (!setting || !*setting) return detected;
    int named = -1;
    for (int k = 0; k < kPathCount; ++k)
        if (std::strcmp(setting, kPathNames[k]) == 0) named = k;
    if (named < 0) {
        if (complaint) {
            *complaint = std::string("VORN_CPU=") + setting + ": not a path (";
            for (int k = 0; k < kPathCount; ++k) *complaint += std::string(k ? ", " : "") + kPathNames[k];
            *complaint += std::string("); using ") + cpuPathName(highest(detected));
        }
        return detected;
    }
    const auto path = static_cast<CpuPath>(named);
    CpuFeatures f = detected;
    f.sse2 = f.sse2 && path >= CpuPath::Sse2;
    f.sse41 = f.sse41 && path >= CpuPath::Sse41;
    f.avx2 = f.avx2 && path >= CpuPath::Avx2;
    f.bmi2 = f.bmi2 && path >= CpuPath::Bmi2;
    f.pext = f.pext && path >= CpuPath::Pext;
    if (complaint && !detected.has(path))
        *complaint = std::string("VORN_CPU=") + setting + ": this processor cannot run the " + setting +
                     " path; using " + cpuPathName(highest(f));
    return f;
}

const CpuFeatures& cpu() {
    static const CpuFeatures features = [] {
        std::string complaint;
        const CpuFeatures f = limitCpu(cpuDetected(), std::getenv("VORN_CPU"), &complaint);
        if (!complaint.empty()) std::fprintf(stderr, "%s\n", complaint.c_str());
        return f;
    }();
    return features;
}

}  // namespace plat
