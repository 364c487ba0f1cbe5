// The monkey: seeded random taps, drags, holds, device keys, network drops and ad statuses
// played through the real game headless, with the game's invariants checked after every frame.
//
// Each run's input is an ordinary input script, so a fault is replayed with the command line:
// on a failure the script is written to the temporary folder and the message gives the call.
// SUMFALL_MONKEY_VERBOSE=1 prints the frames each run spent on each screen;
// SUMFALL_MONKEY_SEEDS=FROM-TO plays those seeds instead of the fixed ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "play/blocks.hpp"
#include "scenario.hpp"
#include "state/save.hpp"

namespace sumfall::test {
namespace {

using Sets = std::vector<std::pair<std::string, std::string>>;

// splitmix64: the monkey's own generator, the same on every platform.
class MonkeyRandom {
public:
    // Seeds are scattered over the cycle: seed n + 1 must not be seed n's stream one step on.
    explicit MonkeyRandom(std::uint64_t seed) : s_(mix(seed ^ 0x6D6F6E6B6579ULL)) {}
    std::uint64_t next() { return mix(s_ += 0x9E3779B97F4A7C15ULL); }
    int range(int lo, int hi) {  // both included; the slight bias does not matter here
        return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int one_in) { return next() % static_cast<std::uint64_t>(one_in) == 0; }

private:
    static std::uint64_t mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t s_;
};

// The ad statuses the service reports for a while now and then; the rest of the time the
// automatic one. Only a script can set them, so they are drawn up front.
std::string ad_status_script(std::uint64_t seed, int frames) {
    static constexpr std::string_view statuses[] = {"Ready",     "Loading", "ready",
                                                    "Not Ready", "Failed",  "Ready "};
    MonkeyRandom r(seed ^ 0xAD);
    std::ostringstream out;
    for (int f = r.range(1, 600); f <= frames; f += r.range(60, 900)) {
        out << f << " ad-status " << statuses[r.range(0, 5)] << '\n';
        f += r.range(30, 900);
        out << f << " ad-status auto\n";
    }
    return out.str();
}

// Picks each frame's input from what is on the screen: taps and drags of varied lengths, long
// holds, hovers, device keys and the network dropping for a while. Half the gestures aim at an
// entity (a button, a tile, a block), so the monkey gets past the menus into play. Every frame
// is also written down as script lines, to replay a fault.
class Monkey {
public:
    explicit Monkey(std::uint64_t seed) : r_(seed) { script_.precision(12); }

    rt::InputFrame next(Scenario& s) {
        const unsigned long f = s.frame() + 1;
        rt::InputFrame in;
        in.online = online_;
        if (down_) {
            const double was_x = x_, was_y = y_;
            x_ += vx_ + (r_.chance(4) ? r_.range(-8, 8) / 4.0 : 0);
            y_ += vy_ + (r_.chance(4) ? r_.range(-8, 8) / 4.0 : 0);
            if (--left_ <= 0) {
                write(f, "release");
                in.released = true;
                down_ = false;
            } else if (x_ != was_x || y_ != was_y) {
                write(f, "move");
            }
            in.held = down_;
        } else if (r_.chance(10)) {
            start_gesture(s);
            write(f, "press");
            in.pressed = true;
            if (left_ == 0) {  // down and up within one frame
                write(f, "release");
                in.released = true;
            } else {
                down_ = in.held = true;
            }
        } else if (r_.chance(25)) {  // the pointer hovers elsewhere
            any_point();
            write(f, "move");
        } else if (r_.chance(300)) {  // up without a down here: it went down off the window
            any_point();
            write(f, "release");
            in.released = true;
        }
        in.x = x_;
        in.y = in.window_y = y_;

        if (r_.chance(1200)) {
            static constexpr rt::Key keys[] = {rt::Key::home, rt::Key::menu, rt::Key::back};
            static constexpr std::string_view names[] = {"home", "menu", "back"};
            const int k = r_.range(0, 2);
            in.key_released[static_cast<std::size_t>(keys[k])] = true;
            script_ << f << " keyup " << names[k] << '\n';
        }
        // F1/F2 now and then, sometimes a burst of them, one a frame.
        if (burst_left_ == 0 && r_.chance(400)) {
            burst_f1_ = r_.chance(2);
            burst_left_ = r_.chance(8) ? r_.range(5, 60) : 1;
        }
        if (burst_left_ > 0) {
            --burst_left_;
            in.key_pressed[static_cast<std::size_t>(burst_f1_ ? rt::Key::f1 : rt::Key::f2)] = true;
            script_ << f << " keydown " << (burst_f1_ ? "f1" : "f2") << '\n';
        }
        if (online_ && r_.chance(1500)) {
            online_ = false;
            offline_left_ = r_.range(5, 400);
            script_ << f << " online 0\n";
        } else if (!online_ && --offline_left_ <= 0) {
            online_ = true;
            script_ << f << " online 1\n";
        }
        in.online = online_;
        return in;
    }

    std::string script() const { return script_.str(); }

private:
    void write(unsigned long f, std::string_view action) {
        script_ << f << ' ' << action << ' ' << x_ << ' ' << y_ << '\n';
    }

    void any_point() {
        const int where = r_.range(1, 10);
        if (where <= 3) {  // the board: block columns and the rows they rest on
            x_ = 30 + 60 * r_.range(0, 7) + r_.range(-25, 25);
            y_ = r_.range(380, 790);
        } else if (where <= 9) {
            x_ = r_.range(0, 480);
            y_ = r_.range(0, 800);
        } else {  // at or past the edges, as a captured pointer may report
            x_ = r_.range(-40, 520);
            y_ = r_.range(-40, 840);
        }
    }

    // Somewhere on a random entity that is on the screen, in view units; false when none is.
    bool entity_point(Scenario& s) {
        targets_.clear();
        rt::World& w = s.world();
        // In play, mostly a block: the moves run out and the level is won or lost.
        const bool blocks_only = r_.range(1, 4) != 1;
        for (bool only : {blocks_only, false}) {
            w.each([&](rt::Entity& e) {
                rt::Box b;
                if (e.frozen() || !e.bounds(b)) return;
                if (only && e.kind().substr(0, 6) != "pieza_") return;
                const double cx = (b.left + b.right) / 2 - w.view_x;
                const double cy = (b.top + b.bottom) / 2 - w.view_y;
                if (0 <= cx && cx < 480 && 0 <= cy && cy < 800) targets_.push_back({cx, cy});
            });
            if (!targets_.empty()) break;
        }
        if (targets_.empty()) return false;
        const auto [cx, cy] =
            targets_[static_cast<std::size_t>(r_.range(0, static_cast<int>(targets_.size()) - 1))];
        x_ = std::floor(cx) + r_.range(-32, 32) / 4.0;
        y_ = std::floor(cy) + r_.range(-32, 32) / 4.0;
        return true;
    }

    void start_gesture(Scenario& s) {
        if (!r_.chance(2) || !entity_point(s)) any_point();
        vx_ = vy_ = 0;
        const int kind = r_.range(1, 20);
        if (kind <= 1) {  // down and up within one frame
            left_ = 0;
        } else if (kind <= 9) {  // a tap
            left_ = r_.range(1, 4);
        } else if (kind <= 17) {  // a drag, mostly along a row or a column
            left_ = r_.range(3, 45);
            const int speed = r_.range(2, 25);
            switch (r_.range(0, 4)) {
                case 0:
                    vx_ = speed;
                    break;
                case 1:
                    vx_ = -speed;
                    break;
                case 2:
                    vy_ = speed;
                    break;
                case 3:
                    vy_ = -speed;
                    break;
                default:
                    vx_ = r_.range(-speed, speed);
                    vy_ = r_.range(-speed, speed);
            }
        } else {  // a long hold, nearly still
            left_ = r_.range(60, 300);
        }
    }

    MonkeyRandom r_;
    std::ostringstream script_;
    std::vector<std::pair<double, double>> targets_;
    bool down_ = false, online_ = true;
    bool burst_f1_ = false;
    double x_ = 240, y_ = 400;  // quarters only, so the script holds them exactly
    int vx_ = 0, vy_ = 0, left_ = 0, offline_left_ = 0, burst_left_ = 0;
};

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        std::uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Checks an entity's own fields as they come: every real finite.
class FieldCheck : public rt::FieldSink {
public:
    explicit FieldCheck(std::string& why) : why_(why) {}
    void check(rt::Entity& e) {
        e_ = &e;
        e.describe(*this);
    }
    void field(std::string_view name, const rt::Value& value) override {
        if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
            why_ += std::string(e_->kind()) + " #" + std::to_string(e_->serial()) + " " +
                    std::string(name) + " is not finite; ";
    }

private:
    std::string& why_;
    rt::Entity* e_ = nullptr;
};

// What is wrong after the latest frame, or empty.
std::string broken_invariant(Scenario& s) {
    rt::World& w = s.world();
    const GameState& st = s.state();
    std::string why;
    auto num = [](auto v) { return std::to_string(v); };

    if (!w.has_screen(w.screen())) why += "unregistered screen '" + std::string(w.screen()) + "'; ";
    for (int k = 1; k <= 5; ++k)
        if (s.state().numero_veces(k) < 0)
            why += "numero_veces_0" + num(k) + " = " + num(s.state().numero_veces(k)) + "; ";
    if (st.bloqueo != 0 && st.bloqueo != 1) why += "bloqueo = " + num(st.bloqueo) + "; ";
    if (w.live_count() >= 400) why += num(w.live_count()) + " live entities; ";

    w.each_of<play::ValueBlock>([&](play::ValueBlock& b) {
        if (b.numero < 1 || b.numero > 99)
            why +=
                std::string(b.kind()) + " #" + num(b.serial()) + " numero " + num(b.numero) + "; ";
    });
    // Every field by name costs more than the game's own frame: a sample of the frames.
    FieldCheck fields(why);
    const bool all_fields = s.frame() % 8 == 0;
    w.each([&](rt::Entity& e) {
        if (!finite({e.x(), e.y(), e.hspeed, e.vspeed, e.image_index}))
            why += std::string(e.kind()) + " #" + num(e.serial()) +
                   " at a non-finite place or speed; ";
        if (all_fields) fields.check(e);
    });

    const auto& ops = s.draw().ops;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        bool ok = true;
        if (auto* p = std::get_if<rt::SpriteOp>(&ops[i])) {
            ok = finite({p->x, p->y, p->xscale, p->yscale, p->angle, p->alpha});
        } else if (auto* t = std::get_if<rt::TextOp>(&ops[i])) {
            ok = finite({t->x, t->y, t->alpha});
            if (!valid_utf8(t->text)) why += "draw op " + num(i) + ": text is not UTF-8; ";
            if (!t->font)
                why += "draw op " + num(i) + ": text '" + std::string(t->text) + "' has no font; ";
        } else if (auto* rc = std::get_if<rt::RectOp>(&ops[i])) {
            ok = finite({rc->x1, rc->y1, rc->x2, rc->y2, rc->alpha});
        } else if (auto* b = std::get_if<rt::BarOp>(&ops[i])) {
            ok = finite({b->x1, b->y1, b->x2, b->y2, b->percent, b->alpha});
        }
        if (!ok) why += "draw op " + num(i) + " has a non-finite number; ";
    }
    return why;
}

// data.ini, if written: the 23 saved keys with whole numbers, or the language key alone.
std::string broken_save(const Scenario& s) {
    const std::string text = s.save_text();
    if (text.empty()) return {};
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::string section;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            sections[section];
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) return "save line without '=': " + line;
        auto trim = [](std::string v) {
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            while (!v.empty() && v.back() == ' ') v.pop_back();
            return v;
        };
        sections[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    auto whole = [](const std::string& v) {
        if (v.empty()) return false;
        char* end = nullptr;
        std::strtoll(v.c_str(), &end, 10);
        return *end == '\0';
    };
    std::map<std::string, std::map<std::string, std::string>> want_keys;
    for (auto& k : saved_keys) want_keys[std::string(k.section)][std::string(k.key)];
    const bool language_only = sections.size() == 1 && sections.count("SEC7") &&
                               sections["SEC7"].size() == 1 &&
                               sections["SEC7"].count("global.language");
    bool all_keys = sections.size() == want_keys.size();
    for (auto& [sec, keys] : want_keys)
        all_keys = all_keys && sections.count(sec) && sections[sec].size() == keys.size() &&
                   sections[sec].count(keys.begin()->first);
    if (!language_only && !all_keys)
        return "save holds neither the 23 keys nor SEC7 alone:\n" + text;
    for (auto& [sec, keys] : sections)
        for (auto& [key, value] : keys)
            if (!whole(value)) return "save key " + sec + "/" + key + " = '" + value + "'";
    return {};
}

struct Start {
    std::string screen;  // empty: the title, as at a plain launch
    Sets sets;
};

std::string command_line(const Start& start, std::uint64_t seed, const std::string& script_path) {
    std::string cmd = "sumfall --headless --seed " + std::to_string(seed);
    if (!start.screen.empty()) cmd += " --start " + start.screen;
    for (auto& [k, v] : start.sets) cmd += " --set " + k + "=" + v;
    return cmd + " --script " + script_path;
}

// Plays `frames` frames from `start`. When the game ends early (the exit dialog, the exit
// button), it is launched again, with a fresh save folder and the next script, for the rest.
void play(const Start& start, std::uint64_t seed, int frames) {
    const bool verbose = std::getenv("SUMFALL_MONKEY_VERBOSE") != nullptr;
    std::map<std::string, int> screens;  // frames spent on each
    int played = 0;
    for (std::uint64_t launch = 0; played < frames; ++launch) {
        const std::uint64_t run_seed = seed * 1000 + launch;
        const std::string ads = ad_status_script(run_seed, frames - played);
        Monkey monkey(run_seed);
        ScenarioOptions o;
        o.start = start.screen;
        o.set = start.sets;

        std::string fault;
        unsigned long fault_frame = 0;
        std::unique_ptr<Scenario> s;
        try {
            s = std::make_unique<Scenario>(run_seed, ads, o);
            fault = broken_invariant(*s);
            if (fault.empty()) fault = broken_save(*s);
            while (fault.empty() && played < frames) {
                fault_frame = s->frame() + 1;
                if (!s->step(monkey.next(*s))) break;
                ++played;
                ++screens[std::string(s->screen())];
                fault = broken_invariant(*s);
                for (auto& e : s->events())
                    if (fault.empty() && e.type == "save") fault = broken_save(*s);
            }
            if (fault.empty()) fault = broken_save(*s);
        } catch (const std::exception& e) {
            fault = std::string("exception: ") + e.what();
        }
        if (!fault.empty()) {
            const auto path = std::filesystem::temp_directory_path() /
                              ("sumfall-monkey-" + std::to_string(run_seed) + ".txt");
            std::ofstream(path) << ads << monkey.script();
            ADD_FAILURE() << "monkey seed " << run_seed << " frame " << fault_frame << " on '"
                          << (s ? std::string(s->screen()) : std::string("?")) << "': " << fault
                          << "\nreplay: " << command_line(start, run_seed, path.string())
                          << " --frames " << fault_frame;
            return;
        }
        if (s && !s->session().ended()) break;
    }
    if (verbose) {
        std::cout << "monkey " << (start.screen.empty() ? "menu" : start.screen) << " seed " << seed
                  << ":";
        for (auto& [name, n] : screens) std::cout << ' ' << name << '=' << n;
        std::cout << '\n';
    }
}

// The fixed seeds, or SUMFALL_MONKEY_SEEDS=FROM-TO instead, to let the monkey search longer.
std::vector<std::uint64_t> seeds(std::initializer_list<std::uint64_t> fixed) {
    if (const char* range = std::getenv("SUMFALL_MONKEY_SEEDS")) {
        char* end = nullptr;
        const std::uint64_t from = std::strtoull(range, &end, 10);
        const std::uint64_t to = *end == '-' ? std::strtoull(end + 1, &end, 10) : 0;
        if (*end == '\0' && from <= to) {
            std::vector<std::uint64_t> out;
            for (auto seed = from; seed <= to; ++seed) out.push_back(seed);
            return out;
        }
    }
    return fixed;
}

TEST(Monkey, FromTheTitle) {
    for (auto seed : seeds({1, 2, 3, 4, 5})) play({}, seed, 3000);
}

TEST(Monkey, FromTheFirstLevel) {
    for (auto seed : seeds({11, 12})) play({"nivel_100", {{"nivel", "101"}}}, seed, 3000);
}

TEST(Monkey, FromALevelOfTheLastWorld) {
    for (auto seed : seeds({21, 22})) play({"nivel_1200", {{"nivel", "1218"}}}, seed, 3000);
}

TEST(Monkey, FromWorldSelection) {
    for (auto seed : seeds({31, 32})) play({"seleccion_mundo", {}}, seed, 3000);
}

TEST(Monkey, FromAWin) {
    for (auto seed : seeds({51, 52})) play({"victoria", {{"nivel", "101"}}}, seed, 3000);
}

TEST(Monkey, FromMoreGames) {
    for (auto seed : seeds({41, 42})) play({"more_games", {}}, seed, 3000);
}

}  // namespace
}  // namespace sumfall::test
