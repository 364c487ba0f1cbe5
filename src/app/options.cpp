// Command-line parsing: strict, one line of error naming the option.
#include "app/options.hpp"

#include <charconv>
#include <limits>
#include <string_view>

#include "state/game_state.hpp"

namespace sumfall::app {

namespace {

// Turns the argument list into one Options record in a single left-to-right pass, throwing
// OptionError at the first thing it cannot accept. Each argument is split into a name and an
// optional inline value, and the branch for that name then decides whether to refuse a value, take
// one as text, or pass it on to a number or field check. Nothing is kept between calls, so a
// failed parse leaves no partial record behind.
template <class T>
T whole_number(std::string_view option, std::string_view text) {
    T v{};
    // For the unsigned types used here from_chars takes no sign and no leading space, so "-1" and
    // " 5" fail. "12x" parses as 12 but stops at the x, which the end check catches; a number too
    // large for T comes back in err.
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || err != std::errc{} || end != text.data() + text.size())
        throw OptionError(std::string(option) + ": expected a whole number of 0 or more, got '" +
                          std::string(text) + "'");
    return v;
}

void check_set(std::string_view value, std::pair<std::string, std::string>& out) {
    // The first '=' splits, so "a=b=c" is field "a" with value "b=c"; a leading '=' would leave no
    // field name and is refused.
    const auto eq = value.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw OptionError("--set: expected FIELD=VALUE, got '" + std::string(value) + "'");
    std::string field(value.substr(0, eq)), v(value.substr(eq + 1));
    // A scratch record tells an unknown field from a bad value.
    GameState scratch;
    // set_field answers false for both kinds of mistake, so a plain "0" is tried first: if that
    // fails, the field is to blame, and a later failure can only come from the value.
    if (!scratch.set_field(field, "0")) throw OptionError("--set: unknown field '" + field + "'");
    if (!scratch.set_field(field, v))
        throw OptionError("--set " + field + ": expected a whole number from " +
                          std::to_string(std::numeric_limits<int>::min()) + " to " +
                          std::to_string(std::numeric_limits<int>::max()) + ", got '" + v + "'");
    out = {std::move(field), std::move(v)};
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string name(arg);
        std::optional<std::string> inline_value;
        if (arg.starts_with("--")) {
            // Splits at the first '=' only: "--set=nivel=3" gives the name "--set" and the value
            // "nivel=3".
            if (auto eq = arg.find('='); eq != std::string_view::npos) {
                name = std::string(arg.substr(0, eq));
                inline_value = std::string(arg.substr(eq + 1));
            }
        }
        auto flag = [&] {
            if (inline_value) throw OptionError(name + " takes no value");
        };
        // Without an inline value this consumes the next argument by advancing the loop's own
        // index, so call it at most once per option.
        auto value = [&]() -> std::string {
            if (inline_value) return *inline_value;
            if (i + 1 >= args.size()) throw OptionError(name + ": missing value");
            return args[++i];
        };
        // Refuses "--start=" and the like, because an empty string in Options already means that
        // the option was not given.
        auto text_value = [&]() {
            std::string v = value();
            if (v.empty()) throw OptionError(name + ": empty value");
            return v;
        };

        if (name == "--headless") {
            flag();
            o.headless = true;
        } else if (name == "--trace-draw") {
            flag();
            o.trace_draw = true;
        } else if (name == "--help" || name == "-h") {
            flag();
            o.help = true;
        } else if (name == "--version") {
            flag();
            o.version = true;
        } else if (name == "--frames") {
            o.frames = whole_number<unsigned long>(name, value());
        } else if (name == "--seed") {
            o.seed = whole_number<std::uint64_t>(name, value());
        } else if (name == "--save-dir") {
            o.save_dir = text_value();
        } else if (name == "--script") {
            o.script = text_value();
        } else if (name == "--trace") {
            o.trace = text_value();
        } else if (name == "--screenshot") {
            o.screenshot = text_value();
        } else if (name == "--start") {
            o.start = text_value();
        } else if (name == "--set") {
            // The new pair is filled in place; if the check throws, the whole record is discarded
            // with it.
            check_set(value(), o.sets.emplace_back());
        } else {
            throw OptionError("unknown option '" + std::string(arg) + "'");
        }
    }
    return o;
}

const char* usage_text() {
    return "usage: sumfall [options]\n"
           "  --headless            no window and no audio; recording services\n"
           "  --frames N            run N frames, then exit (earlier if the game ends)\n"
           "  --seed N              seed of the random generator (default: from the clock)\n"
           "  --save-dir DIR        folder of data.ini (default: the per-user folder)\n"
           "  --script FILE         input script: `FRAME ACTION ARGS` a line\n"
           "  --trace FILE          write one JSON object per frame\n"
           "  --trace-draw          add each frame's draw list to the trace\n"
           "  --screenshot FILE     write the last frame as PNG\n"
           "  --start SCREEN        start as at launch but enter SCREEN instead of menu\n"
           "  --set FIELD=VALUE     set a GameState field before the first screen (repeatable)\n"
           "  -h, --help            print these options and exit\n"
           "  --version             print the version and exit\n"
           "Headless without --frames runs until the script's last frame.\n";
}

}  // namespace sumfall::app
