// The INI file: missing files open empty, numbers round-trip, unknown keys survive, and a
// failed store leaves the old file whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ini_file.hpp"
#include "scratch_folder.hpp"

namespace sumfall::platform {
namespace {

namespace fs = std::filesystem;

// The order of the members matters: path is initialised from folder, so folder must be declared
// first.
struct TempDir {
    test::ScratchFolder folder{"sumfall-ini"};
    fs::path path = folder.path();
    std::string read(const std::string& name) const { return test::read_text(path / name); }
    void write(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the test opens it.
        std::ofstream(path / name, std::ios::binary) << text;
    }
};

// Reading from a missing file gives the caller's default, here 101, and closing without a write
// still counts as success.
TEST(AppIni, MissingFileOpensEmptyAndIsNotCreatedWithoutWrites) {
    TempDir d;
    IniFile ini(d.path.string());
    ini.open("data.ini");
    EXPECT_EQ(ini.read_real("SEC1", "mundo_01", 101), 101);
    EXPECT_TRUE(ini.close());
    EXPECT_FALSE(fs::exists(d.path / "data.ini"));
}

TEST(AppIni, NumbersRoundTripAndUnknownKeysSurvive) {
    TempDir d;
    // The input mixes what a rewrite could lose or misread: a comment, a section the test never
    // touches, a quoted number and a value that is no number.
    d.write("data.ini",
            "; kept\n[OTHER]\nname=Ünïcode text\n[SEC1]\nmundo_01=\"105.000000\"\nbad=abc\n");
    {
        IniFile ini(d.path.string());
        ini.open("data.ini");
        EXPECT_EQ(ini.read_real("SEC1", "mundo_01", 0), 105);  // quoted, with decimals
        EXPECT_EQ(ini.read_real("SEC1", "bad", 7), 7);         // not a number: the default
        // A missing section behaves like a missing key: the default comes back.
        EXPECT_EQ(ini.read_real("SEC9", "x", -1), -1);
        ini.write_real("SEC1", "mundo_01", 106);
        ini.write_real("SEC2", "ratio", 0.25);
        ini.write_real("SEC3", "neg", -3);
        EXPECT_TRUE(ini.close());
    }
    const std::string text = d.read("data.ini");
    // The untouched entry survives but is laid out anew, with spaces around the equals sign, so
    // the file is not kept byte for byte.
    EXPECT_NE(text.find("name = Ünïcode text"), std::string::npos) << text;
    EXPECT_NE(text.find("; kept"), std::string::npos) << text;
    EXPECT_NE(text.find("106"), std::string::npos) << text;
    // The old value was written as 105.000000. Its replacement must be plain 106, without
    // decimals.
    EXPECT_EQ(text.find("106."), std::string::npos) << text;
    // A second object has to read from disk, so these values cannot come from the memory of the
    // first.
    IniFile again(d.path.string());
    again.open("data.ini");
    EXPECT_EQ(again.read_real("SEC1", "mundo_01", 0), 106);
    EXPECT_EQ(again.read_real("SEC2", "ratio", 0), 0.25);
    EXPECT_EQ(again.read_real("SEC3", "neg", 0), -3);
    EXPECT_TRUE(again.close());
}

TEST(AppIni, FailedStoreReportsFalseAndKeepsTheOldFile) {
    TempDir d;
    d.write("data.ini", "[SEC1]\nmundo_01=105\n");
    // A directory already holding that name makes opening the temporary file fail, whatever rights
    // the user running the test has.
    fs::create_directory(d.path / "data.ini.tmp");  // the temporary file cannot be made
    IniFile ini(d.path.string());
    ini.open("data.ini");
    ini.write_real("SEC1", "mundo_01", 110);
    EXPECT_FALSE(ini.close());
    // The comparison is exact: even the spacing around the equals sign is the old one, so the file
    // was not rewritten at all.
    EXPECT_EQ(d.read("data.ini"), "[SEC1]\nmundo_01=105\n");
}

TEST(AppIni, MissingSaveFolderIsCreatedOnStore) {
    TempDir d;
    // Two levels are missing, so creating only the last folder would not be enough.
    IniFile ini((d.path / "a" / "b").string());
    ini.open("data.ini");
    ini.write_real("SEC7", "language", 2);
    EXPECT_TRUE(ini.close());
    EXPECT_TRUE(fs::exists(d.path / "a" / "b" / "data.ini"));
}

// Whole numbers lose their decimal point and negative zero its sign, while a fraction keeps its
// digits.
TEST(AppIni, NumberText) {
    EXPECT_EQ(ini_number_text(101), "101");
    EXPECT_EQ(ini_number_text(-0.0), "0");
    EXPECT_EQ(ini_number_text(1.5), "1.5");
}

}  // namespace
}  // namespace sumfall::platform
