// Reviewed snapshots: a picture compared pixel for pixel with the PNG kept as
// tests/snapshots/<name>.png, or written there anew when VORN_UPDATE_SNAPSHOTS is set (and then
// looked at before it is committed).
#pragma once

#include <string>

#include "Png.h"

namespace testsupport {

// A test failure when the picture differs from the kept one in size or in any pixel (the
// picture is then written beside the build as <name>.actual.png) or when the kept one cannot
// be read.
void ExpectSnapshot(const RgbImage& image, const std::string& name);

}  // namespace testsupport
