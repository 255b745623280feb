// A package whose one entry claims an unpacked size its stored bytes cannot give, as a hostile
// package would to make a reader allocate memory for bytes that are not there.
#pragma once

#include <cstdint>
#include <cstdio>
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

// The package of the one entry `text`, followed by some 150 KB of comment lines (`comment` and
// numbers that repeat little), which the writer stores as about 90 KB of LZ77 blocks, with
// `claimed` in place of the unpacked size: stored bytes enough for blocks of 1 GiB, so that
// the reader's own check of what blocks can unpack to lets such a claim through.
inline std::string compressedPackageClaiming(const std::string& entry, std::string text, const std::string& comment,
                                             std::uint32_t claimed) {
    std::uint32_t state = 12345;
    char number[16];
    while (text.size() < 150000) {
        text += comment;
        for (int k = 0; k < 4; ++k) {
            state = state * 1664525u + 1013904223u;
            std::snprintf(number, sizeof number, " %08x", state);
            text += number;
        }
        text += "\r\n";
    }
    return packageClaiming(entry, text, claimed);
}

}  // namespace testsupport
