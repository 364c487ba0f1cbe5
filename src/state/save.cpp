// The save file: 23 one-key sections written from GameState and read back, tolerantly.
#include "state/save.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "state/game.hpp"
#include "state/language_routines.hpp"

namespace sumfall {

const std::array<SavedKey, 23> saved_keys{{
    {"SEC1", "global.stage", &GameState::stage},
    {"SEC7", "global.language", &GameState::language},
    {"SEC8", "global.intersticial", &GameState::intersticial},
    {"SEC11", "global.mundo_01", &GameState::mundo_01},
    {"SEC12", "global.mundo_02", &GameState::mundo_02},
    {"SEC13", "global.mundo_03", &GameState::mundo_03},
    {"SEC14", "global.mundo_04", &GameState::mundo_04},
    {"SEC15", "global.mundo_05", &GameState::mundo_05},
    {"SEC16", "global.mundo_06", &GameState::mundo_06},
    {"SEC17", "global.mundo_07", &GameState::mundo_07},
    {"SEC18", "global.mundo_08", &GameState::mundo_08},
    {"SEC19", "global.mundo_09", &GameState::mundo_09},
    {"SEC20", "global.mundo_10", &GameState::mundo_10},
    {"SEC21", "global.mundo_11", &GameState::mundo_11},
    {"SEC22", "global.mundo_12", &GameState::mundo_12},
    {"SEC23", "global.mundo_13", &GameState::mundo_13},
    {"SEC24", "global.mundo_14", &GameState::mundo_14},
    {"SEC25", "global.mundo_15", &GameState::mundo_15},
    {"SEC26", "global.mundo_16", &GameState::mundo_16},
    {"SEC27", "global.mundo_17", &GameState::mundo_17},
    {"SEC28", "global.mundo_18", &GameState::mundo_18},
    {"SEC29", "global.mundo_19", &GameState::mundo_19},
    {"SEC30", "global.mundo_20", &GameState::mundo_20},
}};

namespace {
// Every saved field holds a whole number; one far outside what play produces is taken for
// damage, not progress.
bool acceptable(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= saved_limit;
}

// What is saved must come back: a field beyond the limit (a test key, a --set) is saved at it.
int savable(int v) { return std::clamp(v, -saved_limit, saved_limit); }

void record_store(Game& game, int keys) {
    platform::IniStorage& ini = game.ini();
    // A failed store keeps the old file whole; the game goes on with the values in memory.
    if (ini.close())
        game.record_save(keys);
    else
        game.record_save(keys, false, ini.error());
}

// A saved id with no language of its own would leave the screens without texts: English then.
void apply_language(GameState& s) {
    if (!run_language_routine(s, s.language)) script_lang_ingles(s);
}
}  // namespace

void script_guardar__datos(Game& game) {
    platform::IniStorage& ini = game.ini();
    ini.open(save_file_name);
    for (const SavedKey& k : saved_keys)
        ini.write_real(k.section, k.key, savable(game.state.*k.field));
    record_store(game, static_cast<int>(saved_keys.size()));
}

void script_cargar_datos(Game& game) {
    platform::IniStorage& ini = game.ini();
    GameState& s = game.state;
    ini.open(save_file_name);
    for (const SavedKey& k : saved_keys) {
        const double v = ini.read_real(k.section, k.key, std::numeric_limits<double>::quiet_NaN());
        if (acceptable(v)) s.*k.field = static_cast<int>(v);
    }
    apply_language(s);
    ini.close();
}

void script_guardar_idioma(Game& game) {
    platform::IniStorage& ini = game.ini();
    ini.open(save_file_name);
    ini.write_real("SEC7", "global.language", savable(game.state.language));
    record_store(game, 1);
    apply_language(game.state);
}

}  // namespace sumfall
