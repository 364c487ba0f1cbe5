// The grid behind the queries agrees with a plain scan, on cell lines and far away alike.
#include "runtime/spatial_index.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "runtime/random.hpp"
#include "runtime/world.hpp"

namespace rt = sumfall::rt;

namespace {

// A test entity whose box is chosen per instance. The constructor only stores the box, and
// on_create puts it to use.
struct Square : rt::Entity {
    static constexpr std::string_view kind = "square";
    explicit Square(rt::Box b) { box = b; }
    void on_create() override {
        use_box(box);
        takes_contacts = true;
    }
    rt::Box box;
};

struct Owner : rt::Owner {};

// Positions that sit on cell lines and next to them; with `far`, also far out, where a cast
// would overflow (and where the grid's cells grow to match).
double pick(rt::Random& r, bool far = false) {
    static const double far_out[] = {1e12, -1e12, 3e300, -3e300};
    // Without `far` the draw starts at 1, so case 0 cannot come up. The seven values from 3 to 9
    // share the default, which makes plain grid positions the most common.
    switch (r.range(far ? 0 : 1, 9)) {
        case 0:
            return far_out[r.range(0, 3)];
        case 1:
            // One double short of the line, on the side of zero: 120 becomes the largest double
            // below 120, and -60 the smallest above -60. Zero stays zero.
            return std::nextafter(60.0 * r.range(-2, 12), 0.0);
        case 2:
            return 60.0 * r.range(-2, 12) + 0.25;
        default:
            // Steps of 5 from -100 to 800, so every twelfth one falls exactly on a multiple of 60.
            return 5.0 * r.range(-20, 160);
    }
}

}  // namespace

// Where several squares match, the scan keeps the one with the lowest serial. The grid must return
// that same entity, not just some match, or null where the scan finds none.
TEST(SpatialIndex, QueriesAndPairsMatchAPlainScan) {
    Owner owner;
    rt::SpriteSet sprites;
    for (int seed = 1; seed <= 40; ++seed) {
        rt::Random r(static_cast<std::uint64_t>(seed));
        rt::World world(owner, sprites, 1);
        std::vector<Square*> all;
        world.add_screen("s", [&](rt::World& w) {
            for (int i = 0; i < 30; ++i) {
                // About a quarter of the sides are exactly 60. The rest run from 0 to 150, so
                // boxes without width or height and boxes across several cells both occur.
                const double w_ = r.range(0, 3) == 0 ? 60 : 5.0 * r.range(0, 30);
                const double h = r.range(0, 3) == 0 ? 60 : 5.0 * r.range(0, 30);
                // Only the first square of seeds 31 to 40 may land far out, so the others still
                // form an ordinary crowd around the queries.
                const bool far = seed > 30 && i == 0;
                all.push_back(&w.create<Square>(pick(r, far), pick(r, far), rt::Box{0, 0, w_, h}));
            }
        });
        world.start("s");
        const rt::KindSet squares = world.kinds({Square::kind});

        for (int q = 0; q < 200; ++q) {
            const double px = pick(r, seed > 30), py = pick(r, seed > 30);
            rt::Entity* want = nullptr;
            for (Square* s : all)
                if (s->contains(px, py) && (!want || s->serial() < want->serial())) want = s;
            ASSERT_EQ(world.find_at(px, py, squares), want)
                << "seed " << seed << " at " << px << "," << py;
        }
        for (Square* s : all) {
            rt::Box a;
            ASSERT_TRUE(s->bounds(a));
            rt::Entity* want = nullptr;
            for (Square* o : all) {
                rt::Box b;
                // A square always overlaps itself, if it has any area, so it has to be left out of
                // its own scan.
                if (o != s && o->bounds(b) && rt::overlaps(a, b) &&
                    (!want || o->serial() < want->serial()))
                    want = o;
            }
            ASSERT_EQ(world.meeting(*s, squares), want) << "seed " << seed;
        }
    }
}

TEST(SpatialIndex, EveryOverlappingPairMeetsOnceAFrame) {
    // Contacts counted through the world's frame against a scan of every pair.
    struct Counter : Square {
        using Square::Square;
        // The set alone would hide a pair reported twice, so the calls are counted as well and
        // must equal the number of expected partners.
        void on_contact(rt::Entity& o) override {
            met.insert(o.serial());
            ++calls;
        }
        std::set<unsigned long> met;
        int calls = 0;
    };
    Owner owner;
    rt::SpriteSet sprites;
    for (int seed = 1; seed <= 40; ++seed) {
        // The offset gives other random sequences than the seeds of the test above.
        rt::Random r(static_cast<std::uint64_t>(seed + 100));
        rt::World world(owner, sprites, 1);
        std::vector<Counter*> all;
        world.add_screen("s", [&](rt::World& w) {
            for (int i = 0; i < 30; ++i)
                all.push_back(&w.create_named<Counter>(Square::kind, pick(r), pick(r),
                                                       rt::Box{0, 0, 60, 60}));
        });
        world.start("s");
        // Exactly one frame, since a second could report the same pairs again and spoil the call
        // count.
        world.run_frame({});
        for (Counter* c : all) {
            rt::Box a;
            ASSERT_TRUE(c->bounds(a));
            // Built for each square in turn, so a pair is expected on both sides: each must have
            // met the other.
            std::set<unsigned long> want;
            for (Counter* o : all) {
                rt::Box b;
                if (o != c && o->bounds(b) && rt::overlaps(a, b)) want.insert(o->serial());
            }
            EXPECT_EQ(c->met, want) << "seed " << seed;
            EXPECT_EQ(c->calls, static_cast<int>(want.size())) << "seed " << seed;
        }
    }
}

// Two squares at infinite or NaN positions share the world with one ordinary square, which covers
// 0 to 60 both ways and must still be found.
TEST(SpatialIndex, NonFinitePositionsAreHeldWithoutFault) {
    Owner owner;
    rt::SpriteSet sprites;
    rt::World world(owner, sprites, 1);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    world.add_screen("s", [&](rt::World& w) {
        w.create<Square>(inf, 0, rt::Box{0, 0, 60, 60});
        w.create<Square>(-inf, nan, rt::Box{0, 0, 60, 60});
        w.create<Square>(30, 30, rt::Box{-30, -30, 30, 30});
    });
    world.start("s");
    const rt::KindSet squares = world.kinds({Square::kind});
    ASSERT_NE(world.find_at(10, 10, squares), nullptr);
    EXPECT_EQ(world.find_at(10, 10, squares)->x(), 30);
    // Comparisons with NaN are false, so no box contains this point.
    EXPECT_EQ(world.find_at(nan, 10, squares), nullptr);
    EXPECT_EQ(world.find_at(-inf, inf, squares), nullptr);
    // Nothing is checked after it: the frame only has to run to its end with such positions in the
    // world.
    world.run_frame({});
}

// TextOp holds a view, not a string, so a copied list needs its own storage for the views to point
// into.
TEST(DrawList, ACopyKeepsItsOwnTexts) {
    rt::DrawList list;
    list.ops.emplace_back(rt::TextOp{list.keep("first"), nullptr, 1, 2});
    rt::DrawList copy = list;
    list.clear();
    // Has as many letters as "first", so a copy that still shared storage could read "other" here.
    list.ops.emplace_back(rt::TextOp{list.keep("other"), nullptr, 1, 2});
    EXPECT_EQ(std::get<rt::TextOp>(copy.ops.at(0)).text, "first");
    // Texts longer than a chunk and many small ones stay intact as the list grows.
    const std::string long_text(10000, 'a');
    std::vector<std::string_view> kept;
    // The views are collected while the list grows and compared only afterwards, so growth must
    // not move or overwrite a text already kept.
    for (int i = 0; i < 2000; ++i) kept.push_back(list.keep(std::to_string(i)));
    const std::string_view big = list.keep(long_text);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(kept[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_EQ(big, long_text);
}
