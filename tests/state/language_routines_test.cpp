// Languages: the ten routines and the font choice.
#include "state/language_routines.hpp"

#include <gtest/gtest.h>

#include "font_family_check.hpp"
#include "lang/languages.hpp"
#include "lang/strings.hpp"

namespace sumfall::test {
namespace {

using lang::Family;

Family family_for(int id) {
    return id == 7 ? Family::cyrillic : id == 9 ? Family::japanese : Family::latin;
}

TEST(Languages, EachRoutineSetsItsIdItsTextsAndItsFamily) {
    using Routine = void (*)(GameState&);
    const Routine routines[] = {script_lang_ingles, script_lang_espanol,  script_lang_frances,
                                script_lang_aleman, script_lang_italiano, script_lang_portugues,
                                script_lang_turco,  script_lang_ruso,     script_lang_malayo,
                                script_lang_japan};
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE(id);
        GameState s;
        s.language = 3;  // a routine does not go by the id it finds
        s.fuente_20 = s.fuente_8 = nullptr;
        routines[id](s);
        EXPECT_EQ(s.language, id);
        EXPECT_TRUE(has_family(s, family_for(id)));
        EXPECT_EQ(s.lang_tocar_para_empezar, lang::text(id, lang::Text::tocar_para_empezar));
        EXPECT_EQ(s.lang_error_internet_2, lang::text(id, lang::Text::error_internet_2));
        // The same routine through its id, as the load and the buttons run it.
        GameState t;
        EXPECT_TRUE(run_language_routine(t, id));
        EXPECT_EQ(t.lang_tuto_03, s.lang_tuto_03);
    }
    // Japanese speaks English in its own fonts.
    GameState jp;
    script_lang_japan(jp);
    EXPECT_EQ(jp.lang_select_world, " World Team ");
    EXPECT_EQ(jp.lang_nivel_muerto, "Lost ");

    GameState none;
    EXPECT_FALSE(run_language_routine(none, 10));
    EXPECT_FALSE(run_language_routine(none, -1));
}

TEST(Languages, FontChoiceByLanguage) {
    for (int id : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 42}) {
        SCOPED_TRACE(id);
        GameState s;
        // Start from a family that no id of 0..9 would leave untouched.
        const Family start = id == 9 ? Family::cyrillic : Family::japanese;
        s.language = id == 9 ? 7 : 9;
        script_tipo_letra(s);
        ASSERT_TRUE(has_family(s, start));
        s.language = id;
        script_tipo_letra(s);
        EXPECT_TRUE(has_family(s, id >= 0 && id <= 9 ? family_for(id) : start));
    }
}

TEST(Languages, JapaneseTakesTheFifteenAndTwelveFacesCrosswise) {
    const auto& latin = fonts(Family::latin);
    const auto& cyr = fonts(Family::cyrillic);
    const auto& jp = fonts(Family::japanese);
    // The Cyrillic fuente_15 is made small enough for the tutorial card's Russian rows, but
    // never below the family's fuente_12.
    EXPECT_GE(cyr.fuente_15->size, cyr.fuente_12->size);
    EXPECT_EQ(cyr.fuente_12->size, latin.fuente_12->size);
    EXPECT_EQ(jp.fuente_15->size, latin.fuente_12->size);
    EXPECT_EQ(jp.fuente_12->size, latin.fuente_15->size);
    EXPECT_EQ(jp.fuente_30->size, latin.fuente_30->size);
    EXPECT_EQ(jp.fuente_20->size, latin.fuente_20->size);
}

}  // namespace
}  // namespace sumfall::test
