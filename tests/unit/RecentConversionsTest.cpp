// The real audio device's kept sound conversions: a sound loaded again with the same format and
// bytes takes the conversion made before; different bytes of the same size, or the same bytes in
// another format, are converted anew; the oldest make room past the limits, and a conversion in
// use outlives its leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecentConversions.h"

namespace {

// A conversion as large as its source, unless told otherwise.
struct Converted {
    std::string bytes;
};

class RecentConversionsTest : public ::testing::Test {
protected:
    // The conversion of the bytes under the key, counting the conversions made.
    std::shared_ptr<const Converted> get(std::uint64_t key, const std::string& bytes) {
        return kept.get(key, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), [&] {
            ++made;
            return std::make_shared<const Converted>(Converted{bytes});
        });
    }
    // Three sounds of four bytes (eight bytes held each).
    plat::sdl::RecentConversions<Converted> kept{3, 24};
    int made = 0;
};

TEST_F(RecentConversionsTest, OnlyTheSameBytesInTheSameFormatTakeAKeptConversion) {
    const auto first = get(1, "abcd");
    EXPECT_EQ(get(1, "abcd"), first);
    EXPECT_EQ(made, 1);
    struct Case {
        std::uint64_t key;
        const char* bytes;
    };
    const Case others[] = {{1, "abce"}, {1, "abc"}, {2, "abcd"}, {1, ""}};
    for (const Case& c : others) {
        const int before = made;
        const auto other = get(c.key, c.bytes);
        EXPECT_EQ(made, before + 1) << c.key << " " << c.bytes;
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->bytes, c.bytes);
        EXPECT_NE(other, first);
    }
}

TEST_F(RecentConversionsTest, TheOldestLeaveWhenTheLimitsArePassedAndLiveOnWhereHeld) {
    const auto a = get(1, "aaaa");
    get(1, "bbbb");
    get(1, "cccc");
    get(1, "aaaa");  // used again: now the newest
    EXPECT_EQ(made, 3);
    get(1, "dddd");  // a fourth sound: "bbbb" leaves, the oldest
    EXPECT_EQ(kept.size(), 3u);
    get(1, "bbbb");
    EXPECT_EQ(made, 5);
    // 24 bytes held at most: a long sound pushes out what it needs, one beyond the limit is
    // converted each time and not kept.
    get(1, "eeeeeeeeee");
    EXPECT_EQ(kept.size(), 1u);
    const int before = made;
    get(1, "fffffffffffff");
    get(1, "fffffffffffff");
    EXPECT_EQ(made, before + 2);
    kept.clear();
    EXPECT_EQ(kept.size(), 0u);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bytes, "aaaa");  // still held here
}

// A sound at a low sample rate converts to many times its bytes: what is kept is bounded by what
// the conversions hold, not by the sources alone.
TEST_F(RecentConversionsTest, TheBoundCountsTheConversionsBytes) {
    int big = 0;
    auto getBig = [&](const char* source, std::size_t convertedBytes) {
        return kept.get(1, reinterpret_cast<const unsigned char*>(source), std::strlen(source), [&] {
            ++big;
            return std::make_shared<const Converted>(Converted{std::string(convertedBytes, 'x')});
        });
    };
    get(1, "aaaa");
    getBig("ab", 30);  // 32 bytes held: more than the bound, converted each time, not kept
    getBig("ab", 30);
    EXPECT_EQ(big, 2);
    EXPECT_EQ(kept.size(), 1u);
    getBig("cd", 18);  // 20 bytes held: "aaaa" makes room
    EXPECT_EQ(kept.size(), 1u);
    getBig("cd", 18);
    EXPECT_EQ(big, 3);
}

TEST_F(RecentConversionsTest, AFailedConversionIsNotKept) {
    auto failed = kept.get(1, reinterpret_cast<const unsigned char*>("xyz"), 3, [&] {
        ++made;
        return std::shared_ptr<const Converted>();
    });
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(kept.size(), 0u);
    EXPECT_NE(get(1, "xyz"), nullptr);
    EXPECT_EQ(made, 2);
}

}  // namespace
