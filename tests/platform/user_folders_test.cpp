// The XDG base folders: which values of the variables count, and the game's folders in them.
#include "platform/user_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_folder.hpp"

namespace sumfall {
namespace {

// Only an absolute path in the variable counts; else the home's default folder.
TEST(UserFolders, XdgVariableCountsOnlyWhenAbsolute) {
    struct Case {
        const char *value, *home, *expected;
    };
    for (const Case& c :
         {Case{"/data", "/home/p", "/data"}, Case{nullptr, "/home/p", "/home/p/.local/share"},
          Case{"", "/home/p", "/home/p/.local/share"},
          Case{"relative/dir", "/home/p/", "/home/p/.local/share"}, Case{"", nullptr, ""},
          Case{"", "not/absolute", ""}}) {
        EXPECT_EQ(platform::xdg_base(c.value, c.home, ".local/share"), c.expected)
            << (c.value ? c.value : "(unset)") << " / " << (c.home ? c.home : "(no home)");
    }
}

TEST(UserFolders, EmptyXdgDataHomeIsTheHomesFolder) {
    test::ScratchFolder home("sumfall-home");
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", "", 1);
    setenv("XDG_CACHE_HOME", "", 1);
    const std::string data = platform::user_data_folder();
    const std::string cache = platform::user_cache_folder();
    setenv("HOME", saved_home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(data, (home.path() / ".local/share/sumfall/").string());
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_EQ(cache, (home.path() / ".cache/sumfall/").string());
}

}  // namespace
}  // namespace sumfall
