/*
 * Compares a picture pixel by pixel with its kept PNG under tests/snapshots. On any mismatch it
 * writes the picture as <name>.actual.png in the build folder and reports a failure.
 */
#include "Snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TestSupport.h"

namespace testsupport {

void ExpectSnapshot(const RgbImage& image, const std::string& name) {
    const std::string snapshot = sourceDir() + "/tests/snapshots/" + name + ".png";
    // When VORN_UPDATE_SNAPSHOTS is set to any value, the kept file is overwritten and nothing is
    // compared.
    if (std::getenv("VORN_UPDATE_SNAPSHOTS")) {
        EXPECT_TRUE(writePng(snapshot, image)) << "could not write " << snapshot;
        return;
    }
    RgbImage expected;
    if (!readPng(snapshot, expected)) {
        ADD_FAILURE() << "cannot read the snapshot " << snapshot;
        return;
    }
    std::size_t differing = 0;
    const bool sameSize = expected.width == image.width && expected.height == image.height &&
                          expected.rgb.size() == image.rgb.size();
    // Pixels are compared only when the sizes match; a three-byte pixel counts once however many
    // of its channels differ.
    if (sameSize)
        for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3)
            differing += std::memcmp(&image.rgb[i], &expected.rgb[i], 3) != 0;
    if (sameSize && differing == 0) return;
    const std::string actual = buildDir() + "/" + name + ".actual.png";
    writePng(actual, image);
    if (!sameSize)
        ADD_FAILURE() << name << ": " << image.width << "x" << image.height << ", the snapshot " << snapshot << " is "
                      << expected.width << "x" << expected.height << "; see " << actual;
    else
        ADD_FAILURE() << name << ": " << differing << " pixels differ from " << snapshot << "; see " << actual;
}

}  // namespace testsupport
