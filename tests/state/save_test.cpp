// The save file: what the routines write, what they read back from files of every shape, and
// that a store failing at any step leaves the old file whole.
#include "state/save.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "lang/fonts.hpp"
#include "lang/languages.hpp"
#include "lang/strings.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/ini_file.hpp"
#include "scratch_folder.hpp"
#include "state/game.hpp"

namespace sumfall {
namespace {

namespace fs = std::filesystem;

// Tests copy a fixture from here into a scratch folder before loading it, so a save writes to the
// copy and the fixture stays fit to compare against.
const fs::path fixtures = fs::path(SUMFALL_TEST_DIR) / "fixtures" / "save";

using test::read_text;

// Makes one step of a store fail as the disk would, the others pass through to the real
// file system.
class FailingFiles : public platform::FileSystem {
public:
    // step_name() indexes its table by these values, so a new step needs a name at the same
    // position there. With none, every call goes through.
    enum class Step { none, make_folder, make_temporary, write_half, rename, sync_folder };
    explicit FailingFiles(Step fail) : fail_(fail), real_(platform::real_file_system()) {}

    // Reading has no failing step: the old file can still be read while the store around it
    // breaks.
    std::optional<std::string> read(const fs::path& f, std::string& why) override {
        return real_->read(f, why);
    }
    std::error_code make_folder(const fs::path& d) override {
        // The refusal comes in place of the real call, even though the scratch folder already
        // exists.
        if (fail_ == Step::make_folder) return std::make_error_code(std::errc::not_a_directory);
        return real_->make_folder(d);
    }
    std::error_code make_temporary(const fs::path& f, fs::path& temp) override {
        if (fail_ == Step::make_temporary)
            return std::make_error_code(std::errc::permission_denied);
        return real_->make_temporary(f, temp);
    }
    std::error_code write_synced(const fs::path& f, std::string_view text) override {
        // Half the text reaches the disk, then the disk is full.
        if (fail_ == Step::write_half) {
            (void)real_->write_synced(f, text.substr(0, text.size() / 2));
            // The half-written temporary is really on the disk now, so a test that finds no
            // leftovers proves that the store cleaned up after itself. The result of the half
            // write is dropped, since the caller must see a full disk either way.
            return std::make_error_code(std::errc::no_space_on_device);
        }
        return real_->write_synced(f, text);
    }
    std::error_code rename(const fs::path& a, const fs::path& b) override {
        // Refused before the real rename runs, so data.ini is still the old file at this point.
        if (fail_ == Step::rename) return std::make_error_code(std::errc::is_a_directory);
        return real_->rename(a, b);
    }
    std::error_code sync_folder(const fs::path& d) override {
        // This step comes after the rename, so a failure here leaves the new file in place, unlike
        // a failure at the earlier steps.
        if (fail_ == Step::sync_folder) return std::make_error_code(std::errc::io_error);
        return real_->sync_folder(d);
    }
    // Passed through even when a step fails, because the store needs a working remove to clear its
    // temporary.
    void remove(const fs::path& f) override { real_->remove(f); }
    std::vector<std::string> list(const fs::path& d) override { return real_->list(d); }

private:
    Step fail_;
    std::unique_ptr<platform::FileSystem> real_;
};

// The folder's entries other than data.ini: what a store left behind.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    // The iterator gives entries in no set order. That does no harm while callers compare the
    // result with an empty list; a test expecting several names would have to sort them.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "data.ini") out.push_back(e.path().filename().string());
    return out;
}

// A game by hand over a fresh save folder; nothing is set up on screen.
struct SaveRig {
    // Member order matters here: folder must be built before dir takes its path, and it is
    // destroyed after services and game, which are declared below it.
    test::ScratchFolder folder{"sumfall-save"};
    fs::path dir = folder.path();
    rt::SpriteSet sprites = rt::SpriteSet::load(SUMFALL_ASSET_DIR "/sprites.txt");
    platform::Services services;
    std::unique_ptr<Game> game;

    // Takes over the file system given; the failure tests pass a FailingFiles, the others use the
    // real one.
    explicit SaveRig(std::unique_ptr<platform::FileSystem> files = platform::real_file_system()) {
        // The services must be filled in before the Game is made from them. The IniFile works in
        // the scratch folder, so a save lands where file() looks.
        services = platform::headless::make_services(
            std::make_unique<platform::IniFile>(dir.string(), std::move(files)));
        game = std::make_unique<Game>(services, sprites, 1);
    }
    GameState& state() { return game->state; }
    fs::path file() const { return dir / "data.ini"; }
    std::string text() const { return read_text(file()); }
    void put(const fs::path& fixture) {
        // Without overwrite_existing the copy would fail if a data.ini were already there.
        fs::copy_file(fixture, file(), fs::copy_options::overwrite_existing);
    }
    // Binary mode keeps line endings exactly as the test spells them. The stream is a temporary,
    // closed at the end of the statement, so the text is on disk before the next call.
    void put_text(const std::string& t) { std::ofstream(file(), std::ios::binary) << t; }

    // What the title screen does at each opening: defaults, then the load.
    void open_title() {
        state().write_defaults();
        script_cargar_datos(*game);
    }
    std::vector<long long> saves() const {
        std::vector<long long> keys;
        // Relies on every save event carrying a "keys" argument held as a long long: a missing one
        // would be a null dereference, another type would throw.
        for (auto& e : save_events()) keys.push_back(std::get<long long>(*e.arg("keys")));
        return keys;
    }
    // Returns copies in the order the events were logged, so a result kept by a test does not
    // change when a later save adds to the log.
    std::vector<rt::Event> save_events() const {
        std::vector<rt::Event> out;
        for (auto& e : game->world.events().events)
            if (e.type == "save") out.push_back(e);
        return out;
    }
};

// The saved fields as a map: stage, language, intersticial, mundo_01 .. mundo_20.
std::map<std::string, int> saved_fields(GameState& s) {
    std::map<std::string, int> out{
        {"stage", s.stage}, {"language", s.language}, {"intersticial", s.intersticial}};
    // Pads to two digits as the key names do: 9 gives mundo_09, 10 gives mundo_10. With the three
    // above, the map has 23 entries.
    for (int nn = 1; nn <= 20; ++nn)
        out[(nn < 10 ? "mundo_0" : "mundo_") + std::to_string(nn)] = s.mundo(nn);
    return out;
}
std::map<std::string, int> defaults_with(std::map<std::string, int> changes) {
    GameState fresh;
    auto out = saved_fields(fresh);
    // at() throws for a name that is not a saved field, so a misspelt key in a test case fails
    // instead of adding an entry.
    for (auto& [k, v] : changes) out.at(k) = v;
    return out;
}

// Section → its lines, as the file holds them.
std::map<std::string, std::vector<std::string>> sections_of(const std::string& text) {
    std::map<std::string, std::vector<std::string>> out;
    std::string current;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Comments are dropped here, so a test that cares about them has to search the raw text.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // For "[SEC11]" the bracket is found at 6, so five characters from position 1 are
            // taken: SEC11. Letter case is kept, so [sec11] and [SEC11] would count as two
            // sections.
            current = line.substr(1, line.find(']') - 1);
            // Makes the entry even if no line follows, so an empty section still shows up in a
            // comparison. A repeated header adds to the lines already collected.
            out[current];
        } else {
            out[current].push_back(line);
        }
    }
    return out;
}

// Three fields are moved off their defaults and the rest left alone, so the whole expected file
// can be computed: one section per key and nothing else.
TEST(Save, WritesTheTwentyThreeKeysOneSectionEach) {
    SaveRig rig;
    rig.state().mundo_03 = 302;
    rig.state().intersticial = 2;
    rig.state().language = 7;
    script_guardar__datos(*rig.game);
    EXPECT_EQ(rig.saves(), std::vector<long long>{23});

    std::map<std::string, std::vector<std::string>> want{{"SEC1", {"global.stage = 1"}},
                                                         {"SEC7", {"global.language = 7"}},
                                                         {"SEC8", {"global.intersticial = 2"}}};
    for (int nn = 1; nn <= 20; ++nn) {
        char key[32];
        // The expected default is nn * 100 + 1, so mundo_05 is 501 and mundo_20 is 2001; mundo_03
        // has the 302 set above. The longest line is 22 characters, well within the buffer.
        std::snprintf(key, sizeof key, "global.mundo_%02d = %d", nn, nn == 3 ? 302 : nn * 100 + 1);
        // mundo_01 belongs in SEC11 and mundo_20 in SEC30.
        want["SEC" + std::to_string(10 + nn)] = {key};
    }
    EXPECT_EQ(sections_of(rig.text()), want) << rig.text();
    EXPECT_EQ(rig.save_events()[0].arg("ok"), nullptr);  // a good save says nothing more
    EXPECT_EQ(leftovers(rig.dir), std::vector<std::string>{});
}

// Starts without a file, so any section besides SEC7 would have come from this save.
TEST(Save, TheLanguageKeyAloneMakesAFileOfSectionSevenOnly) {
    SaveRig rig;
    rig.state().language = 3;
    script_guardar_idioma(*rig.game);
    EXPECT_EQ(rig.saves(), std::vector<long long>{1});
    EXPECT_EQ(sections_of(rig.text()),
              (std::map<std::string, std::vector<std::string>>{{"SEC7", {"global.language = 3"}}}));
    // ... and then applies it.
    EXPECT_EQ(rig.state().lang_finish_stage, lang::text(3, lang::Text::finish_stage));
}

TEST(Save, WhatIsWrittenComesBack) {
    SaveRig rig;
    GameState& s = rig.state();
    // Gives 107 to 2007, values that differ from the defaults ending in 01, so a field that failed
    // to load would show.
    for (int nn = 1; nn <= 20; ++nn) s.mundo(nn) = nn * 100 + 7;
    s.mundo_12 = 1219;
    s.stage = 4;
    s.intersticial = 2;
    s.language = 8;
    script_guardar__datos(*rig.game);
    // Taken before open_title(), which writes the defaults over this same state; the values can
    // then match again only if they came from the file.
    const auto before = saved_fields(s);
    rig.open_title();
    EXPECT_EQ(saved_fields(s), before);
    EXPECT_EQ(s.nivel, 1);
}

// Files of every shape the load can meet, and the fields they leave.
struct LoadCase {
    const char* fixture;
    std::map<std::string, int> changed;  // over the defaults
};

class SaveLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SaveLoad, LeavesTheFieldsItCanTrust) {
    SaveRig rig;
    rig.put(fixtures / GetParam().fixture);
    // A value other than the expected 1, so the check below shows that opening the title resets
    // nivel, which is not among the saved fields.
    rig.state().nivel = 305;
    rig.open_title();
    GameState& s = rig.state();
    // Compares all 23 fields, so a field the case does not list must have its default.
    EXPECT_EQ(saved_fields(s), defaults_with(GetParam().changed));
    EXPECT_EQ(s.nivel, 1);
    // The strings and fonts always follow the language that came out of the load.
    ASSERT_GE(s.language, 0);
    ASSERT_LT(s.language, lang::language_count);
    EXPECT_EQ(s.lang_tocar_para_empezar, lang::text(s.language, lang::Text::tocar_para_empezar));
    EXPECT_EQ(s.fuente_20, lang::family_fonts(*lang::family_of(s.language)).fuente_20);
    // Reading never changes the file.
    EXPECT_EQ(rig.text(), read_text(fixtures / GetParam().fixture));
}

// Each case lists just the fields that end up different from the defaults; an empty list, as for
// garbage.bin, means that nothing in the file was taken.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveLoad,
    testing::Values(LoadCase{"example.ini", {{"intersticial", 1}, {"mundo_01", 102}}},
                    LoadCase{"partial.ini", {{"language", 3}, {"mundo_03", 305}}},
                    LoadCase{"tolerant.ini",
                             {{"stage", 0},
                              {"language", 2},
                              {"intersticial", 2},
                              {"mundo_01", 110},
                              {"mundo_02", 203},
                              {"mundo_03", 305},
                              {"mundo_04", 405}}},
                    LoadCase{"tolerant_lf.ini", {{"language", 9}, {"mundo_05", 507}}},
                    // Only the whole numbers within range are taken.
                    LoadCase{"out_of_range.ini", {{"stage", 1000000000}, {"mundo_07", -701}}},
                    LoadCase{"truncated.ini", {{"language", 2}, {"mundo_01", 105}}},
                    LoadCase{"garbage.bin", {}},
                    // No language of its own: English, with the rest of the file taken.
                    LoadCase{"language_42.ini", {{"mundo_01", 104}}},
                    LoadCase{"unknown_keys.ini", {{"mundo_01", 105}}}),
    [](const testing::TestParamInfo<LoadCase>& info) {
        std::string name = info.param.fixture;
        // GoogleTest allows only letters, digits and underscores in these names, and they must
        // differ within the suite: example.ini becomes example_ini.
        return std::regex_replace(name, std::regex("[^A-Za-z0-9]"), "_");
    });

TEST(Save, NoFileLeavesTheDefaultsInEnglish) {
    SaveRig rig;
    // Set off the defaults first, so the test fails if opening the title leaves old values
    // standing.
    rig.state().language = 5;
    rig.state().mundo_03 = 310;
    rig.open_title();
    EXPECT_EQ(saved_fields(rig.state()), defaults_with({}));
    EXPECT_EQ(rig.state().lang_select_world, " World Team ");
    EXPECT_FALSE(fs::exists(rig.file()));  // loading creates nothing
}

TEST(Save, AnUnreadableFileLeavesTheDefaults) {
    SaveRig rig;
    // Unlike a missing file, the path exists here but cannot be read as text.
    fs::create_directory(rig.file());  // a folder where the file should be
    rig.state().mundo_01 = 117;
    rig.open_title();
    EXPECT_EQ(saved_fields(rig.state()), defaults_with({}));
}

TEST(Save, KeysAndSectionsOfOthersAreKept) {
    SaveRig rig;
    rig.put(fixtures / "unknown_keys.ini");
    rig.open_title();
    // The file held 105, so 106 below shows that the key was updated in place of being added a
    // second time.
    rig.state().mundo_01 = 106;
    script_guardar__datos(*rig.game);
    const auto sections = sections_of(rig.text());
    EXPECT_EQ(sections.at("backup"),
              (std::vector<std::string>{"when = 2024-05-01", "label = Ünïcode ok"}));
    EXPECT_EQ(sections.at("SEC11"),
              (std::vector<std::string>{"global.mundo_01 = 106", "global.note = 7"}));
    EXPECT_EQ(sections.at("SEC4"), (std::vector<std::string>{"global.old = 3"}));
    // The two extra sections are backup and SEC4. The foreign global.note shares SEC11 with a key
    // of the table and adds no section.
    EXPECT_EQ(sections.size(), 23u + 2u);
    EXPECT_NE(rig.text().find("; notes of the player's backup tool"), std::string::npos);
}

// A hand-made file's letter case is read, and the save writes the table's names, once each.
TEST(Save, TheTablesNamesAreWrittenOnceWhateverCaseTheFileHad) {
    SaveRig rig;
    // [sec11] and [SEC11] are the same section in two spellings, with one key under each; the save
    // has to bring both together under SEC11.
    rig.put_text("[sec11]\nGLOBAL.MUNDO_01 = 110\n[Sec7]\nglobal.LANGUAGE=2\n[SEC11]\nx = 1\n");
    rig.open_title();
    EXPECT_EQ(rig.state().mundo_01, 110);
    EXPECT_EQ(rig.state().language, 2);
    script_guardar__datos(*rig.game);
    const auto want = sections_of(rig.text());
    for (const SavedKey& k : saved_keys) {
        // An assertion that ends the test, since at() below would throw on a missing section.
        ASSERT_EQ(want.count(std::string(k.section)), 1u) << k.section << "\n" << rig.text();
        const auto& lines = want.at(std::string(k.section));
        // rfind with position 0 tests whether the line starts with the key. The two-digit numbers
        // keep one mundo key from being the start of another.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.rfind(k.key, 0) == 0; }),
                  1)
            << k.key << "\n"
            << rig.text();
    }
    // A leftover [sec11] or [Sec7] would be counted as a section of its own and push this above
    // 23.
    EXPECT_EQ(want.size(), 23u) << rig.text();
    auto sec11 = want.at("SEC11");  // the order within a section carries no meaning
    std::sort(sec11.begin(), sec11.end());
    EXPECT_EQ(sec11, (std::vector<std::string>{"global.mundo_01 = 110", "x = 1"}));
    EXPECT_EQ(want.at("SEC7"), (std::vector<std::string>{"global.language = 2"}));
}

// A store that fails at any step keeps the old file whole and the game's values in memory,
// and the save says that it failed and why.
struct FailureCase {
    // reason is the system's wording for the error code that FailingFiles returns at that step; it
    // is looked for as a part of the reported error, not as the whole of it.
    FailingFiles::Step step;
    const char* reason;
};

std::string step_name(FailingFiles::Step step) {
    static const char* const names[] = {"none",       "make_folder", "make_temporary",
                                        "write_half", "rename",      "sync_folder"};
    // Holds only while the table above has the order and length of Step; there is no bounds check.
    return names[static_cast<int>(step)];
}

class SaveFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SaveFailure, LeavesTheOldFileWholeAndSaysWhy) {
    SaveRig rig(std::make_unique<FailingFiles>(GetParam().step));
    rig.put(fixtures / "example.ini");
    const std::string old = rig.text();
    rig.open_title();
    // The file holds 102 for this key, so a store that went through despite the failure would
    // change the text.
    rig.state().mundo_01 = 103;
    script_guardar__datos(*rig.game);
    EXPECT_EQ(rig.text(), old);
    EXPECT_EQ(leftovers(rig.dir), std::vector<std::string>{});
    EXPECT_EQ(rig.state().mundo_01, 103);
    // The language key alone fails the same way.
    rig.state().language = 4;
    script_guardar_idioma(*rig.game);
    EXPECT_EQ(rig.text(), old);
    // The strings switch to the new language even though storing it failed.
    EXPECT_EQ(rig.state().lang_nivel, lang::text(4, lang::Text::nivel));
    const auto saves = rig.save_events();
    ASSERT_EQ(saves.size(), 2u);
    for (const rt::Event& e : saves) {
        ASSERT_NE(e.arg("ok"), nullptr);
        // "ok" appears as false on a failed save, while a good one leaves the argument out
        // altogether.
        EXPECT_EQ(*e.arg("ok"), rt::Value(false));
        EXPECT_NE(e.str("error").find(GetParam().reason), std::string::npos) << e.str("error");
    }
    // The events count the keys each save tried to write, although none of them reached the file.
    EXPECT_EQ(rig.saves(), (std::vector<long long>{23, 1}));
}

// sync_folder is not among these steps: by then the rename has put the new file in place, so the
// old text could not be expected. EachFailedStepIsReported covers it.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailure,
    testing::Values(FailureCase{FailingFiles::Step::make_folder, "Not a directory"},
                    FailureCase{FailingFiles::Step::make_temporary, "Permission denied"},
                    FailureCase{FailingFiles::Step::write_half, "No space left on device"},
                    FailureCase{FailingFiles::Step::rename, "Is a directory"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return step_name(info.param.step); });

TEST(SaveIni, EachFailedStepIsReported) {
    using Step = FailingFiles::Step;
    for (Step step : {Step::none, Step::make_folder, Step::make_temporary, Step::write_half,
                      Step::rename, Step::sync_folder}) {
        // A fresh folder for each step, since the steps that get as far as the rename leave 106
        // behind.
        SaveRig rig;
        rig.put_text("[SEC11]\nglobal.mundo_01 = 105\n");
        // A second IniFile over the rig's folder, so that the failing store is driven directly and
        // not through the game's save routines.
        platform::IniFile ini(rig.dir.string(), std::make_unique<FailingFiles>(step));
        ini.open("data.ini");
        ini.write_real("SEC11", "global.mundo_01", 106);
        // close() is the call that reports whether the store worked; the reason is then read from
        // error().
        const bool stored = ini.close();
        // A failed folder flush also counts as not stored, although the new file can already be
        // read.
        EXPECT_EQ(stored, step == Step::none) << static_cast<int>(step);
        EXPECT_EQ(ini.error().empty(), stored) << ini.error();
        // Once the rename is done the new file stands, even when the folder's flush fails.
        const bool renamed = step == Step::none || step == Step::sync_folder;
        EXPECT_NE(rig.text().find(renamed ? "106" : "105"), std::string::npos)
            << static_cast<int>(step);
        // Holds for the half-written temporary and for one whose rename was refused, as well as
        // for a good store.
        EXPECT_EQ(leftovers(rig.dir), std::vector<std::string>{});
    }
}

TEST(SaveIni, NumberValues) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Outer blanks, a trailing carriage return and one matching pair of quotes are accepted around
    // the number, with blanks inside the quotes too. What remains must be a finite decimal number
    // to its last character: 1e3 gives 1000, but 12abc, 0x10, 1e400 and a lone opening quote give
    // no value. 102.5 is a number here, though the load takes whole numbers only.
    const Case cases[] = {
        {"101", 101}, {" 101 ", 101}, {"\"101\"", 101}, {"'101'", 101}, {"\" 7 \"", 7},
        {"+5", 5},    {"-3", -3},     {"102.5", 102.5}, {"1e3", 1000},  {"101\r", 101},
        {"", {}},     {"\"\"", {}},   {"abc", {}},      {"nan", {}},    {"inf", {}},
        {"-inf", {}}, {"1e400", {}},  {"12abc", {}},    {"0x10", {}},   {"\"101", {}},
        {"1 2", {}},  {"++1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ini_number_value(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace sumfall
