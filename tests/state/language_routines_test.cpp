// Languages: the routine of every language and the font choice.
#include "state/language_routines.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "font_family_check.hpp"
#include "lang/languages.hpp"
#include "lang/strings.hpp"

namespace sumfall::test {
namespace {

using lang::Family;

Family family_for(int id) {
    using lang::id_of, lang::Language;
    return id == id_of(Language::russian)    ? Family::cyrillic
           : id == id_of(Language::japanese) ? Family::japanese
                                             : Family::latin;
}

TEST(Languages, EachRoutineSetsItsIdItsTextsAndItsFamily) {
    using Routine = void (*)(GameState&);
    const Routine routines[] = {script_lang_ingles, script_lang_espanol,  script_lang_frances,
                                script_lang_aleman, script_lang_italiano, script_lang_portugues,
                                script_lang_turco,  script_lang_ruso,     script_lang_malayo,
                                script_lang_japan};
    ASSERT_EQ(std::size(routines), static_cast<std::size_t>(lang::language_count))
        << "every language has its routine, listed here";
    for (int id = 0; id < lang::language_count; ++id) {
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
    EXPECT_FALSE(run_language_routine(none, lang::language_count));
    EXPECT_FALSE(run_language_routine(none, -1));
}

TEST(Languages, FontChoiceByLanguage) {
    std::vector<int> ids{-1, 42};  // and every language, and the first id of none
    for (int id = 0; id <= lang::language_count; ++id) ids.push_back(id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const bool known = id >= 0 && id < lang::language_count;
        GameState s;
        // Start from a family that the id's own would change.
        const bool japanese = known && family_for(id) == Family::japanese;
        const Family start = japanese ? Family::cyrillic : Family::japanese;
        s.language = lang::id_of(japanese ? lang::Language::russian : lang::Language::japanese);
        script_tipo_letra(s);
        ASSERT_TRUE(has_family(s, start));
        s.language = id;
        script_tipo_letra(s);
        EXPECT_TRUE(has_family(s, known ? family_for(id) : start));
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
