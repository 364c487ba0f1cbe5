// The INI file: missing files open empty, numbers round-trip, unknown keys survive, a failed
// store leaves the old file whole, and the player's file keeps what the player gave it.
#include "platform/ini_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>

#include "as_player.hpp"
#include "scratch_folder.hpp"

namespace sumfall::platform {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    test::ScratchFolder folder{"sumfall-ini"};
    fs::path path = folder.path();
    std::string read(const std::string& name) const { return test::read_text(path / name); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

TEST(IniFile, MissingFileOpensEmptyAndIsNotCreatedWithoutWrites) {
    TempDir d;
    IniFile ini(d.path.string());
    ini.open("data.ini");
    EXPECT_EQ(ini.read_real("SEC1", "mundo_01", 101), 101);
    EXPECT_TRUE(ini.close());
    EXPECT_FALSE(fs::exists(d.path / "data.ini"));
}

TEST(IniFile, NumbersRoundTripAndUnknownKeysSurvive) {
    TempDir d;
    d.write("data.ini",
            "; kept\n[OTHER]\nname=Ünïcode text\n[SEC1]\nmundo_01=\"105.000000\"\nbad=abc\n");
    {
        IniFile ini(d.path.string());
        ini.open("data.ini");
        EXPECT_EQ(ini.read_real("SEC1", "mundo_01", 0), 105);  // quoted, with decimals
        EXPECT_EQ(ini.read_real("SEC1", "bad", 7), 7);         // not a number: the default
        EXPECT_EQ(ini.read_real("SEC9", "x", -1), -1);
        ini.write_real("SEC1", "mundo_01", 106);
        ini.write_real("SEC2", "ratio", 0.25);
        ini.write_real("SEC3", "neg", -3);
        EXPECT_TRUE(ini.close());
    }
    const std::string text = d.read("data.ini");
    EXPECT_NE(text.find("name = Ünïcode text"), std::string::npos) << text;
    EXPECT_NE(text.find("; kept"), std::string::npos) << text;
    EXPECT_NE(text.find("106"), std::string::npos) << text;
    EXPECT_EQ(text.find("106."), std::string::npos) << text;
    IniFile again(d.path.string());
    again.open("data.ini");
    EXPECT_EQ(again.read_real("SEC1", "mundo_01", 0), 106);
    EXPECT_EQ(again.read_real("SEC2", "ratio", 0), 0.25);
    EXPECT_EQ(again.read_real("SEC3", "neg", 0), -3);
    EXPECT_TRUE(again.close());
}

// What the disk can refuse, as the real file system meets it: the store says so and why,
// and leaves whatever stood there as it was.
TEST(IniFile, FailedStoresSayWhyAndKeepWhatWasThere) {
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> prepare;  // gives the save folder
        const char* reason;
    };
    const Case cases[] = {
        {"a folder in place of the file",
         [](const TempDir& d) {
             fs::create_directory(d.path / "data.ini");
             return d.path.string();
         },
         "Is a directory"},
        {"a file in place of the folder",
         [](const TempDir& d) {
             d.write("plain", "x");
             return (d.path / "plain").string();
         },
         "cannot make the folder"},
        {"a file in place of a parent folder",
         [](const TempDir& d) {
             d.write("plain", "x");
             return (d.path / "plain" / "save").string();
         },
         "cannot make the folder"},
    };
    for (const Case& c : cases) {
        TempDir d;
        const std::string folder = c.prepare(d);
        IniFile ini(folder);
        ini.open("data.ini");
        ini.write_real("SEC1", "mundo_01", 110);
        EXPECT_FALSE(ini.close()) << c.name;
        EXPECT_NE(ini.error().find(c.reason), std::string::npos) << c.name << ": " << ini.error();
        EXPECT_EQ(ini.error().find(folder), std::string::npos) << "no path in the reason";
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(d.path))
            names.push_back(fs::relative(e.path(), d.path).string());
        EXPECT_EQ(names.size(), 1u) << c.name << ": " << testing::PrintToString(names);
    }
}

// Root writes where it likes, so a player without its rights meets the folder refusing.
TEST(IniFile, AnUnwritableFolderIsReported) {
    const auto who = test::player();
    if (!who) GTEST_SKIP() << "root, and no one else to run as";
    TempDir d;
    d.write("data.ini", "[SEC1]\nmundo_01=105\n");
    test::hand_over(*who, d.path);
    fs::permissions(d.path, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = test::run_as(*who, [&] {
        IniFile ini(d.path.string());
        ini.open("data.ini");
        ini.write_real("SEC1", "mundo_01", 110);
        return ini.close() ? std::string("stored") : ini.error();
    });
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    fs::permissions(d.path, fs::perms::owner_all);
    EXPECT_EQ(d.read("data.ini"), "[SEC1]\nmundo_01=105\n");
}

// The player's data.ini as the game reads it and stores one key: a file the player may not
// write, or the game could not read, stays as it is and the store says why; a file that is
// stored keeps its mode, and a link keeps leading to the file that now holds the store.
TEST(IniFile, ThePlayersFileIsLeftOrStoredAsThePlayerHasIt) {
    const auto who = test::player();
    if (!who) GTEST_SKIP() << "root, and no one else to run as";
    enum class Kind { plain, link, fifo };
    struct Case {
        const char* name;
        Kind kind;
        fs::perms mode;    // the file's (the link's target's)
        const char* seen;  // what was read | read_error() | error() when not stored
    };
    const Case cases[] = {
        {"read-only", Kind::plain, fs::perms(0444),
         "105||the file is read-only: Permission denied"},
        {"unreadable", Kind::plain, fs::perms(0000),
         "-1|Permission denied|not stored over, as it could not be read: Permission denied"},
        {"a FIFO", Kind::fifo, fs::perms(0644),
         "-1|not a regular file|not stored over, as it could not be read: not a regular file"},
        {"private", Kind::plain, fs::perms(0600), "105||"},
        {"a link to another folder", Kind::link, fs::perms(0640), "105||"},
    };
    const std::string before = "[SEC1]\nmundo_01 = 105\n\n[OTHER]\nkept = 1\n";
    for (const Case& c : cases) {
        TempDir d;
        const fs::path save = d.path / "save", elsewhere = d.path / "elsewhere";
        fs::create_directories(save);
        fs::create_directories(elsewhere);
        const fs::path file = c.kind == Kind::link ? elsewhere / "progress.ini" : save / "data.ini";
        const fs::path link_to = "../elsewhere/progress.ini";
        if (c.kind == Kind::fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        } else {
            std::ofstream(file, std::ios::binary) << before;
        }
        if (c.kind == Kind::link) fs::create_symlink(link_to, save / "data.ini");
        fs::permissions(file, c.mode);
        test::hand_over(*who, d.path);

        const std::string seen = test::run_as(*who, [&] {
            IniFile ini(save.string());
            ini.open("data.ini");
            const double read = ini.read_real("SEC1", "mundo_01", -1);
            const std::string read_error = ini.read_error();
            ini.write_real("SEC1", "mundo_01", 110);
            const bool stored = ini.close();
            return ini_number_text(read) + "|" + read_error + "|" + (stored ? "" : ini.error());
        });
        EXPECT_EQ(seen, c.seen) << c.name;
        const bool stored = seen.back() == '|';

        EXPECT_EQ(fs::symlink_status(file).permissions(), c.mode) << c.name;
        fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);  // to look inside
        if (c.kind == Kind::fifo) {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(file))) << c.name;
        } else {
            const std::string after = test::read_text(file);
            EXPECT_EQ(after.find("mundo_01 = 110") != std::string::npos, stored) << after;
            EXPECT_NE(after.find("kept = 1"), std::string::npos) << after;
            if (!stored) {
                EXPECT_EQ(after, before) << c.name;
            }
        }
        if (c.kind == Kind::link) {
            EXPECT_TRUE(fs::is_symlink(save / "data.ini")) << c.name;
            EXPECT_EQ(fs::read_symlink(save / "data.ini"), link_to) << c.name;
        }
        // Nothing beside them: the temporary went where the file is, and was renamed.
        for (const fs::path& folder : {save, elsewhere})
            for (const auto& e : fs::directory_iterator(folder))
                EXPECT_TRUE(e.path() == file || e.path() == save / "data.ini")
                    << c.name << ": " << e.path();
    }
}

// Where the game may set the owner (as root), the stored file keeps it as well as its mode.
TEST(IniFile, AStoredFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another";
    const auto who = test::player();
    if (!who) GTEST_SKIP() << "no one else to give the file to";
    TempDir d;
    d.write("data.ini", "[SEC1]\nmundo_01 = 105\n");
    ASSERT_EQ(::chown((d.path / "data.ini").c_str(), who->uid, who->gid), 0);
    fs::permissions(d.path / "data.ini", fs::perms(0640));
    IniFile ini(d.path.string());
    ini.open("data.ini");
    ini.write_real("SEC1", "mundo_01", 110);
    ASSERT_TRUE(ini.close()) << ini.error();
    struct stat st = {};
    ASSERT_EQ(::stat((d.path / "data.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, who->uid);
    EXPECT_EQ(st.st_gid, who->gid);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_NE(d.read("data.ini").find("110"), std::string::npos);
}

TEST(IniFile, AFullDiskIsReportedByTheRealWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const auto ec = real_file_system()->write_synced("/dev/full", "[SEC1]\nmundo_01=105\n");
    EXPECT_EQ(ec, std::make_error_code(std::errc::no_space_on_device)) << ec.message();
}

// Each store writes a file of its own, so two stores cannot write into one; the name every
// store once shared no longer stands in the way.
TEST(IniFile, EveryStoreWritesATemporaryFileOfItsOwn) {
    TempDir d;
    auto files = real_file_system();
    fs::path first, second;
    ASSERT_FALSE(files->make_temporary(d.path / "data.ini", first));
    ASSERT_FALSE(files->make_temporary(d.path / "data.ini", second));
    EXPECT_NE(first, second);
    EXPECT_EQ(first.parent_path(), d.path);
    EXPECT_EQ(first.filename().string().rfind("data.ini.tmp-", 0), 0u) << first;
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_TRUE(fs::is_regular_file(second));

    fs::create_directory(d.path / "data.ini.tmp");
    IniFile ini(d.path.string());
    ini.open("data.ini");
    ini.write_real("SEC1", "mundo_01", 110);
    EXPECT_TRUE(ini.close()) << ini.error();
    EXPECT_NE(d.read("data.ini").find("110"), std::string::npos);
}

TEST(IniFile, LeftoversOfKilledStoresAreRemovedAndNothingElse) {
    TempDir d;
    for (const char* name :
         {"data.ini", "data.ini.tmp", "data.ini.tmp-0123456789", "data.ini.tmp-zz", "data.ini.tmpx",
          "other.ini.tmp-0123456789", "analytics.jsonl", "sumfall.lock"})
        d.write(name, "x");
    IniFile ini(d.path.string());
    ini.remove_leftovers("data.ini");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path)) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"data.ini", "data.ini.tmpx", "other.ini.tmp-0123456789",
                                            "analytics.jsonl", "sumfall.lock"}));
}

// A store through a link writes its temporary beside the file the link leads to: a killed one's
// is found there.
TEST(IniFile, LeftoversBesideALinksFileAreRemovedToo) {
    TempDir d;
    fs::create_directories(d.path / "save");
    fs::create_directories(d.path / "elsewhere");
    for (const char* name : {"progress.ini", "progress.ini.tmp-0123456789", "other.ini.tmp-01"})
        d.write(std::string("elsewhere/") + name, "x");
    fs::create_symlink("../elsewhere/progress.ini", d.path / "save" / "data.ini");
    IniFile ini((d.path / "save").string());
    ini.remove_leftovers("data.ini");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(d.path / "elsewhere"))
        names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"progress.ini", "other.ini.tmp-01"}));
    EXPECT_TRUE(fs::is_symlink(d.path / "save" / "data.ini"));
}

TEST(IniFile, MissingSaveFolderIsCreatedOnStore) {
    TempDir d;
    IniFile ini((d.path / "a" / "b").string());
    ini.open("data.ini");
    ini.write_real("SEC7", "language", 2);
    EXPECT_TRUE(ini.close());
    EXPECT_TRUE(fs::exists(d.path / "a" / "b" / "data.ini"));
}

// Files held in memory, for the many stores of the tests below.
class MemoryFiles : public FileSystem {
public:
    std::map<fs::path, std::string> files;
    std::map<fs::path, std::string> unreadable;  // files there, with why they cannot be read

    std::optional<std::string> read(const fs::path& f, std::string& why) override {
        const auto bad = unreadable.find(f);
        why = bad == unreadable.end() ? "" : bad->second;
        if (!why.empty()) return std::nullopt;
        auto it = files.find(f);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::error_code make_folder(const fs::path&) override { return {}; }
    std::error_code make_temporary(const fs::path& f, fs::path& temp) override {
        temp = f;
        temp += ".tmp-" + std::to_string(++made_);
        files[temp];
        return {};
    }
    std::error_code write_synced(const fs::path& f, std::string_view text) override {
        files[f] = std::string(text);
        return {};
    }
    std::error_code rename(const fs::path& a, const fs::path& b) override {
        files[b] = files[a];
        files.erase(a);
        return {};
    }
    std::error_code sync_folder(const fs::path&) override { return {}; }
    void remove(const fs::path& f) override { files.erase(f); }
    std::vector<std::string> list(const fs::path&) override { return {}; }

private:
    int made_ = 0;
};

// One store as the game makes it, over a file holding `bytes`: what it reads, what it leaves.
struct Store {
    std::string text;  // the file afterwards
    double mundo_01, language, other;
};
Store store_once(const std::string& bytes) {
    auto memory = std::make_unique<MemoryFiles>();
    MemoryFiles& files = *memory;
    files.files["./data.ini"] = bytes;
    IniFile ini("", std::move(memory));
    ini.open("data.ini");
    Store out{};
    out.mundo_01 = ini.read_real("SEC11", "global.mundo_01", -1);
    out.language = ini.read_real("SEC7", "global.language", -1);
    out.other = ini.read_real("OTHER", "kept", -1);
    ini.write_real("SEC11", "global.mundo_01", out.mundo_01 < 0 ? 101 : out.mundo_01);
    ini.write_real("SEC7", "global.language", out.language < 0 ? 0 : out.language);
    EXPECT_TRUE(ini.close());
    out.text = files.files["./data.ini"];
    return out;
}

// No byte hides what follows it: a NUL, a stray "[" or a line break anywhere in the first
// sections leaves the keys of the later lines readable.
TEST(IniFile, NoByteHidesTheLinesAfterIt) {
    const std::string file =
        "[SEC1]\nglobal.stage = 1\n[SEC11]\nglobal.mundo_01 = 110\n[OTHER]\nkept = 7\n"
        "[SEC7]\nglobal.language = 3\n";
    const std::size_t other = file.find("[OTHER]");
    for (int b = 0; b < 256; ++b) {
        // In the first header and key, and in the header and the line of global.mundo_01.
        const std::size_t sec11 = file.find("[SEC11]");
        for (std::size_t at : {std::size_t{0}, std::size_t{3}, std::size_t{7}, std::size_t{13},
                               sec11, sec11 + 3, other - 1}) {
            std::string damaged = file;
            damaged.insert(at, 1, static_cast<char>(b));
            const Store s = store_once(damaged);
            EXPECT_EQ(s.language, 3) << "byte " << b << " at " << at;
            EXPECT_EQ(s.other, 7) << "byte " << b << " at " << at;
            if (at < sec11) {
                EXPECT_EQ(s.mundo_01, 110) << "byte " << b << " at " << at;
            }
            // ... and the store keeps them.
            EXPECT_NE(s.text.find("kept = 7"), std::string::npos) << "byte " << b << s.text;
        }
    }
}

// A file the game stored, read and stored again unchanged, gives the same bytes, whatever it
// first held: fragments of sections, keys, comments, blanks, NULs and stray bytes.
TEST(IniFile, StoringWhatWasReadGivesTheSameBytes) {
    const std::vector<std::string> pieces = {"[SEC11]",
                                             "[sec11",
                                             "[SEC7]",
                                             "[OTHER",
                                             "[OTHER]",
                                             "[]",
                                             "[ a ] b",
                                             "]",
                                             "[",
                                             "global.mundo_01 = 105",
                                             "GLOBAL.MUNDO_01=107",
                                             "global.language=2",
                                             "kept = 1",
                                             "=x",
                                             "k=",
                                             "k",
                                             "; note",
                                             "# note",
                                             " \t",
                                             "\xEF\xBB\xBF",
                                             "\xFF\xFE",
                                             "a=b=c",
                                             "[SEC7]]",
                                             "<<<END",
                                             "\"q\" = \"v\""};
    const std::vector<std::string> breaks = {"\n", "\r\n", "\r", std::string(1, '\0'), ""};
    std::mt19937 random(9);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 500; ++round) {
        std::string bytes;
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            bytes += random() % 8 ? pick(pieces) : std::string(1, static_cast<char>(random()));
            bytes += pick(breaks);
        }
        const Store first = store_once(bytes);
        const Store second = store_once(first.text);
        EXPECT_EQ(second.text, first.text) << testing::PrintToString(bytes);
        EXPECT_EQ(second.mundo_01, first.mundo_01 < 0 ? 101 : first.mundo_01);
        EXPECT_EQ(store_once(second.text).text, first.text);
    }
}

TEST(IniFile, AnUnclosedSectionDoesNotGrowTheFile) {
    std::string text = "[SEC13\nglobal.mundo_03=305\n[SEC11]\nglobal.mundo_01 = 105\n";
    const std::string first = store_once(text).text;
    EXPECT_EQ(store_once(first).text, first);
    EXPECT_NE(first.find("[SEC13"), std::string::npos) << first;  // kept, as a note
}

// The game's names are written as the game spells them, once, whatever case the file had.
TEST(IniFile, NamesReadInAnotherCaseAreWrittenAsTheGameSpellsThem) {
    const Store s = store_once(
        "; mine\n[sec11]\n; the first world\nGLOBAL.MUNDO_01 = 110\nglobal.note = 7\n"
        "[Sec7]\nGlobal.Language = 4\n[other]\nKept = 2\n");
    EXPECT_EQ(s.mundo_01, 110);
    EXPECT_EQ(s.language, 4);
    EXPECT_EQ(s.other, 2);
    EXPECT_EQ(s.text.find("sec11"), std::string::npos) << s.text;
    EXPECT_EQ(s.text.find("MUNDO"), std::string::npos) << s.text;
    EXPECT_EQ(s.text.find("Sec7"), std::string::npos) << s.text;
    for (const char* once :
         {"[SEC11]\n", "global.mundo_01 = 110\n", "[SEC7]\n", "global.language = 4\n",
          "global.note = 7\n", "; the first world\n", "[other]\n", "Kept = 2\n"}) {
        const auto at = s.text.find(once);
        EXPECT_NE(at, std::string::npos) << once << s.text;
        EXPECT_EQ(s.text.find(once, at + 1), std::string::npos) << once << s.text;
    }
    EXPECT_EQ(store_once(s.text).text, s.text);
}

// Whatever kept the file from being read, and even once it reads again: what the game holds
// then never goes over the progress that only the file has.
TEST(IniFile, AFileThatCouldNotBeReadIsNeverStoredOver) {
    auto memory = std::make_unique<MemoryFiles>();
    MemoryFiles& files = *memory;
    files.files["./data.ini"] = "[SEC11]\nglobal.mundo_01 = 110\n";
    files.unreadable["./data.ini"] = "Input/output error";
    IniFile ini("", std::move(memory));
    ini.open("data.ini");
    EXPECT_EQ(ini.read_real("SEC11", "global.mundo_01", -1), -1);
    EXPECT_EQ(ini.read_error(), "Input/output error");
    ini.write_real("SEC11", "global.mundo_01", 101);
    EXPECT_FALSE(ini.close());
    EXPECT_EQ(ini.error(), "not stored over, as it could not be read: Input/output error");

    files.unreadable.clear();
    ini.open("data.ini");
    EXPECT_EQ(ini.read_real("SEC11", "global.mundo_01", -1), 110);
    EXPECT_EQ(ini.read_error(), "Input/output error");
    ini.write_real("SEC11", "global.mundo_01", 101);
    EXPECT_FALSE(ini.close());
    EXPECT_EQ(files.files["./data.ini"], "[SEC11]\nglobal.mundo_01 = 110\n");

    // Another file of the folder is not held back by it.
    ini.open("settings.ini");
    EXPECT_EQ(ini.read_error(), "");
    ini.write_real("sound", "volume", 50);
    EXPECT_TRUE(ini.close()) << ini.error();
}

// A byte-order mark where two files were joined, at the start of any line: taken off, so the
// header after it stays a header and its keys stay under it; the rest is stored as it was.
TEST(IniFile, AByteOrderMarkIsTakenOffAnyLine) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string plain =
        store_once(
            "[SEC1]\nglobal.stage = 1\n\n[SEC11]\nglobal.mundo_01 = 110\n\n[OTHER]\nkept = 7\n")
            .text;
    for (const char* line : {"[SEC1]", "[SEC11]", "[OTHER]", "kept", "global.mundo_01"}) {
        std::string joined = plain;
        joined.insert(joined.find(line), bom + (line[0] == 'k' ? bom : ""));
        const Store s = store_once(joined);
        EXPECT_EQ(s.mundo_01, 110) << line;
        EXPECT_EQ(s.other, 7) << line;
        EXPECT_EQ(s.text, plain) << line;
    }
}

TEST(IniFile, NumberText) {
    EXPECT_EQ(ini_number_text(101), "101");
    EXPECT_EQ(ini_number_text(-0.0), "0");
    EXPECT_EQ(ini_number_text(1.5), "1.5");
}

}  // namespace
}  // namespace sumfall::platform
