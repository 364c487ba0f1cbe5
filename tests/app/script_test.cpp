// The input script: parsing, and playback into one input frame per frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/script.hpp"
#include "scratch_folder.hpp"

namespace sumfall::app {
namespace {

std::vector<rt::InputFrame> play(const std::string& text, unsigned long frames) {
    const Script s = Script::parse(text);
    ScriptPlayer p(s);
    std::vector<rt::InputFrame> out;
    for (unsigned long f = 1; f <= frames; ++f) out.push_back(p.next(f));
    return out;
}

TEST(AppScript, PointerPressHeldMoveRelease) {
    const auto in = play(
        "# drag a block\n"
        "2 press 30 750   # down\n"
        "4 move 90.5 750\n"
        "5 release 91 740\n",
        6);
    // frame 1: nothing yet, online by default
    EXPECT_FALSE(in[0].pressed || in[0].held || in[0].released);
    EXPECT_TRUE(in[0].online);
    // frame 2: pressed and held
    EXPECT_TRUE(in[1].pressed);
    EXPECT_TRUE(in[1].held);
    EXPECT_EQ(in[1].x, 30);
    EXPECT_EQ(in[1].y, 750);
    EXPECT_EQ(in[1].window_y, 750);
    // frame 3: still held where it was, no new press
    EXPECT_FALSE(in[2].pressed);
    EXPECT_TRUE(in[2].held);
    EXPECT_EQ(in[2].x, 30);
    // frame 4: moved while held
    EXPECT_TRUE(in[3].held);
    EXPECT_EQ(in[3].x, 90.5);
    // frame 5: released, not held
    EXPECT_TRUE(in[4].released);
    EXPECT_FALSE(in[4].held);
    EXPECT_EQ(in[4].x, 91);
    EXPECT_EQ(in[4].y, 740);
    // frame 6: released only once; the position stays
    EXPECT_FALSE(in[5].released || in[5].held || in[5].pressed);
    EXPECT_EQ(in[5].x, 91);
}

TEST(AppScript, SeveralActionsOnOneFrameApplyInFileOrder) {
    const auto tap = play("1 press 10 20\n1 release 10 20\n", 2);
    EXPECT_TRUE(tap[0].pressed);
    EXPECT_TRUE(tap[0].released);
    EXPECT_FALSE(tap[0].held);
    EXPECT_FALSE(tap[1].pressed || tap[1].released || tap[1].held);

    const auto retap = play("1 press 5 5\n3 release 5 5\n3 press 50 60\n", 3);
    EXPECT_TRUE(retap[2].released);
    EXPECT_TRUE(retap[2].pressed);
    EXPECT_TRUE(retap[2].held);
    EXPECT_EQ(retap[2].x, 50);

    // Lines out of frame order still play at their frame, file order kept within a frame.
    const auto sorted = play("3 move 1 1\n2 move 7 7\n3 move 2 2\n", 3);
    EXPECT_EQ(sorted[1].x, 7);
    EXPECT_EQ(sorted[2].x, 2);
}

// A press is seen at its own point: moves after it on its frame are the next frame's, and so
// is what follows them. Moves before a press, and a tap on one frame, stay in their frame.
TEST(AppScript, MovesAfterAPressOnItsFrameWaitForTheNext) {
    const auto flick =
        play("2 press 30 750\n2 move 200 750\n2 move 300 760\n2 keyup back\n3 move 400 750\n", 4);
    EXPECT_TRUE(flick[1].pressed && flick[1].held);
    EXPECT_EQ(flick[1].x, 30);
    EXPECT_EQ(flick[1].y, 750);
    EXPECT_TRUE(flick[1].key_up(rt::Key::back)) << "keys are not held back";
    EXPECT_FALSE(flick[2].pressed);
    EXPECT_TRUE(flick[2].held);
    EXPECT_EQ(flick[2].x, 400);
    EXPECT_EQ(flick[3].x, 400);

    const auto through = play("1 press 1 1\n1 move 2 2\n1 release 3 3\n", 3);
    EXPECT_TRUE(through[0].pressed && !through[0].released);
    EXPECT_EQ(through[0].x, 1);
    EXPECT_TRUE(through[1].released && !through[1].held && !through[1].pressed);
    EXPECT_EQ(through[1].x, 3);

    const auto hover = play("1 move 9 9\n1 press 30 40\n1 release 30 40\n", 2);
    EXPECT_TRUE(hover[0].pressed && hover[0].released);
    EXPECT_EQ(hover[0].x, 30);
    EXPECT_FALSE(hover[1].pressed || hover[1].released);

    const Script s = Script::parse("1 press 5 5\n1 move 6 6\n");
    ScriptPlayer p(s);
    p.next(1);
    EXPECT_TRUE(p.pointer_waiting());
    EXPECT_EQ(p.next(2).x, 6);
    EXPECT_FALSE(p.pointer_waiting());
}

TEST(AppScript, KeysBelongToTheirFrameOnlineAndAdStatusPersist) {
    const Script s = Script::parse(
        "1 keydown back\n1 keyup f2\n2 online 0\n3 ad-status Not Ready\n4 online 1\n5 ad-status "
        "auto\n");
    ScriptPlayer p(s);
    auto f1 = p.next(1);
    EXPECT_TRUE(f1.key_down(rt::Key::back));
    EXPECT_TRUE(f1.key_up(rt::Key::f2));
    EXPECT_FALSE(f1.key_down(rt::Key::home));
    auto f2 = p.next(2);
    EXPECT_FALSE(f2.key_down(rt::Key::back));
    EXPECT_FALSE(f2.online);
    EXPECT_FALSE(p.ad_status());
    auto f3 = p.next(3);
    EXPECT_FALSE(f3.online);
    EXPECT_EQ(p.ad_status(), "Not Ready");
    EXPECT_TRUE(p.next(4).online);
    EXPECT_EQ(p.ad_status(), "Not Ready");
    p.next(5);
    EXPECT_FALSE(p.ad_status());
    EXPECT_EQ(s.last_frame(), 5u);
}

TEST(AppScript, BadLinesNameTheLine) {
    struct Case {
        std::string text, names;
    };
    const std::vector<Case> cases = {
        {"press 1 2\n", "t.txt:1"},
        {"0 press 1 2\n", "t.txt:1"},
        {"# ok\n\n1 jump 1 2\n", "t.txt:3"},
        {"1 press 1\n", "t.txt:1"},
        {"1 press 1 2 3\n", "t.txt:1"},
        {"1 move a 2\n", "t.txt:1"},
        {"1 keydown space\n", "space"},
        {"1 keyup\n", "t.txt:1"},
        {"1 online 2\n", "t.txt:1"},
        {"1 ad-status\n", "t.txt:1"},
        {"1\n", "t.txt:1"},
        {"1.5 press 1 2\n", "t.txt:1"},
        {"99999999999999999999999 press 1 2\n", "t.txt:1"},
        // Positions beyond any view, or no number at all, are refused with the bound.
        {"1 press 1e12 5\n", "1000000"},
        {"1 move 5 -1000000.5\n", "1000000"},
        {"1 release inf 2\n", "t.txt:1"},
        {"1 press 1 nan\n", "t.txt:1"},
    };
    for (const Case& c : cases) {
        try {
            Script::parse(c.text, "t.txt");
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const OptionError& e) {
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(Script::parse("1 press -1000000 1000000\n2 release 1e6 -1e6\n"));
}

std::string load_error(const std::string& path) {
    try {
        Script::load(path);
    } catch (const OptionError& e) {
        return e.message();
    }
    return "loaded";
}

TEST(AppScript, AFileThatCannotBeReadInFullIsRefusedWithItsReason) {
    test::ScratchFolder dir("sumfall-script");
    struct Case {
        std::string path, names;
    };
    std::vector<Case> cases = {
        {"/no/such/script.txt", "No such file or directory"},
        {dir.path().string(), "Is a directory"},
        {"/dev/zero", "larger than 4 MiB"},  // endless: refused at the bound, not at the end
    };
    // Reading at offset 0 of a process's memory fails: a read error mid-way, not an empty file.
    if (std::filesystem::exists("/proc/self/mem"))
        cases.push_back({"/proc/self/mem", "Input/output error"});
    for (const Case& c : cases) {
        const std::string msg = load_error(c.path);
        EXPECT_NE(msg.find(c.names), std::string::npos) << c.path << ": " << msg;
        EXPECT_NE(msg.find("--script"), std::string::npos) << msg;
    }

    // The bound itself: a script of exactly that size loads, one byte more does not.
    const auto file = dir.path() / "big.txt";
    std::string text = "1 press 1 2\n";
    text.resize(Script::max_script_bytes, ' ');
    { std::ofstream(file, std::ios::binary) << text; }
    EXPECT_EQ(Script::load(file.string()).actions().size(), 1u);
    { std::ofstream(file, std::ios::binary | std::ios::app) << ' '; }
    EXPECT_NE(load_error(file.string()).find("larger than 4 MiB"), std::string::npos);
}

}  // namespace
}  // namespace sumfall::app
