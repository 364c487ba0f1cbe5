// The template screen keeps the duties every screen has: it sets up, its key watcher raises the
// dialogs, a tap clicks and leads on, and going offline wins over a tap in the same frame.
#include "screens/template_screen.hpp"

#include <gtest/gtest.h>

#include "nav_helpers.hpp"

namespace sumfall::test {
namespace {

ScenarioOptions on_template() {
    ScenarioOptions o;
    o.start = "template_screen";
    o.before_launch = [](Game& g) {
        g.world.add_screen("template_screen", screens::set_up_template_screen);
    };
    return o;
}

TEST(TemplateScreen, SetsUpWithItsControllerAndKeyWatcher) {
    Scenario s{1, "", on_template()};
    s.step();
    EXPECT_EQ(s.screen(), "template_screen");
    EXPECT_EQ(s.world().count("template_screen"), 1u);
    EXPECT_EQ(s.world().count("teclas_home_back_menu"), 1u);
}

TEST(TemplateScreen, TheBackKeyRaisesTheBackToMenuDialog) {
    Scenario s{1, "2 keyup back\n", on_template()};
    s.run(2);
    EXPECT_EQ(s.world().count("goto_menu"), 1u);
}

TEST(TemplateScreen, ATapClicksAndLeadsToTheTitle) {
    Scenario s{1, "2 press 240 400\n3 release 240 400\n", on_template()};
    s.run(3);
    EXPECT_EQ(s.screen(), "menu");
    ASSERT_EQ(s.all_events("sound").size(), 1u);
}

TEST(TemplateScreen, OfflineWinsOverATapInTheSameFrame) {
    Scenario s{1, "2 press 240 400\n3 release 240 400\n3 online 0\n", on_template()};
    s.run(3);
    EXPECT_EQ(s.screen(), "error_internet");
}

}  // namespace
}  // namespace sumfall::test
