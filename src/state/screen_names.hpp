// The names of every screen, below the screens that go to one another.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace sumfall::screen_names {

inline constexpr std::string_view menu = "menu";
inline constexpr std::string_view seleccion_mundo = "seleccion_mundo";
inline constexpr std::string_view more_games = "more_games";
inline constexpr std::string_view victoria = "victoria";
inline constexpr std::string_view derrota = "derrota";
inline constexpr std::string_view error_internet = "error_internet";

// World 1 .. 12: the level selection (its controller kind has the same name) ...
inline constexpr std::array<std::string_view, 12> seleccion_nivel = {
    "seleccion_nivel_01", "seleccion_nivel_02", "seleccion_nivel_03", "seleccion_nivel_04",
    "seleccion_nivel_05", "seleccion_nivel_06", "seleccion_nivel_07", "seleccion_nivel_08",
    "seleccion_nivel_09", "seleccion_nivel_10", "seleccion_nivel_11", "seleccion_nivel_12"};

// ... and the level screen (likewise its controller's kind).
inline constexpr std::array<std::string_view, 12> nivel = {
    "nivel_100", "nivel_200", "nivel_300", "nivel_400",  "nivel_500",  "nivel_600",
    "nivel_700", "nivel_800", "nivel_900", "nivel_1000", "nivel_1100", "nivel_1200"};

// The screen of world `world_number` (1..12) in one of the two lists above.
constexpr std::string_view of_world(const std::array<std::string_view, 12>& list,
                                    int world_number) {
    return list.at(static_cast<std::size_t>(world_number - 1));
}

}  // namespace sumfall::screen_names
