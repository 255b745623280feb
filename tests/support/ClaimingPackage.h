// A package whose one entry claims an unpacked size its stored bytes cannot give, as a hostile
// package would to make a reader allocate memory for bytes that are not there.
#pragma once

#include <cstdint>
#include <string>

#include "PackageWriter.h"
#include "QpkFormat.h"
#include "plat/bytes.h"

namespace testsupport {

// The package of the one entry (at the package root, so that its record comes first, stored
// raw or in blocks as the writer chose) with `claimed` in place of the record's unpacked size.
inline std::string packageClaiming(const std::string& entry, const std::string& bytes, std::uint32_t claimed) {
    std::string package = tools::packageBytes(tools::treeFromEntries({{entry, bytes}}));
    auto* record = reinterpret_cast<unsigned char*>(package.data()) + qpk::kHeaderSize;
    plat::le::put32(record + qpk::kRecordUnpacked, claimed);
    return package;
}

}  // namespace testsupport
