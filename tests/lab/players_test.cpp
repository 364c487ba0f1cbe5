// The players that think ahead are fair: what they choose does not depend on the game's own
// random future (the refills and red values to come), only on the board and their own seed.
#include "lab/players.hpp"

#include <gtest/gtest.h>

#include "game_sprites.hpp"
#include "lab/lab.hpp"

namespace sumfall::test {
namespace {

TEST(LabPlayers, ChoicesDoNotSeeTheGamesRandomFuture) {
    // Red blocks re-draw after every merge: a player that peeked would choose differently
    // when the game's generator holds another future.
    for (const char* name : {"greedy", "expert"}) {
        lab::LabGame game(game_sprites(), 617, 3);
        game.dismiss_card();
        int differed = 0;
        for (int decision = 0; decision < 3 && game.settle() && !game.over(); ++decision) {
            const lab::LabGame::Snapshot now = game.snapshot();
            std::optional<lab::Move> first;
            for (std::uint64_t future : {11u, 12u, 13u}) {
                game.game().world.random().reseed(future);
                auto player = lab::make_player(name, 1000 + static_cast<unsigned>(decision),
                                               {.expert = {10, 2, 4}});
                const auto m = player->choose(game);
                ASSERT_TRUE(m);
                if (!first) first = m;
                if (!(*m == *first)) ++differed;
                game.restore(now);
            }
            game.play(*first);
        }
        EXPECT_EQ(differed, 0) << name;
    }
}

}  // namespace
}  // namespace sumfall::test

namespace sumfall::test {
namespace {

// Level 309 wants three orders in three moves: every push must fill one, so the search is
// small, and seed 14 has no winning line at all.
TEST(LabSolver, WinsProvesOrGivesUp) {
    struct Case {
        std::uint64_t seed;
        long budget;
        lab::Verdict verdict;
    };
    for (const Case c : {Case{1, 200'000, lab::Verdict::winnable},
                         Case{14, 200'000, lab::Verdict::unwinnable},
                         Case{14, 50, lab::Verdict::unknown}}) {
        lab::PlayerSettings settings;
        settings.budget = c.budget;
        std::string script;
        const lab::GameResult r =
            lab::play_game(game_sprites(), 309, c.seed, "solver", &script, settings);
        EXPECT_EQ(r.verdict, c.verdict) << c.seed << ' ' << c.budget;
        // The line it found is played in the game itself and wins there.
        EXPECT_EQ(r.won, c.verdict == lab::Verdict::winnable) << c.seed;
    }
}

}  // namespace
}  // namespace sumfall::test
