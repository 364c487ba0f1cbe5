// Level table: edge records, hand-typed spot checks per world group, and the table's invariants.
#include "play/level_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sumfall::play {
namespace {

// The id packs world and level as world * 100 + n, so 1218 means world 12, level 18. Orders are
// listed from slot 1 without gaps, and no more than a record has slots, since extra ones would not
// be compared.
struct Expected {
    int id;
    int moves;
    std::vector<Order> orders;  // slots 1.. in order; the rest must be empty
};

void expect_record(const Expected& want) {
    SCOPED_TRACE("level " + std::to_string(want.id));
    // Undoes the packing: 1218 / 100 gives world 12 and 1218 % 100 gives level 18.
    const auto record = find_level(want.id / 100, want.id % 100);
    // Must come before the optional is dereferenced. A failure leaves this helper only, so the
    // caller's loop still checks its remaining rows.
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->moves, want.moves);
    for (std::size_t k = 0; k < record->orders.size(); ++k) {
        // Slots past the expected list are held against a default Order, so the row for 101 also
        // demands that slots 2 to 5 are empty.
        const Order expected = k < want.orders.size() ? want.orders[k] : Order{};
        EXPECT_EQ(record->orders[k].target, expected.target) << "slot " << k + 1;
        EXPECT_EQ(record->orders[k].count, expected.count) << "slot " << k + 1;
    }
}

TEST(LevelTable, EdgeRecords) {
    const std::vector<Expected> cases = {
        {101, 10, {{5, 2}}},    // one order, four empty slots
        {617, 10, {{15, 10}}},  // the largest count
        {918, 50, {{20, 5}}},   // the largest budget
        {1218, 50, {{20, 5}}},  // world 12 shares world 9's records
        {118, 10, {{5, 2}, {10, 1}, {12, 1}}},
    };
    for (const auto& c : cases) expect_record(c);
    // Two missing records would compare equal as well; the loop above has already looked up both
    // 918 and 1218.
    EXPECT_EQ(find_level(12, 18), find_level(9, 18));
}

TEST(LevelTable, SpotChecksPerWorldGroup) {
    const std::vector<Expected> cases = {
        {107, 10, {{5, 1}, {6, 1}, {7, 1}, {8, 1}}},
        {407, 10, {{5, 1}, {6, 1}, {7, 1}, {8, 1}}},
        {1017, 10, {{7, 2}, {14, 1}}},
        {712, 10, {{20, 1}}},
        {205, 25, {{5, 8}, {10, 4}, {15, 2}, {20, 1}}},
        {216, 12, {{6, 2}, {9, 2}, {12, 2}, {15, 1}, {16, 1}}},
        {301, 2, {{5, 1}, {7, 1}}},
        {316, 3, {{6, 1}, {9, 1}, {12, 1}}},
        {504, 15, {{15, 2}, {33, 1}, {60, 1}}},
        {518, 12, {{21, 1}, {75, 1}}},
        {613, 15, {{41, 1}, {43, 1}, {45, 1}}},
        {618, 25, {{99, 1}}},
        {803, 9, {{7, 1}, {8, 1}, {10, 1}, {21, 1}, {25, 1}}},
        {817, 11, {{11, 2}, {12, 2}, {14, 2}, {36, 1}}},
        {904, 2, {{15, 1}, {20, 1}}},
        {914, 25, {{50, 1}, {75, 1}, {99, 1}}},
        {1206, 15, {{30, 3}}},
        {1217, 20, {{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}}},
        {1104, 14, {{15, 2}, {30, 2}, {60, 1}}},
        {1114, 13, {{5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}},
        {1118, 15, {{18, 3}, {89, 1}}},
    };
    for (const auto& c : cases) expect_record(c);
}

TEST(LevelTable, NothingOutsideTheTable) {
    // Pairs are passed directly because an id could not express them: world 1 with n -1 would pack
    // to 99 and unpack as world 0, level 99.
    const std::vector<std::pair<int, int>> outside = {
        {1, 0}, {1, 19}, {0, 1}, {13, 1}, {12, 0}, {12, 19}, {-1, 5}, {1, -1}, {20, 1},
    };
    for (const auto& [world, n] : outside) {
        EXPECT_FALSE(find_level(world, n).has_value()) << "world " << world << " n " << n;
    }
}

TEST(LevelTable, EveryRecordIsWellFormed) {
    for (int world = 1; world <= world_count; ++world) {
        for (int n = 1; n <= levels_per_world; ++n) {
            SCOPED_TRACE("level " + std::to_string(world * 100 + n));
            const auto record = find_level(world, n);
            ASSERT_TRUE(record.has_value());
            EXPECT_GE(record->moves, 2);
            EXPECT_LE(record->moves, 50);

            // Counts the filled slots at the front, stopping at the first count of zero or less: 1
            // for level 101, 4 for level 107. The size test comes first so that a record with all
            // slots filled is not read past its end.
            std::size_t open = 0;
            while (open < record->orders.size() && record->orders[open].count > 0) ++open;
            EXPECT_GE(open, 1u);
            std::set<int> targets;
            for (std::size_t k = 0; k < record->orders.size(); ++k) {
                const Order& order = record->orders[k];
                if (k < open) {
                    EXPECT_GE(order.target, 5);
                    EXPECT_LE(order.target, 99);
                    // No lower bound is needed here, as the scan above admits only counts over 0.
                    EXPECT_LE(order.count, 10);
                    // insert reports false in second when the target is already in the set, which
                    // is how a repeated order shows up.
                    EXPECT_TRUE(targets.insert(order.target).second)
                        << "target " << order.target << " ordered twice";
                } else {
                    // No gaps: everything after the first empty slot is empty.
                    EXPECT_EQ(order, Order{}) << "slot " << k + 1;
                }
            }
        }
    }
}

TEST(LevelTable, SharedWorldsMatchAndOthersDiffer) {
    // Dereferences without a check, so it relies on a record for each level of the worlds listed
    // below.
    auto world_records = [](int world) {
        std::vector<LevelRecord> records;
        for (int n = 1; n <= levels_per_world; ++n) records.push_back(*find_level(world, n));
        return records;
    };
    // Worlds in one group share every record; worlds of different groups share none of their
    // whole lists.
    const std::vector<std::vector<int>> groups = {
        {1, 4, 7, 10}, {2}, {3}, {5}, {6}, {8}, {9, 12}, {11},
    };
    // The first world stands for its group. Members are compared with it, and then it is compared
    // with the first world of each later group, so 8 groups give 28 pairs. One differing record is
    // enough to tell two lists apart.
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (int world : groups[g]) {
            EXPECT_EQ(world_records(world), world_records(groups[g][0])) << "world " << world;
        }
        for (std::size_t h = g + 1; h < groups.size(); ++h) {
            EXPECT_NE(world_records(groups[g][0]), world_records(groups[h][0]))
                << "worlds " << groups[g][0] << " and " << groups[h][0];
        }
    }
}

}  // namespace
}  // namespace sumfall::play
