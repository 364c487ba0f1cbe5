// The screen table: every screen but the offline one keeps the duties every screen has, as the
// template screen does. It creates the key watcher, and it goes to the offline screen once the
// device loses its connection.
#include "app/screens.hpp"

#include <gtest/gtest.h>

#include <string>

#include "nav_helpers.hpp"
#include "state/screen_names.hpp"

namespace sumfall::test {
namespace {

TEST(ScreenTable, EveryScreenButTheOfflineOneWatchesTheKeysAndTheConnection) {
    const std::vector<ScreenEntry> table = screen_table();
    bool has_offline = false;
    for (const ScreenEntry& entry : table) {
        if (entry.name == screen_names::error_internet) {
            has_offline = true;
            continue;
        }
        const std::string name(entry.name);
        SCOPED_TRACE(name);
        // A level screen plays its world's first level.
        nav::Sets sets;
        if (name.rfind("nivel_", 0) == 0)
            sets.push_back({"nivel", std::to_string(std::stoi(name.substr(6)) + 1)});
        Scenario s{1, "2 online 0\n", nav::on_screen(name, sets)};
        s.step();
        ASSERT_EQ(s.screen(), name);
        EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);
        s.run(2);
        EXPECT_EQ(s.screen(), screen_names::error_internet) << "stayed on without a network";
    }
    EXPECT_TRUE(has_offline);
}

}  // namespace
}  // namespace sumfall::test
