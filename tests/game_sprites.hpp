// The game's own sprite manifest, loaded once for the lab's tests.
#pragma once

#include "app/session.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::test {

inline const rt::SpriteSet& game_sprites() {
    static const rt::SpriteSet set = rt::SpriteSet::load(app::asset_folder() + "/sprites.txt");
    return set;
}

}  // namespace sumfall::test
