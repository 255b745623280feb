// The game's name stores behave as ordered maps from the names' bytes: checked against
// std::map over a long run of mixed operations (copies and moves among them) on names that
// begin one another, GBK bytes above 0x7F, the empty name and names longer than a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "NameStore.h"

namespace {

using Oracle = std::map<std::string, std::int32_t>;

// Copying the store in iteration order and comparing it with std::map's sorted order checks both
// the entries and their order.
std::vector<std::pair<std::string, std::int32_t>> Entries(const CNameStore& store) {
    return {store.begin(), store.end()};
}
std::vector<std::pair<std::string, std::int32_t>> Entries(const Oracle& map) { return {map.begin(), map.end()}; }

TEST(NameStore, ActsAsAnOrderedMapOfTheNamesBytes) {
    const std::vector<std::string> names = {
        "",       "Mira",  "Mir",  "Mira2", "mira",   "\xC1\xE1\xC0\xBC", "\xC1\xE1", "\x7F",  "\x80",
        "Z",      "a",     " ",    "Anya",  "Brisa",  std::string(29, '\xFE'), std::string(40, 'w'), "wolves",
        std::string(300, 'L')};
    // The fixed seed 7 gives the same run every time, so the step number in a failure message
    // reproduces it.
    std::mt19937 random(7);
    // Names are drawn with repetition, so most steps hit a name already stored and test overwrite,
    // find and count on present keys.
    auto pick = [&] { return names[random() % names.size()]; };
    CNameStore store;
    Oracle oracle;
    for (int step = 0; step < 4000; ++step) {
        const std::string name = pick();
        // random() % 2001 gives 0..2000, so values run from -1000 to 1000.
        const auto value = static_cast<std::int32_t>(random() % 2001) - 1000;
        std::string what;
        // Of ten outcomes, three set, one raises, two append, one finds, one reads with at, one
        // copies and the default (9 only) moves.
        switch (random() % 10) {
        case 0:
        case 1:
        case 2:
            what = "set";
            store[name] = value;
            oracle[name] = value;
            break;
        case 3:
            what = "raise";
            // On an absent name std::map's operator[] inserts 0 before adding, so the store must
            // create the entry with 0 as well.
            store[name] += value;
            oracle[name] += value;
            break;
        case 4:
        case 5:
            what = "append";
            // The oracle treats Append as assignment, so Append must leave name mapped to value
            // whether or not it was already there.
            store.Append(name, value);
            oracle[name] = value;
            break;
        case 6: {
            what = "find";
            const auto it = store.find(name);
            const auto expected = oracle.find(name);
            ASSERT_EQ(it == store.end(), expected == oracle.end()) << name;
            if (it != store.end()) {
                EXPECT_EQ(it->first, name);
                EXPECT_EQ(it->second, expected->second);
            }
            EXPECT_EQ(store.count(name), oracle.count(name));
            break;
        }
        case 7:
            what = "at";
            if (oracle.count(name))
                EXPECT_EQ(store.at(name), oracle.at(name));
            else
                EXPECT_THROW(store.at(name), std::out_of_range);
            break;
        case 8: {
            // A copy holds its own names: the store copied back from it outlives it.
            what = "copy";
            const CNameStore copy(store);
            // Clearing the original before assigning back shows the copy did not share its names
            // with it.
            store.clear();
            store = copy;
            break;
        }
        default:
            what = "move";
            {
                CNameStore moved(std::move(store));
                ASSERT_TRUE(store.empty());
                store = std::move(moved);
            }
            // One move in twenty also clears both stores, so emptying and refilling is tested
            // across the run.
            if (random() % 20 == 0) {
                what = "clear";
                store.clear();
                oracle.clear();
            }
        }
        ASSERT_EQ(Entries(store), Entries(oracle)) << "after " << what << " \"" << name << "\" at step " << step;
        ASSERT_EQ(store.size(), oracle.size());
        ASSERT_EQ(store.empty(), oracle.empty());
    }
}

TEST(NameStore, AListKeepsTheFirstValueOfANameAndStoresCompareByTheirEntries) {
    const CNameStore store = {{"Mira", 3}, {"Anya", 1}, {"Mira", 9}};
    // std::map built from a list keeps the first "Mira", so this checks the store does the same:
    // Mira stays 3.
    EXPECT_EQ(Entries(store), Entries(Oracle{{"Mira", 3}, {"Anya", 1}, {"Mira", 9}}));
    // Equality compares entries, not the order of the list the stores were built from.
    EXPECT_EQ(store, (CNameStore{{"Anya", 1}, {"Mira", 3}}));
    EXPECT_NE(store, (CNameStore{{"Anya", 1}, {"Mira", 4}}));
    EXPECT_NE(store, (CNameStore{{"Anya", 1}}));
    // A look-up adds nothing.
    EXPECT_EQ(store.find("Brisa"), store.end());
    EXPECT_EQ(store.size(), 2u);
}

}  // namespace
