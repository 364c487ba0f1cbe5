// Whether a GameState holds all five font handles of one family: shared by the language tests.
#pragma once

#include "lang/fonts.hpp"
#include "state/game_state.hpp"

namespace sumfall::test {

inline const lang::FontFamily& fonts(lang::Family f) { return lang::family_fonts(f); }

inline bool has_family(const GameState& s, lang::Family f) {
    const auto& want = fonts(f);
    return s.fuente_30 == want.fuente_30 && s.fuente_20 == want.fuente_20 &&
           s.fuente_15 == want.fuente_15 && s.fuente_12 == want.fuente_12 &&
           s.fuente_8 == want.fuente_8;
}

}  // namespace sumfall::test
