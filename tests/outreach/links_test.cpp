// The outreach buttons and the more-games screen: every sender's action, the analytics
// catalogue over every screen, the back button's scroll rule, labels and fonts by language,
// drawing order and the animated images.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "outreach/links.hpp"
#include "outreach/settings.hpp"
#include "scenario.hpp"
#include "screens/more_games.hpp"

namespace sumfall::test {
namespace {

using namespace outreach;
using screens::boton_atras;
using screens::mg_juego_kind;

// The title screen's outreach buttons on a screen of their own, origin-centred images.
void add_button_screen(Game& game) {
    // The positions matter to the tests below: valorar is pressed at (80, 700), and the labels are
    // looked up at (240, 580) and (80, 660), 20 and 40 above their buttons.
    game.world.add_screen("outreach_probe", [](rt::World& w) {
        w.create<boton_ir_more_games>(240, 600);
        w.create<valorar>(80, 700);
        w.create<batalla_twiter>(300, 720);
        w.create<batalla_youtube>(400, 720);
    });
}

ScenarioOptions at(std::string screen, std::vector<std::pair<std::string, std::string>> set = {}) {
    ScenarioOptions o;
    o.start = std::move(screen);
    o.set = std::move(set);
    // The probe screen must be registered before launch, since `start` may name it.
    o.before_launch = add_button_screen;
    return o;
}

// The middle of an entity's shape, view-relative.
std::pair<double, double> centre_of(Scenario& s, const rt::Entity& e) {
    rt::Box b;
    EXPECT_TRUE(e.bounds(b)) << e.kind();
    // Bounds are in content units while the pointer is relative to the view, so the offset comes
    // off: a box from 200 to 300 with view_y 10 gives 250 - 10 = 240.
    return {(b.left + b.right) / 2 - s.world().view_x, (b.top + b.bottom) / 2 - s.world().view_y};
}

// Press and release on an entity's middle; returns the release frame's events.
std::vector<rt::Event> tap(Scenario& s, std::string_view kind) {
    auto* e = s.first(kind);
    EXPECT_NE(e, nullptr) << kind;
    // A missing entity fails the check above and yields no events instead of being dereferenced.
    if (!e) return {};
    const auto [x, y] = centre_of(s, *e);
    s.step(pointer(x, y, true, true, false));
    // Read between press and release, because the release may change the screen and e is not used
    // after it. The cast to a reference throws for an entity that is not an OutreachButton.
    const double held_alpha = dynamic_cast<OutreachButton&>(*e).alpha_games;
    EXPECT_EQ(held_alpha, 0.5) << kind << ": held down over it";
    s.step(pointer(x, y, false, false, true));
    return s.events();
}

// Keeps the order in which events were sent and ends each entry with "; ", so one string
// comparison covers both content and order. Other event types, such as "screen", are left out and
// need not be listed by the callers.
std::string describe(const std::vector<rt::Event>& events) {
    std::string out;
    for (auto& e : events) {
        if (e.type == "analytics")
            out += "analytics " + e.str("name") + "; ";
        else if (e.type == "sound")
            out += "sound " + e.str("name") + "; ";
        else if (e.type == "link")
            out += "link " + e.str("url") + "; ";
    }
    return out;
}

std::string tile_event(int n) {
    // n counts from 1 and the table from 0, so tile 1 reads entry 0.
    return "AAA_MG_" + std::string(settings::game_tags[static_cast<std::size_t>(n - 1)]);
}

// What a tap on each sender does, in order, and where the game is afterwards.
TEST(Outreach, EveryButtonAndTileDoesItsActionInOrder) {
    struct Case {
        std::string screen, kind, expected, screen_after;
    };
    // The strings also pin down what is absent: valorar makes no sound and the two batalla buttons
    // send no analytics, and describe() would show either if it came.
    std::vector<Case> cases{
        {"outreach_probe", "boton_ir_more_games", "analytics AAA_MG_BOTON_MG; sound sound_click; ",
         "more_games"},
        {"outreach_probe", "valorar",
         "analytics BBB_VALORAR; link " + std::string(settings::store_link) + "; ",
         "outreach_probe"},
        {"outreach_probe", "batalla_twiter",
         "sound sound_click; link " + std::string(settings::twitter_link) + "; ", "outreach_probe"},
        {"outreach_probe", "batalla_youtube",
         "sound sound_click; link " + std::string(settings::youtube_link) + "; ", "outreach_probe"},
        {"more_games", "mg_pagina_web",
         "analytics AAA_MG_PAGINA_WEB; sound sound_click; link " + std::string(settings::web_link) +
             "; ",
         "more_games"},
        {"more_games", "boton_atras", "sound sound_click; ", "menu"},
    };
    // One row per tile, with the tag and the link both taken from entry n - 1 of the settings
    // tables.
    for (int n = 1; n <= 13; ++n)
        cases.push_back({"more_games", std::string(mg_juego_kind(n)),
                         "analytics " + tile_event(n) + "; sound sound_click; link " +
                             std::string(settings::game_links[static_cast<std::size_t>(n - 1)]) +
                             "; ",
                         "more_games"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A fresh scenario for every row, so a screen change or link from an earlier tap cannot
        // affect this one.
        Scenario s{1, {}, at(c.screen)};
        EXPECT_EQ(describe(tap(s, c.kind)), c.expected);
        EXPECT_EQ(s.screen(), c.screen_after);
        // The second tap needs the entity to be there still, so it is skipped when the first one
        // left the screen.
        if (c.screen_after == c.screen) {  // a tile counts every tap, nothing is limited
            EXPECT_EQ(describe(tap(s, c.kind)), c.expected);
        }
    }
}

TEST(Outreach, PressFeedbackOnlyWhileHeldOverTheButton) {
    Scenario s{1, {}, at("outreach_probe")};
    // A reference into the running screen, so alpha_games shows the current value after each step.
    auto& button = *s.first_of<boton_ir_more_games>();
    s.step(pointer(240, 600, true, true, false));
    EXPECT_EQ(button.alpha_games, 0.5);
    s.step(pointer(20, 20, false, true, false));  // dragged off it
    // Opacity returns as soon as the pointer leaves, although it is still held down.
    EXPECT_EQ(button.alpha_games, 1);
    s.step(pointer(20, 20, false, false, true));  // released elsewhere: no action
    EXPECT_EQ(describe(s.events()), "");
    EXPECT_EQ(s.screen(), "outreach_probe");
}

// Which entity sends a catalogue event; empty when the name is not in the catalogue.
std::string catalogue_sender(const std::string& name) {
    if (name == "AAA_MG_BOTON_MG") return "boton_ir_more_games";
    if (name == "AAA_MG_PAGINA_WEB") return "mg_pagina_web";
    if (name == "BBB_VALORAR") return "valorar";
    if (name == "DERROTAS") return "derrota";
    // Comparing with tile_event() keeps this in step with the tags in settings.
    for (int n = 1; n <= 13; ++n)
        if (name == tile_event(n)) return std::string(mg_juego_kind(n));
    const std::string passed = "NIVEL PASADO ";
    if (name.rfind(passed, 0) == 0) {
        const std::string id = name.substr(passed.size());
        // Checked before std::stoi, which would throw on "abc" and would read "101x" as 101.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return "";
        // The id is world * 100 + level: 101 is world 1, level 1, and 1218 is world 12, level 18.
        const int level = std::stoi(id), world = level / 100, n = level % 100;
        // A leading zero is refused because "0101" would otherwise parse as 101. The ranges turn
        // away 100 (level 0), 119 (level 19) and 1301 (world 13).
        if (id[0] != '0' && world >= 1 && world <= 12 && n >= 1 && n <= 18) return "victoria";
    }
    return "";
}

// A screen to launch on and the state values to set for it, in the form at() takes.
struct Start {
    std::string screen;
    std::vector<std::pair<std::string, std::string>> set;
};

std::vector<Start> every_screen() {
    std::vector<Start> out{
        {"menu", {}},      {"seleccion_mundo", {}},
        {"victoria", {}},  {"victoria", {{"nivel", "101"}}},  // the newest level of world 1 won
        {"derrota", {}},   {"error_internet", {}},
        {"more_games", {}}};
    // The two names number the worlds differently: for world 3 they are seleccion_nivel_03, padded
    // to two digits, and nivel_300, which is launched with nivel set to 301.
    for (int w = 1; w <= 12; ++w) {
        out.push_back(
            {"seleccion_nivel_" + std::string(w < 10 ? "0" : "") + std::to_string(w), {}});
        out.push_back(
            {"nivel_" + std::to_string(w * 100), {{"nivel", std::to_string(w * 100 + 1)}}});
    }
    return out;
}

// Taps all over every screen (and the device keys now and then): each analytics event is in
// the catalogue and comes from its sender, a tap sender under the pointer or a result screen
// being set up.
TEST(Outreach, OnlyTheCatalogueIsSentAndEachFromItsSender) {
    // Gathered across the scenarios, so the end of the test can tell that result events were
    // really sent.
    std::set<std::string> seen;
    for (const auto& start : every_screen()) {
        SCOPED_TRACE(start.screen);
        Scenario s{7, {}, at(start.screen, start.set)};
        // If the launch landed elsewhere, the taps would be testing a different screen from the
        // one named in the trace.
        ASSERT_EQ(s.screen(), start.screen);
        // `under` holds the kinds beneath the pointer at release, and set_up_now says that the
        // current screen is being set up from the first event on. An ASSERT in here leaves the
        // lambda alone; the tapping carries on.
        auto check = [&](const std::vector<rt::Event>& events, const std::set<std::string>& under,
                         bool set_up_now) {
            std::string set_up = set_up_now ? std::string(s.screen()) : "";
            for (auto& e : events) {
                // Events are read in order, so a result event passes if it follows the change to
                // its screen within the same frame: "screen" to victoria, then "NIVEL PASADO 101".
                // The other way round it fails.
                if (e.type == "screen") set_up = e.str("to");
                if (e.type != "analytics") continue;
                const std::string name = e.str("name");
                const std::string sender = catalogue_sender(name);
                seen.insert(name);
                ASSERT_NE(sender, "") << "not in the catalogue: " << name;
                if (sender == "victoria" || sender == "derrota")
                    EXPECT_EQ(set_up, sender) << name << " sent outside its screen's set-up";
                else
                    EXPECT_TRUE(under.count(sender)) << name << " sent without a tap on " << sender;
            }
        };
        // The launch itself sets the screen up, with no pointer involved.
        check(s.events(), {}, true);

        int taps = 0;
        // A grid of points 55 apart: x from 15 to 455 and y from 15 to 785, so at most 9 * 15 =
        // 135 taps for a start.
        for (double y = 15; y < 800 && !s.world().ended(); y += 55) {
            for (double x = 15; x < 480 && !s.world().ended(); x += 55) {
                // Falls on taps 37, 74 and 111, giving back, home and back, since odd counts
                // choose back.
                if (++taps % 37 == 0) {  // raise a dialog now and then; the next tap answers it
                    rt::InputFrame key;
                    key.key_released[static_cast<std::size_t>(taps % 2 ? rt::Key::back
                                                                       : rt::Key::home)] = true;
                    s.step(key);
                    check(s.events(), {}, false);
                }
                s.step(pointer(x, y, true, true, false));
                // Nothing counts as tapped yet: a button that sent analytics on the press instead
                // of the release would fail here.
                check(s.events(), {}, false);
                // Worked out before the release, which may change the screen and take the tapped
                // entity away.
                std::set<std::string> under;
                // contains() works in content units, so the view offset is added back to the
                // pointer position.
                const double px = x + s.world().view_x, py = y + s.world().view_y;
                s.world().each([&](rt::Entity& e) {
                    // Frozen entities are left out, so a button that sends analytics while frozen
                    // is reported as sending without a tap.
                    if (!e.frozen() && e.contains(px, py)) under.insert(std::string(e.kind()));
                });
                if (!s.step(pointer(x, y, false, false, true))) break;
                check(s.events(), under, false);
                // An idle frame after the tap, checked with an empty set: a button must not send
                // again once the pointer is up.
                s.step(rt::InputFrame{});
                check(s.events(), {}, false);
            }
        }
    }
    // The scenarios reached the result screens' events too (the tap senders have their own test).
    EXPECT_TRUE(seen.count("DERROTAS"));
    // The event for level 101, the level that every_screen() sets for its second victoria start.
    EXPECT_TRUE(seen.count("NIVEL PASADO 101"));
}

TEST(Outreach, TheBackButtonDoesNotGoBackAfterAScroll) {
    Scenario s{1, {}, at("more_games")};
    auto& back = *s.first_of<boton_atras>();
    // With its corner at (0, 240), the button is pressed below at (32, 272), which is 32 in from
    // both edges.
    EXPECT_EQ(back.x(), 0);
    EXPECT_EQ(back.y(), 240);
    EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);

    // Pressed at view offset 0, released over the button once the view has moved.
    s.step(pointer(32, 272, true, true, false));
    // The button keeps the view offset seen at the press, to compare with at the release.
    EXPECT_EQ(back.coory, 0);
    // Moving the view directly takes the place of a scroll gesture.
    s.world().view_y = 10;
    // 262 + 10 = 272 in content units, the same spot that was pressed, so the changed offset is
    // the one reason for doing nothing.
    s.step(pointer(32, 262, false, false, true));  // still over the button in content units
    EXPECT_EQ(describe(s.events()), "");
    EXPECT_EQ(s.screen(), "more_games");

    // A press anywhere takes the new offset; a release without a scroll then goes back.
    s.step(pointer(400, 700, true, true, false));
    // The press was far from the button, yet the offset was taken.
    EXPECT_EQ(back.coory, 10);
    s.step(pointer(400, 700, false, true, false));
    // The press began elsewhere and still the button acts: what counts is the release over it with
    // the offset unchanged, here 10 at both ends.
    s.step(pointer(32, 262, false, false, true));
    EXPECT_EQ(describe(s.events()), "sound sound_click; ");
    EXPECT_EQ(s.screen(), "menu");
}

TEST(Outreach, TheBackButtonRunsTheConnectivityCheck) {
    Scenario s{1, {}, at("more_games")};
    rt::InputFrame offline;
    // The rest of the frame is default input, so the change of screen can be put down to the
    // connection alone.
    offline.online = false;
    s.step(offline);
    EXPECT_EQ(s.screen(), "error_internet");
}

// Holds its own copy of the text, so a list of labels stays usable after the scenario moves on.
struct Label {
    std::string text;
    rt::Font font;
    double x, y, alpha;
};

// The texts of the latest frame's draw list, in order.
std::vector<Label> labels(const Scenario& s) {
    std::vector<Label> out;
    for (auto& op : s.draw().ops)
        if (auto* t = std::get_if<rt::TextOp>(&op))
            out.push_back({std::string(t->text), t->font, t->x, t->y, t->alpha});
    return out;
}

// Matches positions exactly and returns the first hit. The pointer leads into `all`, so the caller
// has to keep that vector alive while using it.
const Label* find_label(const std::vector<Label>& all, double x, double y) {
    for (auto& l : all)
        if (l.x == x && l.y == y) return &l;
    return nullptr;
}

TEST(Outreach, LabelsAndTheirFontsFollowTheLanguage) {
    struct Case {
        int language;
        std::string more_games, title, rating;
        // A pointer to member lets a row name the expected font before any game state exists; it
        // is resolved against the running scenario's state below.
        rt::Font GameState::*label_font;
    };
    // The varying font applies to the more-games label; the rating and title fonts are the same
    // for every row. The rows 10 and -1 check that numbers outside 0 to 9 fall back to the English
    // texts and fuente_15.
    const std::vector<Case> cases{
        {0, "more games", "More Games", "Value", &GameState::fuente_15},
        {1, "más juegos", "Más Juegos", "Valorar", &GameState::fuente_15},
        {2, "plus de jeux", "Plus de Jeux", "Valeur", &GameState::fuente_15},
        {3, "mehr Spiele", "Mehr Spiele", "Wert", &GameState::fuente_15},
        {4, "altri giochi", "Altri Giochi", "Valore", &GameState::fuente_15},
        {5, "mais jogos", "Mais Jogos", "Valor", &GameState::fuente_15},
        {6, "Daha fazla oyun", "Daha Fazla Oyun", "Değer", &GameState::fuente_12},
        {7, "больше игр", "больше игр", "значение", &GameState::fuente_15},
        {8, "lebih banyak permainan", "Lebih Banyak Permainan", "Nilai", &GameState::fuente_8},
        {9, "more games", "More Games", "Value", &GameState::fuente_12},  // Japanese: English texts
        {10, "more games", "More Games", "Value", &GameState::fuente_15},
        {-1, "more games", "More Games", "Value", &GameState::fuente_15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::vector<std::pair<std::string, std::string>> set{
            {"language", std::to_string(c.language)}};
        Scenario buttons{1, {}, at("outreach_probe", set)};
        // Confirms that the setting took effect, so a wrong label cannot be blamed on a wrong
        // language.
        ASSERT_EQ(buttons.state().language, c.language);
        // labels() reads the latest frame's draw list, so a frame without input is run first.
        buttons.step(rt::InputFrame{});
        const auto drawn = labels(buttons);
        const Label* more = find_label(drawn, 240, 580);
        const Label* rating = find_label(drawn, 80, 660);
        // Both are dereferenced below, so a label that is missing or has moved must stop the test
        // here.
        ASSERT_TRUE(more && rating);
        EXPECT_EQ(more->text, c.more_games);
        EXPECT_EQ(more->font, buttons.state().*c.label_font);
        EXPECT_EQ(rating->text, c.rating);
        EXPECT_EQ(rating->font, buttons.state().fuente_15);

        Scenario screen{1, {}, at("more_games", set)};
        screen.step(rt::InputFrame{});
        const auto screen_labels = labels(screen);
        const Label* title = find_label(screen_labels, 240, 140);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(title->font, screen.state().fuente_20);
    }
}

struct Drawn {
    std::string what;  // "sprite NAME FRAME" or "text TEXT"
    double x, y, alpha;
};

// Puts sprites and texts into one list in drawing order, so comparing two indices tells which is
// painted first. Other kinds of drawing operation are dropped.
std::vector<Drawn> drawn(const Scenario& s) {
    std::vector<Drawn> out;
    for (auto& op : s.draw().ops) {
        if (auto* p = std::get_if<rt::SpriteOp>(&op))
            out.push_back({"sprite " + std::string(p->name) + " " + std::to_string(p->frame), p->x,
                           p->y, p->alpha});
        else if (auto* t = std::get_if<rt::TextOp>(&op))
            out.push_back({"text " + std::string(t->text), t->x, t->y, t->alpha});
    }
    return out;
}

// Where `what` stands in the frame's picture (-1 when absent).
int index_of(const std::vector<Drawn>& all, const std::string& what) {
    // With repeated entries the earliest one counts.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].what == what) return static_cast<int>(i);
    return -1;
}

TEST(Outreach, DrawingOrderPositionsAndOpacity) {
    {
        Scenario s{1, {}, at("outreach_probe")};
        s.step(pointer(80, 700, true, true, false));  // holding valorar
        const auto d = drawn(s);
        const int mg_image = index_of(d, "sprite spr_boton_ir_more_games 0");
        const int mg_label = index_of(d, "text more games");
        const int rating_label = index_of(d, "text Value");
        const int rating_image = index_of(d, "sprite spr_valorar 0");
        // Needed before the order check: a missing image would have index -1 and pass as "before"
        // its label. With the image at 0 or later, the order check also proves the label is there.
        ASSERT_GE(mg_image, 0);
        EXPECT_LT(mg_image, mg_label) << "image first, then its label";
        ASSERT_GE(rating_label, 0);
        EXPECT_LT(rating_label, rating_image) << "label first, then its image";
        // The held button dims its label and image together, while the label of the button that is
        // not held stays at full opacity.
        EXPECT_EQ(d[static_cast<std::size_t>(rating_label)].alpha, 0.5);
        EXPECT_EQ(d[static_cast<std::size_t>(rating_image)].alpha, 0.5);
        EXPECT_EQ(d[static_cast<std::size_t>(mg_label)].alpha, 1);
        EXPECT_GE(index_of(d, "sprite spr_batalla_twiter 0"), 0);
        EXPECT_GE(index_of(d, "sprite spr_batalla_youtube 0"), 0);
    }
    {
        Scenario s{1, {}, at("more_games")};
        s.step(pointer(32, 272, true, true, false));  // holding the back button
        const auto d = drawn(s);
        const int title = index_of(d, "text More Games");
        const int back = index_of(d, "sprite spr_boton_atras 0");
        // Rules out -1 for the title, which also makes the next check fail if the back button is
        // absent.
        ASSERT_GE(title, 0);
        EXPECT_LT(title, back);
        EXPECT_EQ(d[static_cast<std::size_t>(title)].alpha, 1) << "the title is not the button";
        EXPECT_EQ(d[static_cast<std::size_t>(back)].alpha, 0.5);

        // The one caption: 50 right of and 10 above its tile, before the tile's image.
        auto& tile = *s.first(mg_juego_kind(settings::caption_game));
        const int caption = index_of(d, "text " + std::string(settings::caption));
        const int image = index_of(d, "sprite spr_mg_juego_01 0");
        ASSERT_GE(caption, 0);
        // Exactly one apart, so nothing is drawn between the caption and its tile's image.
        EXPECT_EQ(caption + 1, image);
        EXPECT_EQ(d[static_cast<std::size_t>(caption)].x, tile.x() + 50);
        EXPECT_EQ(d[static_cast<std::size_t>(caption)].y, tile.y() - 10);
        // Drawn carries no font, so the caption is looked up again among the labels.
        for (auto& l : labels(s))
            if (l.text == settings::caption) {
                EXPECT_EQ(l.font, s.state().fuente_8);
            }
        int captions = 0;
        // rfind with position 0 tests for a prefix, and the true or false result is added as 1 or
        // 0.
        for (auto& x : d) captions += x.what.rfind("text ", 0) == 0;
        EXPECT_EQ(captions, 2) << "the title and one caption";
    }
}

TEST(Outreach, AnimatedImagesShowEachFrameForAHundredFrames) {
    Scenario s{1, {}, at("more_games")};
    // Returns the image number the sprite was last drawn with, or -1 if it was not drawn.
    auto frame_of = [&](const std::string& sprite) {
        // The space after the name keeps a longer name with the same beginning from matching. The
        // number starts after "sprite " (7), the name and one space: for spr_mg_juego_01 that is 8
        // + 15 = 23.
        for (auto& d : drawn(s))
            if (d.what.rfind("sprite " + sprite + " ", 0) == 0)
                return std::stoi(d.what.substr(8 + sprite.size()));
        return -1;
    };
    std::map<int, std::vector<int>> frames;  // frame number -> frames shown
    for (int f = 1; f <= 260; ++f) {
        s.step(rt::InputFrame{});
        // Sampled in the middle of each span of a hundred frames, so the exact frame of the switch
        // is not tested.
        if (f == 50 || f == 150 || f == 250)
            frames[f] = {frame_of("spr_mg_juego_01"), frame_of("spr_mg_juego_13"),
                         frame_of("spr_mg_pagina_web"), frame_of("spr_boton_atras")};
    }
    // The columns are tile 1, tile 13, the web tile and the back button. The first three go 0, 1,
    // 0, wrapping after two images, while the back button stays on 0.
    EXPECT_EQ(frames[50], (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(frames[150], (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(frames[250], (std::vector<int>{0, 0, 0, 0}));

    Scenario b{1, {}, at("outreach_probe")};
    // Frame 150 lies in the middle of the second span, where an animated button shows image 1.
    b.run(150);
    for (auto* kind : {"boton_ir_more_games", "batalla_twiter", "batalla_youtube"})
        EXPECT_EQ(static_cast<int>(b.first(kind)->image_index), 1) << kind;
    // valorar stays on its first image; its index is compared without the cut to a whole number
    // used above.
    EXPECT_EQ(b.first("valorar")->image_index, 0);
}

TEST(Outreach, TheMoreGamesLayoutFitsTheViewWithoutOverlaps) {
    Scenario s{1, {}, at("more_games")};
    EXPECT_EQ(s.world().layers[1].image, "spr_fondo_more_games");
    std::vector<rt::Box> boxes;
    // 14 stands for the web tile, which has to meet the same size and margin rules as the numbered
    // ones.
    for (int n = 1; n <= 14; ++n) {
        auto* tile = n <= 13 ? s.first(mg_juego_kind(n)) : s.first("mg_pagina_web");
        ASSERT_NE(tile, nullptr) << n;
        rt::Box b;
        ASSERT_TRUE(tile->bounds(b));
        EXPECT_EQ(b.right - b.left, 100);
        EXPECT_GE(b.left, 0);
        EXPECT_LE(b.right, 480);
        EXPECT_GE(b.top, 160) << "below the title";
        EXPECT_LE(b.bottom, 800);
        boxes.push_back(b);
    }
    rt::Box back;
    // The back button joins the overlap check but not the width and margin checks above.
    ASSERT_TRUE(s.first("boton_atras")->bounds(back));
    boxes.push_back(back);
    // Starting j at i + 1 compares each pair once and never a box with itself: 15 boxes give 105
    // pairs.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            // Strict comparisons let neighbours touch: a box ending at x = 100 does not overlap
            // one starting at 100.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom &&
                         b.top < a.bottom)
                << i << " overlaps " << j;
        }
}

}  // namespace
}  // namespace sumfall::test
