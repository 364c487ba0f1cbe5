// Snapshots: a game put back as it was runs on exactly as the original did, trace line for
// trace line; kinds that cannot be copied and snapshots of another world are refused.
#include "runtime/snapshot.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/trace.hpp"
#include "scenario.hpp"

namespace sumfall::test {
namespace {

// A level of world 10 (plain, multiplier, red and solid blocks): the card up for 40 frames
// with its timers drawing numbers, then a push every 25 frames somewhere on the board.
rt::InputFrame input_at(unsigned long f) {
    if (f == 40) return pointer(240, 400, true, false);
    if (f == 41) return pointer(240, 400, false, true);
    if (f < 100) return pointer(240, 400, false, false, false);
    const unsigned long k = (f - 100) / 25, step = (f - 100) % 25;
    const double x = 30 + 60 * static_cast<double>(k % 7),
                 y = 750 - 60 * static_cast<double>(k % 4);
    const double dx = k % 3 == 0 ? 45 : 0, dy = k % 3 == 1 ? 45 : (k % 3 == 2 ? -45 : 0);
    if (step == 0) return pointer(x, y, true, false);
    if (step == 1) return pointer(x + dx, y + dy, false, true, false);
    if (step == 2) return pointer(x + dx, y + dy, false, true);
    return pointer(x + dx, y + dy, false, false, false);
}

// Where two traces first part, shown briefly: whole lines run to many kilobytes.
std::string first_difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return "lengths differ";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        std::size_t at = 0;
        while (at < a[i].size() && at < b[i].size() && a[i][at] == b[i][at]) ++at;
        const std::size_t from = at > 60 ? at - 60 : 0;
        return "line " + std::to_string(i) + ": ..." + a[i].substr(from, 120) + " vs ..." +
               b[i].substr(from, 120);
    }
    return "";
}

std::vector<std::string> run_on(Scenario& s, int frames) {
    std::vector<std::string> lines;
    for (int i = 0; i < frames; ++i) {
        s.step(input_at(s.world().frame() + 1));
        lines.push_back(app::trace_line(s.game(), s.world().frame(), true));
    }
    return lines;
}

TEST(Snapshot, RestoredGameRunsOnAsTheOriginal) {
    ScenarioOptions o;
    o.start = "nivel_1000";
    o.set = {{"nivel", "1005"}};
    Scenario s{11, {}, o};
    run_on(s, 20);  // blocks falling, the card's timers running
    const Game::Snapshot snap = s.game().snapshot();
    const std::string at_snapshot = app::trace_line(s.game(), s.world().frame(), true);

    const auto original = run_on(s, 400);
    int merges = 0;
    for (auto& line : original) merges += line.find("sound_juntar") != std::string::npos;
    ASSERT_GT(merges, 3) << "the run should merge blocks, drawing red values anew";

    // Elsewhere entirely, then back: the same frames give the same lines, twice over.
    s.world().go_to("seleccion_mundo");
    s.step(pointer(0, 0, false, false, false));
    ASSERT_EQ(s.screen(), "seleccion_mundo");
    for (int again = 0; again < 2; ++again) {
        s.game().restore(snap);
        EXPECT_TRUE(app::trace_line(s.game(), s.world().frame(), true) == at_snapshot);
        EXPECT_EQ(first_difference(original, run_on(s, 400)), "") << "restore " << again + 1;
    }
}

struct Owner : rt::Owner {};

// Holds what cannot be copied, so snapshots must refuse it.
struct Unique : rt::Entity {
    static constexpr std::string_view kind = "unique";
    std::unique_ptr<int> handle = std::make_unique<int>(1);
};
struct Plain : rt::Entity {
    static constexpr std::string_view kind = "plain";
    int value = 3;
};

TEST(Snapshot, RefusesKindsThatCannotBeCopiedAndOtherWorlds) {
    Owner owner;
    rt::SpriteSet sprites;
    rt::World a{owner, sprites, 1}, b{owner, sprites, 1};
    a.add_screen("s", [](rt::World& w) { w.create<Plain>(1, 2).set_timer(3, 9); });
    b.add_screen("s", [](rt::World& w) { w.create<Unique>(0, 0); });
    a.start("s");
    b.start("s");

    const rt::WorldSnapshot snap = a.snapshot();
    a.first_of<Plain>()->value = 8;
    a.restore(snap);
    ASSERT_EQ(a.live_count(), 1u);
    EXPECT_EQ(a.first_of<Plain>()->value, 3);
    EXPECT_EQ(a.first_of<Plain>()->timer(3), 9);

    try {
        (void)b.snapshot();
        ADD_FAILURE() << "a kind holding a unique_ptr was copied";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("unique"), std::string::npos) << e.what();
    }
    EXPECT_THROW(b.restore(snap), std::logic_error);
}

}  // namespace
}  // namespace sumfall::test
