// The title screen's button of every language, with its own flag, that chooses, saves and
// applies its language, across a restart too.
#include "screens/language_buttons.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/session.hpp"
#include "font_family_check.hpp"
#include "lang/languages.hpp"
#include "lang/strings.hpp"
#include "runtime/sprites.hpp"
#include "save_dir_runs.hpp"
#include "scenario.hpp"
#include "screens/title.hpp"

namespace sumfall::test {
namespace {

using lang::Family;

// The spr_language frames the title screen drew, with their opacity.
std::vector<std::pair<int, double>> buttons_drawn(const rt::DrawList& list) {
    std::vector<std::pair<int, double>> out;
    for (auto& op : list.ops)
        if (auto* s = std::get_if<rt::SpriteOp>(&op); s && s->name == "spr_language")
            out.emplace_back(s->frame, s->alpha);
    return out;
}

const rt::TextOp* prompt(const rt::DrawList& list) {
    for (auto& op : list.ops)
        if (auto* t = std::get_if<rt::TextOp>(&op); t && t->x == 240 && t->y == 550) return t;
    return nullptr;
}

// A frame of the flag sprite for every language: a frame too few would show another's flag.
TEST(LanguageButtons, TheFlagSpriteHasAFrameForEveryLanguage) {
    const rt::SpriteSet sprites = rt::SpriteSet::load(app::asset_folder() + "/sprites.txt");
    EXPECT_EQ(sprites.get("spr_language").frames, lang::language_count);
}

TEST(LanguageButtons, EveryKindDrawnWithTheChosenOneDimmed) {
    Scenario s{1};
    s.step();
    std::vector<std::pair<int, double>> want;
    for (int id = 0; id < lang::language_count; ++id) {
        ASSERT_EQ(s.find(lang::languages[static_cast<std::size_t>(id)].button_kind).size(), 1u)
            << id;
        want.emplace_back(id, id == 0 ? 0.5 : 1.0);
    }
    EXPECT_EQ(buttons_drawn(s.draw()), want);
}

TEST(LanguageButtons, AReleaseOverAButtonChoosesSavesAndAppliesItsLanguage) {
    Scenario s{1};
    s.step();
    const auto ru = screens::language_button_place(7);
    // The press may be anywhere: only the release counts.
    s.step(pointer(240, 700, true, false));
    s.step(pointer(ru.x + 20, ru.y - 10, false, true));
    EXPECT_EQ(s.screen(), "menu");  // the buttons stand outside the start band
    EXPECT_EQ(s.state().language, 7);
    EXPECT_TRUE(has_family(s.state(), Family::cyrillic));
    ASSERT_EQ(s.events().size(), 2u);
    EXPECT_EQ(s.events()[0].type, "sound");
    EXPECT_EQ(s.events()[0].str("name"), "sound_click");
    EXPECT_EQ(s.events()[1].type, "save");
    EXPECT_EQ(std::get<long long>(*s.events()[1].arg("keys")), 1);
    // A file that did not exist now holds the language key alone.
    EXPECT_EQ(s.save_text(), "[SEC7]\nglobal.language = 7\n");
    // The prompt speaks Russian, in the Cyrillic face, at the next draw.
    s.step();
    ASSERT_NE(prompt(s.draw()), nullptr);
    EXPECT_EQ(prompt(s.draw())->text, "нажать чтобы начать ! ");
    EXPECT_EQ(prompt(s.draw())->font, fonts(Family::cyrillic).fuente_20);
    EXPECT_EQ(buttons_drawn(s.draw())[7].second, 0.5);
    EXPECT_EQ(buttons_drawn(s.draw())[0].second, 1.0);

    // The chosen button again: the key is written again, nothing changes.
    s.step(pointer(ru.x, ru.y, true, true));
    EXPECT_EQ(s.all_events("save").size(), 2u);
    EXPECT_EQ(s.state().language, 7);

    // A release beside every button chooses nothing.
    s.step(pointer(240, 40, false, true));
    EXPECT_EQ(s.all_events("save").size(), 2u);
}

TEST(LanguageButtons, AChosenLanguageComesBackAfterARestartWithAllElseAtDefaults) {
    SaveDirRuns runs;
    const auto es = screens::language_button_place(1);
    {
        GameRun first = runs.launch();
        first.tap(es.x, es.y);
        ASSERT_EQ(first.state().language, 1);
    }
    EXPECT_EQ(runs.save_text(), "[SEC7]\nglobal.language = 1\n");

    GameRun second = runs.launch();
    GameState defaults;
    defaults.write_defaults();
    EXPECT_EQ(second.state().language, 1);
    EXPECT_EQ(second.state().lang_tocar_para_empezar, "Tocar para empezar ! ");
    EXPECT_EQ(second.state().intersticial, 0);
    EXPECT_EQ(second.state().stage, 1);
    for (int nn = 1; nn <= 20; ++nn) EXPECT_EQ(second.state().mundo(nn), defaults.mundo(nn));
    // Spanish from the very first frame.
    second.step();
    ASSERT_NE(prompt(second.game().world.draw_list()), nullptr);
    EXPECT_EQ(prompt(second.game().world.draw_list())->text, "Tocar para empezar ! ");
}

TEST(LanguageButtons, JapaneseShowsEnglishInTheJapaneseFaces) {
    Scenario s{1};
    const auto jp = screens::language_button_place(9);
    s.step(pointer(jp.x, jp.y, true, true));
    s.step();
    EXPECT_EQ(s.state().language, 9);
    ASSERT_NE(prompt(s.draw()), nullptr);
    EXPECT_EQ(prompt(s.draw())->text, "Touch to start! ");
    EXPECT_EQ(prompt(s.draw())->font, fonts(Family::japanese).fuente_20);
}

}  // namespace
}  // namespace sumfall::test
