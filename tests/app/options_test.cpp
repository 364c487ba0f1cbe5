// The command line: every option parsed, every bad one refused with a line naming it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/text.hpp"

namespace sumfall::app {
namespace {

// Checks the command line at two levels: parse_options and error_line called directly, then the
// built binary run through the shell for its exit status, its standard error and the files it
// writes. The binary's tests work in a temporary folder named after the process id, so tests of
// one process share it and find what earlier ones left there. Those that read a trace or a
// screenshot back therefore delete the old file first. Status 2 stands for a refused option or
// input, 1 for a write that fails and 0 for a run that reaches its end.
TEST(AppOptions, ParsesEveryOption) {
    // Mixes the two spellings on purpose: a value as the next argument, and a value joined to its
    // option by '='.
    const Options o =
        parse_options({"--headless", "--frames",  "120",          "--seed=18446744073709551615",
                       "--save-dir", "/tmp/s",    "--script",     "in.txt",
                       "--trace",    "out.jsonl", "--trace-draw", "--screenshot",
                       "shot.png",   "--start",   "nivel_100",    "--set",
                       "nivel=101",  "--set",     "bannerId=a=b", "--set=mundo_01=105"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    // 2^64 - 1, the largest seed 64 unsigned bits hold; a parse through a signed type would lose
    // it.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.save_dir, "/tmp/s");
    EXPECT_EQ(o.script, "in.txt");
    EXPECT_EQ(o.trace, "out.jsonl");
    EXPECT_TRUE(o.trace_draw);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.start, "nivel_100");
    using P = std::pair<std::string, std::string>;
    // Each --set adds a pair, in the order given, split at the first '=' only: "bannerId=a=b"
    // gives the name "bannerId" and the value "a=b".
    EXPECT_EQ(o.sets, (std::vector<P>{{"nivel", "101"}, {"bannerId", "a=b"}, {"mundo_01", "105"}}));
}

TEST(AppOptions, DefaultsOpenTheWindowWithAClockSeed) {
    const Options o = parse_options({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.frames);
    EXPECT_FALSE(o.seed);
    EXPECT_TRUE(o.start.empty());
    // A given 0 is a value of its own, distinct from the unset state checked above.
    EXPECT_EQ(parse_options({"--frames", "0"}).frames, 0u);
    // The largest 32-bit int still passes; one more, 2147483648, is among the refused cases of the
    // next test.
    EXPECT_EQ(parse_options({"--set", "intersticial=2147483647"}).sets.size(), 1u);
}

TEST(AppOptions, BadOptionsNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string names;  // the message must contain this
    };
    // The last two values lie one step outside the int range at either end, and there the message
    // must quote the bound that was crossed, not just the field.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"frames"}, "frames"},
        {{"--frames"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--seed", ""}, "--seed"},
        {{"--seed", "99999999999999999999999"}, "--seed"},
        {{"--headless=1"}, "--headless"},
        {{"--script"}, "--script"},
        {{"--trace", ""}, "--trace"},
        {{"--start"}, "--start"},
        {{"--set", "nivel"}, "--set"},
        {{"--set", "=5"}, "--set"},
        {{"--set", "no_such_field=1"}, "no_such_field"},
        {{"--set", "nivel=abc"}, "nivel"},
        {{"--set", "nivel=1.5"}, "nivel"},
        {{"--set", "intersticial=2147483648"}, "2147483647"},
        {{"--set", "mundo_01=-2147483649"}, "-2147483648"},
    };
    for (const Case& c : cases) {
        try {
            parse_options(c.args);
            // Reached only if nothing was thrown. ADD_FAILURE notes it and goes on, so the
            // remaining cases are still tried.
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const OptionError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find(c.names), std::string::npos) << msg;
            // The message must be a single line before error_line sees it, which would turn a
            // break into a visible \x0a.
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
    }
}

TEST(AppOptions, ErrorLinesEscapeControlBytesAndInvalidUtf8) {
    // Escapes are lower-case hex, one per byte. The length 5 keeps the NUL inside its string, and
    // the literals split before "2J" stop the hex escape from taking the 2 as a further digit. The
    // bytes c2 9b are valid UTF-8 but encode the control character U+009B, so they are escaped
    // too; c0 af is an overlong form and ed a0 80 a surrogate, both invalid.
    const std::pair<std::string, std::string> cases[] = {
        {"plain 'x.txt'", "plain 'x.txt'"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\there, bell\a, del\x7f", "tab\\x09here, bell\\x07, del\\x7f"},
        {std::string("nul\0!", 5), "nul\\x00!"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},
        {"\xc2\x9b"
         "2J C1 control",
         "\\xc2\\x9b"
         "2J C1 control"},
        {"stray \xff, cut \xd0, overlong \xc0\xaf", "stray \\xff, cut \\xd0, overlong \\xc0\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"уровень, é, 日本, \xf0\x9f\x8e\xae", "уровень, é, 日本, \xf0\x9f\x8e\xae"},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(error_line(message), "sumfall: " + shown + "\n");
}

// The real binary: status and stderr of one run.
struct BinaryRun {
    // The exit status, or -1 when the command did not exit normally.
    int status;
    std::string err;
};

// The shell splits `args`, so callers quote their paths themselves. Standard error goes to a file
// that every run truncates, so it must be read before the next run; the dummy drivers let a run do
// without a display or sound card.
BinaryRun run_binary(const std::string& args) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sumfall-app-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto err_file = dir / "stderr.txt";
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                            SUMFALL_BINARY + "' " + args + " >/dev/null 2>'" + err_file.string() +
                            "'";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(err_file);
    std::stringstream buf;
    buf << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, buf.str()};
}

// Counts line breaks, not pieces of text: "a\nb" gives 1, and a message lacking its final break
// gives 0.
int line_count(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(AppOptions, BinaryRefusesBadOptionsWithStatus2AndOneLine) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sumfall-app-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string save = " --save-dir '" + (dir / "save").string() + "'";
    { std::ofstream(dir / "bad.txt") << "# a comment\n1 press 10 10\n2 jump 3 4\n"; }
    { std::ofstream(dir / "nul.txt") << "1 press 10 10\n" << std::string("\x01\0 move 1 2\n", 12); }
    struct Case {
        std::string args, names;
    };
    const std::vector<Case> cases = {
        {"--headless --wobble", "--wobble"},
        {"--headless --frames", "--frames"},
        {"--headless --frames 1 --start no_such_screen" + save, "no_such_screen"},
        {"--headless --frames 1 --set nope=1" + save, "nope"},
        {"--headless --frames 1 --script '" + (dir / "missing.txt").string() + "'" + save,
         "missing.txt"},
        {"--headless --frames 1 --script '" + (dir / "bad.txt").string() + "'" + save, "bad.txt:3"},
        {"--headless --frames 1 --trace /no/such/folder/t.jsonl" + save, "--trace"},
        {"--headless --frames 1 --script '" + dir.string() + "'" + save, "--script"},
        {"--headless --frames 1 --screenshot /no/such/folder/s.png" + save, "--screenshot"},
        {"--headless --frames 1 --script /dev/zero" + save, "larger than 4 MiB"},
        // Whatever bytes a name or a file holds, the error stays one readable line.
        {"--headless --frames 1 --script '" + (dir / "a\nb\x1b[2J.txt").string() + "'" + save,
         "a\\x0ab\\x1b[2J.txt"},
        {"--headless --frames 1 --script '" + (dir / "nul.txt").string() + "'" + save,
         "nul.txt:2: expected a frame number of 1 or more, got '\\x01\\x00'"},
        {"--headless --frames 1 --set 'nivel=\xff\xfe'" + save, "got '\\xff\\xfe'"},
    };
    for (const Case& c : cases) {
        const BinaryRun r = run_binary(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(line_count(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
    }
}

// A path that opens but takes no bytes gives 1, unlike the 2 for a path in a folder that does not
// exist.
TEST(AppOptions, BinaryReportsAWriteThatFailsWithStatus1AndOneLine) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sumfall-app-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string save = " --save-dir '" + (dir / "save").string() + "'";
    // /dev/full stands for a full disk: it opens, and refuses every byte.
    for (const std::string option : {"--trace", "--screenshot"}) {
        const BinaryRun r = run_binary("--headless --frames 2 " + option + " /dev/full" + save);
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(line_count(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(option + ": cannot write '/dev/full': No space left on device"),
                  std::string::npos)
            << r.err;
    }
}

TEST(AppOptions, BinaryRunsHeadlessAndWritesOneTraceLinePerFrame) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sumfall-app-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto trace = dir / "run.jsonl";
    std::filesystem::remove(trace);
    const BinaryRun r = run_binary("--headless --frames 3 --seed 5 --save-dir '" +
                                   (dir / "save").string() + "' --trace '" + trace.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Frame 0 has a line of its own before the 3 frames asked for: 3 + 1 = 4. ASSERT stops here on
    // a wrong count.
    ASSERT_EQ(lines.size(), 4u);
    // rfind from position 0 can match only at the very start, so a result of 0 means that line i
    // begins with frame i on the menu screen.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("{\"frame\":" + std::to_string(i) + ",\"screen\":\"menu\"", 0), 0u)
            << lines[i];
}

TEST(AppOptions, BinaryWritesAScreenshotHeadlessAndRunsAWindowUnderTheDummyDriver) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sumfall-app-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string save = " --save-dir '" + (dir / "save").string() + "'";
    const auto shot = dir / "shot.png";
    std::filesystem::remove(shot);
    BinaryRun r =
        run_binary("--headless --frames 2 --seed 1 --screenshot '" + shot.string() + "'" + save);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(shot, std::ios::binary);
    // Zeroed, so a missing or short file fails the comparison instead of leaving it to read unset
    // bytes.
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file opens with the byte 0x89, and the letters follow in bytes 1 to 3.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    // Without --headless this takes the window's path, on the dummy video driver that run_binary
    // sets.
    r = run_binary("--frames 3 --seed 1" + save);
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace sumfall::app
