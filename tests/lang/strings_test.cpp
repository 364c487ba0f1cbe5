// String table: every language complete, exact texts with their blanks, Japanese as English,
// and set_strings filling all nineteen lang_ fields.
#include "lang/strings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "state/game_state.hpp"

namespace sumfall::lang {
namespace {

// The cast checks nothing, so k must stay below text_count. The loops below rely on the Text
// values running from 0 without gaps.
Text key_at(std::size_t k) { return static_cast<Text>(k); }

// The lang_ members by name, written out here independently of the table.
const std::map<std::string_view, std::string GameState::*>& members_by_name() {
    // Built on the first call and kept for the whole run. Callers get a reference to this one map,
    // so an iterator from find() can be compared with end() from a later call.
    static const std::map<std::string_view, std::string GameState::*> members = {
        {"lang_movimientos", &GameState::lang_movimientos},
        {"lang_nivel", &GameState::lang_nivel},
        {"lang_pedidos", &GameState::lang_pedidos},
        {"lang_tocar_para_empezar", &GameState::lang_tocar_para_empezar},
        {"lang_select_stage", &GameState::lang_select_stage},
        {"lang_nivel_muerto", &GameState::lang_nivel_muerto},
        {"lang_finish_stage", &GameState::lang_finish_stage},
        {"lang_tuto_00A", &GameState::lang_tuto_00A},
        {"lang_tuto_00B", &GameState::lang_tuto_00B},
        {"lang_tuto_01", &GameState::lang_tuto_01},
        {"lang_tuto_02", &GameState::lang_tuto_02},
        {"lang_tuto_03", &GameState::lang_tuto_03},
        {"lang_tuto_04", &GameState::lang_tuto_04},
        {"lang_select_world", &GameState::lang_select_world},
        {"lang_dificultad_facil", &GameState::lang_dificultad_facil},
        {"lang_dificultad_normal", &GameState::lang_dificultad_normal},
        {"lang_dificultad_dificil", &GameState::lang_dificultad_dificil},
        {"lang_error_internet_1", &GameState::lang_error_internet_1},
        {"lang_error_internet_2", &GameState::lang_error_internet_2},
    };
    return members;
}

// EXPECT rather than ASSERT lets the loops run on, so one run lists every empty text by language
// and key number.
TEST(Strings, EveryLanguageHasEveryText) {
    for (int id = 0; id < language_count; ++id) {
        for (std::size_t k = 0; k < text_count; ++k) {
            EXPECT_FALSE(text(id, key_at(k)).empty()) << "language " << id << " key " << k;
        }
    }
}

TEST(Strings, ExactTextsKeepTheirBlanks) {
    struct Case {
        int id;
        Text key;
        // Compared whole, so a blank too many or too few fails: "Nivel " ends in one, "Livello"
        // has none.
        std::string_view want;
    };
    // A sample with at least one text from each of the languages 0 to 8; language 9 is held to the
    // English texts in a test of its own.
    const std::vector<Case> cases = {
        {0, Text::select_world, " World Team "},
        {0, Text::tocar_para_empezar, "Touch to start! "},
        {0, Text::finish_stage, "Win"},
        {1, Text::nivel, "Nivel "},
        {1, Text::error_internet_2, "Por favor , conecte internet  "},
        {1, Text::dificultad_dificil, "Difícil"},
        {2, Text::error_internet_1, " Erreur de connexion à Internet "},
        {2, Text::error_internet_2, " S'il vous plaît connecter à Internet "},
        {3, Text::tuto_02, "Weißen Blöcken, kann sich nicht bewegen oder brechen "},
        {3, Text::error_internet_1, "Internetverbindungsfehler"},
        {4, Text::nivel, "Livello"},
        {5, Text::dificultad_normal, "Formal "},
        {5, Text::select_stage, "Seleção nivel"},
        {6, Text::dificultad_dificil, "Zor"},
        {6, Text::select_world, "Dünya takımı"},
        {7, Text::finish_stage, "победа"},
        {7, Text::nivel, "уровень"},
        {8, Text::tuto_00A, "Mendapatkan semua pesanan sebelum"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.id, c.key), c.want)
            << "language " << c.id << " key " << lang_field_name(c.key);
    }
    // The level line is lang_nivel, two blanks and the number: three blanks in Spanish.
    EXPECT_EQ(std::string(text(1, Text::nivel)) + "  " + "7", "Nivel   7");
}

TEST(Strings, JapaneseAndUnknownIdsShowEnglish) {
    for (std::size_t k = 0; k < text_count; ++k) {
        const std::string_view english = text(0, key_at(k));
        EXPECT_EQ(text(9, key_at(k)), english) << "key " << lang_field_name(key_at(k));
        // Just below the first id, just past the last, and far beyond: the fallback must hold on
        // both sides of the range.
        for (int id : {-1, language_count, 99})
            EXPECT_EQ(text(id, key_at(k)), english) << "id " << id;
    }
    // Without this, a text() that ignored its id and always gave English would pass the
    // comparisons above.
    EXPECT_NE(text(1, Text::movimientos), text(0, Text::movimientos));
}

TEST(Strings, FieldNamesAreTheGameStateMembers) {
    EXPECT_EQ(lang_field_name(Text::movimientos), "lang_movimientos");
    EXPECT_EQ(lang_field_name(Text::tuto_00A), "lang_tuto_00A");
    EXPECT_EQ(lang_field_name(Text::error_internet_2), "lang_error_internet_2");
    // Collects the names already met. Each must be a known member and new to the set, so equal
    // sizes at the end prove that keys and members pair off one to one.
    std::set<std::string_view> seen;
    for (std::size_t k = 0; k < text_count; ++k) {
        const std::string_view name = lang_field_name(key_at(k));
        EXPECT_TRUE(members_by_name().contains(name)) << name;
        EXPECT_TRUE(seen.insert(name).second) << name << " named twice";
    }
    // Catches a member that no key names: with nineteen members and only eighteen keys, the loop
    // alone would still pass.
    EXPECT_EQ(seen.size(), members_by_name().size());
}

TEST(Strings, SetStringsFillsEveryField) {
    // One state serves all rounds, so each call has to overwrite the fields as a change of
    // language during play would.
    GameState state;
    // The bound is inclusive on purpose: the last round passes language_count itself, for which
    // text() gives English.
    for (int id = 0; id <= language_count; ++id) {  // every language, and an id of none
        SCOPED_TRACE("language " + std::to_string(id));
        // Marks every field first. Otherwise a field that set_strings skipped could pass on a
        // value left from the round before, wherever two languages share a text.
        for (const auto& [name, member] : members_by_name()) state.*member = "stale";
        sumfall::set_strings(state, id);
        for (std::size_t k = 0; k < text_count; ++k) {
            const std::string_view name = lang_field_name(key_at(k));
            const auto found = members_by_name().find(name);
            // ASSERT ends the test here, because the next line would dereference end() if the name
            // were unknown.
            ASSERT_NE(found, members_by_name().end()) << name;
            // The expected value comes from text(), so this proves only that fields and table
            // agree; the wording itself is pinned by the exact texts above.
            EXPECT_EQ(state.*(found->second), text(id, key_at(k))) << name;
        }
    }
}

// No set_strings call here: the defaults of GameState must already match the English table, blanks
// included, as in " World Team ".
TEST(Strings, FreshStateSpeaksEnglish) {
    const GameState state;
    EXPECT_EQ(state.lang_movimientos, "Movements");
    EXPECT_EQ(state.lang_select_world, " World Team ");
    EXPECT_EQ(state.lang_error_internet_2, "Please connect internet");
}

}  // namespace
}  // namespace sumfall::lang
