// The board model against the game: the grid it derives from the board's geometry, and random
// pushes over all twelve worlds played through both, every settled board compared.
#include "lab/board_model.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game_sprites.hpp"
#include "lab/model_check.hpp"

namespace sumfall::test {
namespace {

TEST(BoardModel, GridOfTheBoardsGeometry) {
    // Blocks rest on the floor at 750 and a full column holds nine, the top one at 270.
    EXPECT_EQ(lab::bottom_y, 750);
    EXPECT_EQ(lab::row_count, 9);
    EXPECT_EQ(lab::row_y(lab::row_count - 1), 270);
}

// The full comparison (20,000 pushes and more) runs with SUMFALL_MODEL_PUSHES set; the suite
// keeps to a share of it that still reaches every world and every kind.
TEST(BoardModel, AgreesWithTheGamePushByPush) {
    long pushes = 1200;
    if (const char* n = std::getenv("SUMFALL_MODEL_PUSHES")) pushes = std::atol(n);
    const lab::ModelCheck c = lab::check_model(game_sprites(), pushes);
    EXPECT_GE(c.pushes, pushes);
    EXPECT_GT(c.refused, 0);
    EXPECT_GE(c.games, 12);
    EXPECT_EQ(c.disagreements, 0) << c.first;
    std::printf("%ld pushes in %ld games, %ld refused pushes: %ld disagreements\n", c.pushes,
                c.games, c.refused, c.disagreements);
}

}  // namespace
}  // namespace sumfall::test
