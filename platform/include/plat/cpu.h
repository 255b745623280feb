// The processor features that the pixel rows (blits, picture rows, screen effects) and the
// LZ77 decoder choose their loops by: asked of the processor once, for the whole program.
#pragma once

#include <string>

namespace plat {

// The processor paths in order; each may use what the ones before it use. VORN_CPU names one of
// them ("generic", "sse2", "sse41", "avx2", "bmi2", "pext") to run nothing above it, so that a
// test or a measurement can force a slower path on a machine that has a faster one.
enum class CpuPath { Generic, Sse2, Sse41, Avx2, Bmi2, Pext };

const char* cpuPathName(CpuPath path);

// Which of the paths above the plain code may run. Each stands for the instructions its loops
// use; a path the processor lacks is never set.
struct CpuFeatures {
    bool sse2 = false;   // SSE2 (every x86-64 has it)
    bool sse41 = false;  // SSSE3 and SSE4.1
    bool avx2 = false;   // AVX2, with the system saving the wide registers
    bool bmi2 = false;   // LZCNT, BMI1, BMI2 and MOVBE
    bool pext = false;   // BMI2's PEXT where it is fast (not microcoded)

    bool has(CpuPath path) const;
    friend bool operator==(const CpuFeatures&, const CpuFeatures&) = default;
};

// What this processor has (all false on other processors than x86-64), asked once.
const CpuFeatures& cpuDetected();

// What the code uses: cpuDetected() lowered by VORN_CPU, which is read once, at the first call.
// A value that names no path, or a path this processor cannot run, gets a line on stderr; the
// code then runs the paths the processor has below the one named (all of them for an unknown
// name).
const CpuFeatures& cpu();

// The rule of that lowering: the paths of `detected` at or below the one `setting` names (all of
// them when it is null or empty). Sets `complaint` (when given) to the line for stderr, or
// clears it.
CpuFeatures limitCpu(const CpuFeatures& detected, const char* setting, std::string* complaint);

}  // namespace plat
