// Small helpers for the navigation scenarios: launching on a screen, reading the draw list.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "scenario.hpp"

namespace sumfall::test::nav {

using Sets = std::vector<std::pair<std::string, std::string>>;

inline ScenarioOptions on_screen(std::string screen, Sets sets = {}) {
    ScenarioOptions o;
    o.start = std::move(screen);
    o.set = std::move(sets);
    return o;
}

// The texts of the latest frame's draw list, in drawing order.
inline std::vector<rt::TextOp> texts(const Scenario& s) {
    std::vector<rt::TextOp> out;
    for (auto& op : s.draw().ops)
        if (auto* t = std::get_if<rt::TextOp>(&op)) out.push_back(*t);
    return out;
}

// The first text drawn at (x, y), or nullptr.
inline const rt::TextOp* text_at(const std::vector<rt::TextOp>& all, double x, double y) {
    for (auto& t : all)
        if (t.x == x && t.y == y) return &t;
    return nullptr;
}

inline std::vector<rt::SpriteOp> sprites_named(const Scenario& s, std::string_view name) {
    std::vector<rt::SpriteOp> out;
    for (auto& op : s.draw().ops)
        if (auto* p = std::get_if<rt::SpriteOp>(&op); p && p->name == name) out.push_back(*p);
    return out;
}

// The ads calls of the latest frame, in order ("add_banner", "remove_banner", ...).
inline std::vector<std::string> ads_calls(const Scenario& s) {
    std::vector<std::string> out;
    for (auto& e : s.events())
        if (e.type == "ads") out.push_back(e.str("call"));
    return out;
}

inline int count_calls(const Scenario& s, std::string_view call) {
    int n = 0;
    for (auto& e : s.all_events("ads"))
        if (e.str("call") == call) ++n;
    return n;
}

inline int sounds_in_frame(const Scenario& s, std::string_view name) {
    int n = 0;
    for (auto& e : s.events())
        if (e.type == "sound" && e.str("name") == name) ++n;
    return n;
}

inline bool has_event(const Scenario& s, std::string_view type) {
    for (auto& e : s.events())
        if (e.type == type) return true;
    return false;
}

}  // namespace sumfall::test::nav
