// The sprite manifest's lines: comments, blanks and spacing are skipped, and a line that is not
// `name frames width height origin_x origin_y` names itself.
#include "runtime/sprites.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace rt = sumfall::rt;

TEST(SpriteManifest, ReadsEveryLineOfSixFields) {
    const auto set = rt::SpriteSet::parse(
        "# a comment\n"
        "\n"
        "spr_a 2 60 60 30 30\n"
        "\tspr_b\t1  12.5 7 -3.25 0   # tail comment\r\n"
        "spr_c 3 1e1 2 0 0",  // the last line without its newline
        "sprites.txt");
    const auto& a = set.get("spr_a");
    EXPECT_EQ(a.frames, 2);
    EXPECT_EQ(a.width, 60);
    EXPECT_EQ(a.origin_y, 30);
    const auto& b = set.get("spr_b");
    EXPECT_EQ(b.frames, 1);
    EXPECT_EQ(b.width, 12.5);
    EXPECT_EQ(b.height, 7);
    EXPECT_EQ(b.origin_x, -3.25);
    EXPECT_EQ(set.get("spr_c").width, 10);
    EXPECT_EQ(set.find("spr_d"), nullptr);
}

TEST(SpriteManifest, NamesTheLineThatIsNotSixFields) {
    for (const char* bad : {"spr_x 2 60 60 30", "spr_x 0 60 60 30 30", "spr_x two 60 60 30 30",
                            "spr_x 2 60 60 30 30 7", "spr_x 2 6O 60 30 30", "spr_x 2.5 60 60 30 30",
                            "spr_x 2 nan 60 30 30"}) {
        try {
            rt::SpriteSet::parse(std::string("spr_ok 1 1 1 0 0\n\n") + bad + "\n", "m.txt");
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "m.txt:3: expected `name frames width height origin_x origin_y`") << bad;
        }
    }
}
