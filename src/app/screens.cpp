// The screen table: the one place a new screen is added.
#include "app/screens.hpp"

#include <string>

#include "play/level_screen.hpp"
#include "play/results.hpp"
#include "screens/connectivity.hpp"
#include "screens/level_selection.hpp"
#include "screens/more_games.hpp"
#include "screens/title.hpp"
#include "screens/world_selection.hpp"
#include "state/levels.hpp"
#include "state/screen_names.hpp"

namespace sumfall {

// Builds the table afresh on each call: the fixed screens, plus one selection and one level entry
// for each world from 1 to world_count. An entry keeps its name as a view, so the text behind the
// name has to outlive the table.
std::vector<ScreenEntry> screen_table() {
    namespace names = screen_names;
    std::vector<ScreenEntry> table{
        {names::menu, screens::set_up_menu},
        {names::seleccion_mundo, screens::set_up_seleccion_mundo},
    };
    // The lambda copies m, since set_up is called after the loop has ended and a reference would
    // dangle.
    for (int m = 1; m <= world_count; ++m)
        table.push_back({names::of_world(names::seleccion_nivel, m),
                         [m](rt::World& w) { screens::set_up_level_selection(w, m); }});
    table.push_back({names::error_internet, screens::set_up_error_internet});
    for (int m = 1; m <= world_count; ++m)
        table.push_back(
            {names::of_world(names::nivel, m), [m](rt::World& w) { play::set_up_level(w, m); }});
    table.push_back({names::victoria, play::set_up_victoria});
    table.push_back({names::derrota, play::set_up_derrota});
    table.push_back({names::more_games, screens::set_up_more_games});
    return table;
}

void register_screens(Game& game) {
    // The loop keeps the returned table alive until its last pass.
    for (const ScreenEntry& entry : screen_table())
        game.world.add_screen(std::string(entry.name), entry.set_up);
}

}  // namespace sumfall
