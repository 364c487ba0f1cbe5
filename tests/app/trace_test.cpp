// The trace: the frame-0 line, entities with their fields, events in order, the draw list,
// whole numbers as integers and UTF-8 text escaped correctly.
#include <gtest/gtest.h>

#include <string>

#include "app/trace.hpp"
#include "app_probe.hpp"
#include "platform/json.hpp"
#include "scenario.hpp"

namespace sumfall::test {
namespace {

// The writer puts its result into a string passed by reference. A fresh string for each call keeps
// an expectation to one value, with the surrounding quotes as part of it.
std::string str(std::string_view s) {
    std::string out;
    platform::json_string(out, s);
    return out;
}
std::string num(double v) {
    std::string out;
    platform::json_number(out, v);
    return out;
}

TEST(AppTrace, StringsAreEscapedAndUtf8PassesThrough) {
    EXPECT_EQ(str("plain"), "\"plain\"");
    EXPECT_EQ(str("say \"hi\"\\"), "\"say \\\"hi\\\"\\\\\"");
    EXPECT_EQ(str("a\nb\tc\r"), "\"a\\nb\\tc\\r\"");
    EXPECT_EQ(str(std::string("\x01\x1f", 2)), "\"\\u0001\\u001f\"");
    EXPECT_EQ(str("Niveau ñ Уровень 日本語 🎲"), "\"Niveau ñ Уровень 日本語 🎲\"");
    // Bytes that are not UTF-8 would break the line; they become U+FFFD.
    EXPECT_EQ(str("a\xff"
                  "b"),
              "\"a\\ufffdb\"");
    // Each rejected byte gets its own replacement. Here two bytes of a three-byte character give
    // two, not one for the whole broken character.
    EXPECT_EQ(str("\xe6\x97"), "\"\\ufffd\\ufffd\"");             // cut-off sequence
    // These two bytes would decode to 2F, the plain slash. UTF-8 allows only the shortest form, so
    // neither byte is accepted.
    EXPECT_EQ(str("\xc0\xaf"), "\"\\ufffd\\ufffd\"");             // overlong form
    // The three bytes have the right shape but would decode to U+D800, half of a UTF-16 pair,
    // which UTF-8 forbids.
    EXPECT_EQ(str("\xed\xa0\x80"), "\"\\ufffd\\ufffd\\ufffd\"");  // a lone surrogate
}

TEST(AppTrace, WholeNumbersAreIntegers) {
    EXPECT_EQ(num(30), "30");
    EXPECT_EQ(num(-750), "-750");
    // Negative zero equals zero but carries a sign bit, which must not reach the text as "-0".
    EXPECT_EQ(num(-0.0), "0");
    EXPECT_EQ(num(0.5), "0.5");
    EXPECT_EQ(num(100.1), "100.1");
    // Sixteen digits are enough to read the same double back, so the trace loses no precision.
    EXPECT_EQ(num(1.0 / 3), "0.3333333333333333");
    // A whole number of this size is not spelled out in 301 digits; it keeps the exponent form.
    EXPECT_EQ(num(1e300), "1e+300");
    // The division gives infinity, which JSON cannot express as a number. Null keeps the line
    // parseable.
    EXPECT_EQ(num(1.0 / 0.0), "null");
}

// The quote inside bannerId checks that state values are escaped too. The script acts only on
// frame 2, so frame 1 shows the probe running without input.
TEST(AppTrace, LinesCarryStateEntitiesEventsAndDraw) {
    ScenarioOptions o;
    o.start = "app_probe";
    o.sprites = &probe_sprites();
    o.before_launch = add_probe_screens;
    o.set = {{"nivel", "205"}, {"bannerId", "b\"1"}};
    o.trace_draw = true;
    Scenario s{3, "2 release 5 5\n", o};
    s.run(2);
    const auto lines = s.trace_lines();
    // Launching writes the line for frame 0 and each of the two steps adds one, so the index into
    // lines is the frame number.
    ASSERT_EQ(lines.size(), 3u);

    // Frame 0: the screen just set up, with the events of its set-up.
    const std::string& f0 = lines[0];
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. It fixes the order of the leading keys and shows that nivel, set to 205, was in place
    // before the first line was written.
    EXPECT_EQ(
        f0.rfind("{\"frame\":0,\"screen\":\"app_probe\",\"view\":[0,0],\"state\":{\"nivel\":205,"
                 "\"language\":0,\"stage\":1,",
                 0),
        0u)
        << f0;
    // The closing brace after bannerId makes it the last state field, and the bracket after the
    // probe makes that the only entity. The probe's own fields follow the common ones, with a
    // number, a string and a boolean each in its JSON form.
    EXPECT_NE(
        f0.find(",\"bannerId\":\"b\\\"1\"},\"entities\":[{\"kind\":\"probe\",\"x\":100,\"y\":200,"
                "\"hspeed\":0,\"vspeed\":0,\"frozen\":false,\"count\":0,\"ratio\":0.25,"
                "\"name\":\"ñ\",\"flag\":true}],"),
        std::string::npos)
        << f0;
    // The list is present but empty on frame 0, and the brace after it shows that draw is the last
    // key of the line.
    EXPECT_NE(
        f0.find("\"events\":[{\"type\":\"sound\",\"name\":\"sound_click\",\"priority\":50,"
                "\"loop\":false},{\"type\":\"ads\",\"call\":\"load_interstitial\"}],\"draw\":[]}"),
        std::string::npos)
        << f0;

    // Frame 1: moved by its speed, the ready interstitial shown, the whole draw list.
    const std::string& f1 = lines[1];
    // One step of hspeed 0.5 takes x from 100 to 100.5, and count has gone from 0 to 1. The line
    // therefore describes the entity after its update.
    EXPECT_NE(f1.find("{\"kind\":\"probe\",\"x\":100.5,\"y\":200,\"hspeed\":0.5,\"vspeed\":0,"
                      "\"frozen\":false,\"count\":1,"),
              std::string::npos)
        << f1;
    EXPECT_NE(f1.find("\"events\":[{\"type\":\"ads\",\"call\":\"show_interstitial\"}]"),
              std::string::npos)
        << f1;
    // The text runs from the opening bracket to the end of the line, so an extra, missing or
    // reordered command fails. Optional keys appear only where they apply: corner on the first
    // sprite, tint on the second.
    EXPECT_NE(
        f1.find(
            "\"draw\":["
            "{\"op\":\"sprite\",\"name\":\"spr_probe\",\"frame\":0,\"x\":0,\"y\":0,\"xscale\":1,"
            "\"yscale\":1,\"angle\":0,\"alpha\":1,\"corner\":true},"
            "{\"op\":\"sprite\",\"name\":\"spr_probe\",\"frame\":1,\"x\":100.5,\"y\":200,"
            "\"xscale\":2,"
            "\"yscale\":1,\"angle\":90,\"alpha\":0.5,\"tint\":\"#ff0000\"},"
            "{\"op\":\"text\",\"text\":\"Nivel \\\"ñ\\\" "
            "日本\\n\",\"font\":\"fuente_20\",\"x\":240,"
            "\"y\":400.25,\"color\":\"#ffffff\",\"alpha\":1},"
            "{\"op\":\"rect\",\"x1\":1,\"y1\":2,\"x2\":3,\"y2\":4,\"color\":\"#141b33\",\"alpha\":"
            "1},"
            "{\"op\":\"bar\",\"x1\":10,\"y1\":20,\"x2\":110,\"y2\":30,\"percent\":42.5,"
            "\"back\":\"#000000\",\"fill\":\"#ffffff\",\"alpha\":0.75}]}"),
        std::string::npos)
        << f1;

    // Frame 2: the screen change, then the new screen's set-up events, in that order.
    const std::string& f2 = lines[2];
    // The line of the frame that changes screen already names the new screen.
    EXPECT_EQ(f2.rfind("{\"frame\":2,\"screen\":\"app_probe_b\",", 0), 0u) << f2;
    // The old probe is gone from the entities, and probe_b stands alone.
    EXPECT_NE(
        f2.find("\"entities\":[{\"kind\":\"probe_b\",\"x\":0,\"y\":0,\"hspeed\":0,\"vspeed\":0,"
                "\"frozen\":false}],\"events\":[{\"type\":\"screen\",\"to\":\"app_probe_b\"},"
                "{\"type\":\"analytics\",\"name\":\"PROBE B\"}]"),
        std::string::npos)
        << f2;
}

// Tracing is switched on by itself here, since this run does not ask for the draw list.
TEST(AppTrace, WithoutTraceDrawThereIsNoDrawKey) {
    ScenarioOptions o;
    o.start = "app_probe";
    o.sprites = &probe_sprites();
    o.before_launch = add_probe_screens;
    o.trace = true;
    Scenario s{3, "", o};
    s.run(1);
    const auto lines = s.trace_lines();
    ASSERT_EQ(lines.size(), 2u);
    // The key is left out altogether, unlike the empty list a drawing trace writes on frame 0. The
    // line must still end as a closed object.
    EXPECT_EQ(lines[1].find("\"draw\""), std::string::npos);
    EXPECT_EQ(lines[1].back(), '}');
}

}  // namespace
}  // namespace sumfall::test
