// The runtime's contract: phase order, creation, contacts, screens, freezing, view and random.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "runtime/snapshot.hpp"
#include "runtime/world.hpp"

namespace rt = sumfall::rt;

namespace {

// Counts the restart callbacks. GameStartRunsOnceForTheFirstScreen expects 1 after one start and
// one restart, so a plain start must not call it.
struct TestOwner : rt::Owner {
    int restarts = 0;
    void on_game_restart() override { ++restarts; }
};

// Member order matters: owner and sprites are handed to the world's constructor, so they stand
// before it and outlive it. The log is destroyed before the world, so no entity that refers to it
// may write to it from a destructor.
struct Fixture {
    TestOwner owner;
    // Four frames of 20 by 20 with the origin in the middle, so an entity using this sprite covers
    // 10 units to each side of its position.
    rt::SpriteSet sprites = rt::SpriteSet::parse("spr_box 4 20 20 10 10\n");
    rt::World world{owner, sprites, 7};
    std::vector<std::string> log;
};

// Logs every handler into the fixture's log as "<tag>:<handler>".
struct Probe : rt::Entity {
    static constexpr std::string_view kind = "probe";
    Probe(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    void on_create() override { log_.push_back(tag_ + ":create"); }
    void on_update() override { log_.push_back(tag_ + ":update"); }
    void on_draw() override { log_.push_back(tag_ + ":draw"); }
    void on_timer(int i) override { log_.push_back(tag_ + ":timer" + std::to_string(i)); }
    // Names the other entity of the pair, not this one. The serial tells two probes of the same
    // kind apart: "a:contact:probe2" is a meeting the entity with serial 2.
    void on_contact(rt::Entity& o) override {
        log_.push_back(tag_ + ":contact:" + std::string(o.kind()) + std::to_string(o.serial()));
    }
    void on_animation_end() override { log_.push_back(tag_ + ":animation_end"); }
    void on_game_start() override { log_.push_back(tag_ + ":game_start"); }
    std::vector<std::string>& log_;
    std::string tag_;
};

rt::InputFrame idle() { return {}; }

}  // namespace

// The expected log gives the order of phases: timers, updates, contacts, animation ends, draws.
// Within a phase entities go in creation order, and one phase finishes for both probes before the
// next begins.
TEST(Runtime, PhasesRunInOrderWithinAFrame) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        auto& p = w.create<Probe>(0, 0, f.log, "a");
        // A timer set to 1 fires in the very next frame, ahead of that frame's update.
        p.set_timer(0, 1);
        p.sprite = "spr_box";
        p.image_speed = 4;  // one full cycle a frame: the animation ends every frame
        p.takes_contacts = true;
        // Five units from the first probe, so the 20-wide boxes, -10 to 10 and -5 to 15, overlap
        // and both sides get a contact.
        auto& q = w.create<Probe>(5, 0, f.log, "b");
        q.sprite = "spr_box";
        q.takes_contacts = true;
    });
    f.world.start("s");
    // Drops the create and game_start lines logged by the start, so that only the handlers of one
    // frame are compared.
    f.log.clear();
    f.world.run_frame(idle());
    const std::vector<std::string> want{
        "a:timer0",         "a:update",        "b:update", "a:contact:probe2",
        "b:contact:probe1", "a:animation_end", "a:draw",   "b:draw"};
    EXPECT_EQ(f.log, want);
}

TEST(Runtime, GameStartRunsOnceForTheFirstScreen) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) { w.create<Probe>(0, 0, f.log, "a"); });
    f.world.start("s");
    EXPECT_EQ(f.log, (std::vector<std::string>{"a:create", "a:game_start"}));
    // Entering the same screen again makes a new probe, which logs its creation but no second
    // game_start. The log is not cleared in this test, so the counts below cover everything since
    // the start.
    f.world.go_to("s");
    f.world.run_frame(idle());
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "a:game_start"), 1);
    // A restart of the whole game, unlike a change of screen, counts as a new game start, so the
    // total rises to 2 once the next frame has run.
    f.world.restart_game();
    f.world.run_frame(idle());
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "a:game_start"), 2);
    EXPECT_EQ(f.owner.restarts, 1);
}

// An entity made inside a handler is created at once but joins from the next phase on.
struct Maker : rt::Entity {
    static constexpr std::string_view kind = "maker";
    explicit Maker(std::vector<std::string>& log) : log_(log) {}
    void on_update() override {
        // Without this guard the maker would add another child on every update.
        if (made_) return;
        made_ = true;
        log_.push_back("maker:before");
        world().create<Probe>(0, 0, log_, "child");
        log_.push_back("maker:after");
    }
    std::vector<std::string>& log_;
    bool made_ = false;
};

// The child's create line falls between the maker's two lines, so creation finishes inside the
// call. The child gets no update in this frame, since that phase was already running, but it does
// get a draw, after the older probe.
TEST(Runtime, CreationInsideAHandlerRunsAtOnceAndJoinsTheNextPhase) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        w.create<Maker>(0, 0, f.log);
        w.create<Probe>(0, 0, f.log, "later");
    });
    f.world.start("s");
    f.log.clear();
    f.world.run_frame(idle());
    const std::vector<std::string> want{"maker:before", "child:create", "maker:after",
                                        "later:update", "later:draw",   "child:draw"};
    EXPECT_EQ(f.log, want);
}

// Removes itself on its first contact, like a moving block.
struct SelfRemover : rt::Entity {
    static constexpr std::string_view kind = "remover";
    explicit SelfRemover(std::vector<std::string>& log) : log_(log) {}
    void on_create() override {
        use_box({-30, -30, 30, 30});
        takes_contacts = true;
    }
    void on_contact(rt::Entity& o) override {
        log_.push_back("remover:contact:" + std::string(o.kind()));
        // Removal only marks the entity here. The object must stay usable until the contact phase
        // ends, because the other side of the pair still receives it and reads its kind and its
        // removed flag.
        remove();
    }
    std::vector<std::string>& log_;
};

struct Absorber : rt::Entity {
    static constexpr std::string_view kind = "absorber";
    explicit Absorber(std::vector<std::string>& log) : log_(log) {}
    void on_create() override {
        use_box({-30, -30, 30, 30});
        takes_contacts = true;
    }
    void on_contact(rt::Entity& o) override {
        log_.push_back("absorber:contact:" + std::string(o.kind()) +
                       (o.removed() ? ":removed" : ""));
    }
    std::vector<std::string>& log_;
};

// The remover covers x from -30 to 30 and the absorbers -85 to -25 and 25 to 85, so it overlaps
// each by 5 while they stay clear of each other. The second pair is still delivered to both sides
// although the remover went in the first, and only afterwards does its count fall to 0.
TEST(Runtime, APairWhoseFirstEntityRemovesItselfStillReachesTheSecond) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        w.create<SelfRemover>(0, 0, f.log);
        w.create<Absorber>(-55, 0, f.log);
        w.create<Absorber>(55, 0, f.log);
    });
    f.world.start("s");
    f.world.run_frame(idle());
    const std::vector<std::string> want{
        "remover:contact:absorber", "absorber:contact:remover:removed", "remover:contact:absorber",
        "absorber:contact:remover:removed"};
    EXPECT_EQ(f.log, want);
    EXPECT_EQ(f.world.count("remover"), 0u);
    EXPECT_EQ(f.world.count("absorber"), 2u);
}

// A box holds its left and top edges but not its right and bottom ones. The block at (30, 750)
// covers x 0 to 60 and y 720 to 780, so a neighbour starting at x 60, or one ending at y 720,
// shares an edge with it without contact.
TEST(Runtime, HalfOpenBoxesOfNeighboursDoNotTouch) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        w.create<Absorber>(30, 750, f.log);
        w.create<Absorber>(90, 750, f.log);  // exactly 60 apart: just clear
        w.create<Absorber>(30, 690, f.log);
    });
    f.world.start("s");
    f.world.run_frame(idle());
    EXPECT_TRUE(f.log.empty());
    auto blocks = f.world.kinds({"absorber"});
    EXPECT_NE(f.world.find_at(30, 720, blocks), nullptr);    // top edge of the lower block
    EXPECT_NE(f.world.find_at(30, 719.5, blocks), nullptr);  // upper block, inside
    EXPECT_EQ(f.world.find_at(120, 750, blocks), nullptr);   // right edge is outside
    EXPECT_EQ(f.world.find_at(30, 780, blocks), nullptr);
}

// The grid index maps positions to cells in floating point before it picks a cell, so no
// position, however far or whatever its value, can overflow the cast.
TEST(Runtime, FarAndNonFinitePositionsNeitherBreakTheIndexNorHideNeighbours) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    auto blocks = [](Fixture& f) { return f.world.kinds({"absorber"}); };
    {
        Fixture f;  // an ordinary board: a small grid with 64-unit cells
        f.world.add_screen("s", [&](rt::World& w) { w.create<Absorber>(30, 750, f.log); });
        f.world.start("s");
        // With 64-unit cells, 1.5e11 falls near cell 2.34e9, just past the largest 32-bit signed
        // integer, 2147483647. The other values lie much further out or are not finite.
        for (double far : {1e12, -1e12, 1.5e11, 1e300, inf, -inf, nan}) {
            EXPECT_EQ(f.world.find_at(far, 750, blocks(f)), nullptr) << far;
            EXPECT_EQ(f.world.find_at(30, far, blocks(f)), nullptr) << far;
        }
        EXPECT_NE(f.world.find_at(30, 750, blocks(f)), nullptr);
    }
    for (double stray : {1e300, -1e300, inf, nan}) {
        Fixture f;  // one stray entity stretches the index's bounds beyond what a double spans
        f.world.add_screen("s", [&](rt::World& w) {
            w.create<Absorber>(stray, stray, f.log);
            w.create<Absorber>(-stray, 0, f.log);
            w.create<Absorber>(30, 750, f.log);
            w.create<Absorber>(60, 750, f.log);  // overlaps its neighbour
        });
        f.world.start("s");
        f.world.run_frame(idle());
        // The neighbours cover x 0 to 60 and 30 to 90, so they form one pair and each logs one
        // line. More than 2 would mean the pair was delivered twice or a stray took part.
        EXPECT_EQ(f.log.size(), 2u) << stray;  // the neighbours meet, each once
        EXPECT_NE(f.world.find_at(45, 750, blocks(f)), nullptr) << stray;
        EXPECT_EQ(f.world.find_at(1e12, 1e12, blocks(f)), nullptr) << stray;
    }
}

// Asks for two screens in one update, so that the later call has to replace the earlier one within
// a single handler.
struct Goer : rt::Entity {
    static constexpr std::string_view kind = "goer";
    void on_update() override {
        world().go_to("b");
        world().go_to("c");
    }
};
struct Late : rt::Entity {
    static constexpr std::string_view kind = "late";
    void on_update() override { world().go_to("d"); }
};

// Goer asks for b and then c, and Late, created after it, asks for d. Only d is entered and only
// one event is reported, so replaced requests must leave no trace: their setups never run.
TEST(Runtime, TheLastScreenRequestOfAFrameWinsAtItsEnd) {
    Fixture f;
    std::vector<std::string> entered;
    f.world.add_screen("a", [&](rt::World& w) {
        entered.push_back("a");
        w.create<Goer>(0, 0);
        w.create<Late>(0, 0);
    });
    // The name is captured by value because the loop variable is gone by the time the world calls
    // the setup.
    for (auto n : {"b", "c", "d"})
        f.world.add_screen(n, [&, n](rt::World&) { entered.push_back(n); });
    f.world.start("a");
    f.world.run_frame(idle());
    EXPECT_EQ(entered, (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(f.world.screen(), "d");
    ASSERT_EQ(f.world.events().events.size(), 1u);
    EXPECT_EQ(f.world.events().events[0].str("to"), "d");
    // An unknown name is refused at the call itself, not when the frame ends.
    EXPECT_THROW(f.world.go_to("nowhere"), std::invalid_argument);
}

struct Ticker : rt::Entity {
    static constexpr std::string_view kind = "ticker";
    void on_create() override { set_timer(0, 3); }
    void on_update() override { ++updates; }
    void on_timer(int) override { ++fired; }
    void on_draw() override { ++draws; }
    int updates = 0, fired = 0, draws = 0;
};

// One frame brings the timer from 3 to 2 and x to 2. Ten frozen frames change neither, where a
// moving entity would have reached 22. After the wake the timer needs exactly its two remaining
// frames to fire, and the updates go from 1 to 3.
TEST(Runtime, FrozenEntitiesKeepFieldsAndTheirTimersStandStill) {
    Fixture f;
    Ticker* t = nullptr;
    f.world.add_screen("s", [&](rt::World& w) { t = &w.create<Ticker>(0, 0); });
    f.world.start("s");
    t->hspeed = 2;
    f.world.run_frame(idle());  // timer 3 -> 2
    // Freezes the entities present at this moment. It is not a state of the world, which is why
    // the ticker created later still updates.
    f.world.freeze_all();
    for (int i = 0; i < 10; ++i) f.world.run_frame(idle());
    EXPECT_EQ(t->updates, 1);
    EXPECT_EQ(t->draws, 1);
    EXPECT_EQ(t->timer(0), 2);
    EXPECT_EQ(t->x(), 2);
    EXPECT_TRUE(t->frozen());
    // An entity made after the freeze runs normally.
    auto& fresh = f.world.create<Ticker>(0, 0);
    f.world.run_frame(idle());
    EXPECT_EQ(fresh.updates, 1);
    f.world.wake_all();
    f.world.run_frame(idle());
    f.world.run_frame(idle());
    EXPECT_EQ(t->fired, 1);  // the two frames it had left
    EXPECT_EQ(t->updates, 3);
}

// The pointer's y is 300 in the input plus the view's 120, so 420. The window position is passed
// on as given, without the offset.
TEST(Runtime, PointerPositionIncludesTheViewOffset) {
    Fixture f;
    f.world.add_screen("s", [](rt::World&) {});
    f.world.start("s");
    f.world.view_y = 120;
    rt::InputFrame in;
    in.pressed = in.held = true;
    in.x = 100;
    in.y = 300;
    in.window_y = 600;
    f.world.run_frame(in);
    EXPECT_EQ(f.world.pointer_x(), 100);
    EXPECT_EQ(f.world.pointer_y(), 420);
    EXPECT_EQ(f.world.input().window_y, 600);
}

// The old ticker and the moved view must both go. The count of 1 shows that the earlier entity is
// not kept beside the new one, and 0 updates that the new one is made after the frame's update
// phase.
TEST(Runtime, EnteringAScreenStartsAfresh) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        w.create<Ticker>(0, 0);
        w.layers[1] = {"spr_box", 0, 0, true};
    });
    f.world.start("s");
    f.world.view_y = 50;
    f.world.restart_screen();
    f.world.run_frame(idle());
    EXPECT_EQ(f.world.view_y, 0);
    EXPECT_EQ(f.world.count("ticker"), 1u);
    EXPECT_EQ(f.world.first_of<Ticker>()->updates, 0);
}

struct Drawer : rt::Entity {
    static constexpr std::string_view kind = "drawer";
    explicit Drawer(int n) : n_(n) {}
    // The number's text is a temporary that ends with this statement, yet the tests read it from
    // the draw list after the frame.
    void on_draw() override { world().draw_text(std::to_string(n_), nullptr, 0, 0); }
    int n_;
};

// Greater depth is drawn first, so 2 at depth 10 comes before 1 and 3, which tie at 0 and keep
// creation order. The last field of a layer decides its side: false puts it behind the entities,
// true in front.
TEST(Runtime, DrawsByDepthWithLayersAroundTheEntities) {
    Fixture f;
    f.world.add_screen("s", [&](rt::World& w) {
        w.create_named<Drawer>("drawer", 0, 0, 1).depth = 0;
        w.create_named<Drawer>("drawer", 0, 0, 2).depth = 10;
        w.create_named<Drawer>("drawer", 0, 0, 3).depth = 0;
        w.layers[0] = {"spr_box", 0, 0, false};
        w.layers[1] = {"spr_box", 0, 0, true};
    });
    f.world.start("s");
    f.world.run_frame(idle());
    std::vector<std::string> seen;
    for (auto& op : f.world.draw_list().ops) {
        if (auto* s = std::get_if<rt::SpriteOp>(&op))
            seen.push_back(s->from_corner ? "layer" : "?");
        if (auto* t = std::get_if<rt::TextOp>(&op)) seen.emplace_back(t->text);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"layer", "2", "1", "3", "layer"}));
}

// The order is kept from frame to frame: a change of depth, a newcomer, a removal, a freeze
// and a wake must each show in the next frame's order.
TEST(Runtime, TheDrawOrderFollowsWhatChangedSinceTheLastFrame) {
    Fixture f;
    std::vector<Drawer*> d;
    f.world.add_screen("s", [&](rt::World& w) {
        for (int n = 1; n <= 4; ++n) d.push_back(&w.create_named<Drawer>("drawer", 0, 0, n));
        d[3]->depth = -5;  // drawn last, though another comes after it
    });
    f.world.start("s");
    // Every call runs a whole frame, so it also applies pending removals. The pointer to an entity
    // removed before a call must not be used after it.
    auto order = [&] {
        f.world.run_frame(idle());
        std::string seen;
        for (auto& op : f.world.draw_list().ops)
            if (auto* t = std::get_if<rt::TextOp>(&op)) seen += t->text;
        return seen;
    };
    EXPECT_EQ(order(), "1234");
    d[3]->depth = 5;
    EXPECT_EQ(order(), "4123");
    d[1]->depth = 5;  // a tie with 4: creation order decides
    EXPECT_EQ(order(), "2413");
    f.world.create_named<Drawer>("drawer", 0, 0, 5).depth = 5;
    EXPECT_EQ(order(), "24513");
    d[0]->remove();
    EXPECT_EQ(order(), "2453");
    f.world.freeze_all();
    EXPECT_EQ(order(), "");
    f.world.wake_all();
    EXPECT_EQ(order(), "2453");
}

// The removal phase looks only after a removal, a newcomer or a restore: each of these must
// still leave no removed entity behind.
struct GoneAtOnce : rt::Entity {
    static constexpr std::string_view kind = "gone_at_once";
    GoneAtOnce() { remove(); }  // before it belongs to a world
};

// Each case is checked by the number of entities held, since a count of live ones would not reveal
// a removed entity that was kept. The ticker's pointer is not used after the frame that drops it.
TEST(Runtime, RemovedEntitiesAreDroppedHoweverTheyWereRemoved) {
    Fixture f;
    Ticker* t = nullptr;
    f.world.add_screen("s", [&](rt::World& w) { t = &w.create<Ticker>(0, 0); });
    f.world.start("s");
    // Held at all, removed or not: what a snapshot copies.
    auto held = [&] { return f.world.snapshot().entities.size(); };
    f.world.create<GoneAtOnce>(0, 0);
    f.world.run_frame(idle());
    EXPECT_EQ(held(), 1u);

    t->remove();  // between frames, then kept in a snapshot as removed
    const rt::WorldSnapshot before = f.world.snapshot();
    f.world.run_frame(idle());
    ASSERT_EQ(held(), 0u);
    // The snapshot brings the ticker back still marked as removed, though nobody calls remove on
    // it again. The next frame must drop it all the same.
    f.world.restore(before);
    EXPECT_EQ(held(), 1u);
    f.world.run_frame(idle());
    EXPECT_EQ(held(), 0u);
}

// A list's texts move with it; the list left behind writes its new texts elsewhere.
TEST(Runtime, ADrawListMovesItsTextsAndTheOldOneKeepsNone) {
    rt::DrawList a;
    a.ops.emplace_back(rt::TextOp{a.keep("first")});
    rt::DrawList b = std::move(a);
    const std::string_view moved = std::get<rt::TextOp>(b.ops.at(0)).text;
    const std::string_view later = a.keep("second");  // NOLINT(bugprone-use-after-move)
    b.keep(std::string(5000, 'y'));                   // a chunk of its own, larger than usual
    EXPECT_EQ(moved, "first");
    EXPECT_EQ(later, "second");
    rt::DrawList c;
    // A copy needs its own storage, with its views pointing there. Equal text at a different
    // address proves it; shared views would dangle once the source list was destroyed.
    c = b;
    EXPECT_EQ(std::get<rt::TextOp>(c.ops.at(0)).text, "first");
    EXPECT_NE(std::get<rt::TextOp>(c.ops.at(0)).text.data(), moved.data());
}

// Ending between frames still lets the next frame run in full, which gives the single update.
// Frames after that do nothing.
TEST(Runtime, EndStopsTheFrames) {
    Fixture f;
    Ticker* t = nullptr;
    f.world.add_screen("s", [&](rt::World& w) { t = &w.create<Ticker>(0, 0); });
    f.world.start("s");
    f.world.end_game();
    f.world.run_frame(idle());
    EXPECT_TRUE(f.world.ended());
    f.world.run_frame(idle());
    EXPECT_EQ(t->updates, 1);
}

// The range includes both ends, and a range of one value is allowed while a reversed one throws.
// Ten distinct keys from 1 to 10 show that no value is missed or out of range.
TEST(Random, SameSeedSameSequenceAndRangesAreFair) {
    rt::Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.next(), b.next());
    std::map<int, int> counts;
    rt::Random r(1);
    for (int i = 0; i < 100000; ++i) ++counts[r.range(1, 10)];
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 10);
    // 100000 draws over 10 values give 10000 each, with a standard deviation of about 95, so 500
    // is a wide margin. The fixed seed makes the outcome the same on every run.
    for (auto& [v, n] : counts) EXPECT_NEAR(n, 10000, 500) << v;
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_THROW(r.range(2, 1), std::invalid_argument);
}
