// The layer rules of docs/architecture.md, held against every include of src/: each folder
// includes only its own and lower layers, a platform implementation is included only from its
// own folder and app/, SDL headers stand only in platform/sdl/, and the runtime names no game
// kind or screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sumfall::test {
namespace {

namespace fs = std::filesystem;

// Both members are plain strings, so the rules run the same way on the real tree and on the small
// made-up one in the last test.
struct SourceFile {
    std::string path;  // relative to src/, e.g. "state/game.cpp"
    std::string text;
};

// Folder (as "state", "platform") to layer number, as the architecture page's table gives it.
using LayerTable = std::map<std::string, int>;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// no error here, so a missing page turns into an empty layer table, which the tests then report.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

LayerTable layer_table(const std::string& page) {
    LayerTable table;
    // Takes a row such as "| 3 | `state/` |" and gives table["state"] = 3. The heading and
    // separator rows have no number in the first cell, so they are skipped.
    static const std::regex row(R"(^\| (\d+) \| `([a-z_]+)/` \|)");
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) table[m[2]] = std::stoi(m[1]);
    }
    return table;
}

// "platform/sdl" for a file of a platform implementation, else the top folder.
std::string folder_of(const std::string& path) {
    const auto first = path.find('/');
    // A path with no slash comes back whole. An include such as "world.hpp" is then looked up as a
    // folder of that name and reported as outside the table, so includes must be written from
    // src/.
    if (first == std::string::npos) return path;
    const std::string top = path.substr(0, first);
    const auto second = path.find('/', first + 1);
    // Only platform keeps its second part: "platform/sdl/painter.hpp" gives "platform/sdl", while
    // "platform/ini_file.hpp" has no second slash and gives "platform".
    if (top == "platform" && second != std::string::npos) return path.substr(0, second);
    return top;
}

// Turns a folder into its key in the layer table: "platform/sdl" becomes "platform". Without a
// slash, find gives npos and substr keeps the whole name.
std::string top_of(const std::string& folder) { return folder.substr(0, folder.find('/')); }

// Kind names the game code declares and the screen names: none may stand in the runtime.
std::set<std::string> game_names(const std::vector<SourceFile>& files) {
    std::set<std::string> names;
    // Matches only the spelling with one space on each side of the equals sign. The raw strings
    // need the "re" delimiter because the pattern itself holds a parenthesis followed by a quote.
    static const std::regex kind(R"re(kind = "([A-Za-z0-9_]+)")re");
    static const std::regex literal(R"re("([a-z0-9_]+)")re");
    for (const SourceFile& f : files) {
        const std::string top = top_of(folder_of(f.path));
        // Names are gathered from game folders only; a kind declared in these three does not count
        // as a game name.
        if (top == "runtime" || top == "platform" || top == "app") continue;
        for (std::sregex_iterator it(f.text.begin(), f.text.end(), kind), end; it != end; ++it)
            names.insert((*it)[1]);
        if (f.path == "state/screen_names.hpp")
            for (std::sregex_iterator it(f.text.begin(), f.text.end(), literal), end; it != end;
                 ++it)
                names.insert((*it)[1]);
    }
    return names;
}

// Every breach of the rules, one line each: "FILE:LINE: includes X: RULE".
std::vector<std::string> violations(const std::vector<SourceFile>& files, const LayerTable& table) {
    std::vector<std::string> out;
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
    // Collected over all files before the first is checked, since a runtime file may come earlier
    // in the list than the file that declares the name.
    const std::set<std::string> names = game_names(files);
    for (const SourceFile& f : files) {
        const std::string from = folder_of(f.path);
        // Looked up by the top folder, so platform/sdl shares the layer of platform.
        const auto from_layer = table.find(top_of(from));
        std::istringstream in(f.text);
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before any continue, so the reported number stays right whichever rule ends
            // the pass.
            ++n;
            const std::string at = f.path + ":" + std::to_string(n) + ": ";
            if (from_layer == table.end()) {
                out.push_back(at + "folder " + top_of(from) +
                              "/ is not in the layer table of docs/architecture.md");
                // The whole file is out of place, so one report at its first line is enough.
                break;
            }
            // Runs before the include match because a name may stand on any line, as in auto s =
            // "menu". The quotes are part of the search, so "menu_x" does not count as "menu".
            if (top_of(from) == "runtime") {
                for (const std::string& name : names)
                    if (line.find('"' + name + '"') != std::string::npos)
                        out.push_back(at + "names the game's \"" + name +
                                      "\": the runtime names no game kind or screen");
            }
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[2];
            if (m[1] == "<") {
                // rfind with position 0 tests the prefix, so both <SDL.h> and <SDL2/SDL.h> are
                // caught. Other angle includes have no layer and pass.
                if (target.rfind("SDL", 0) == 0 && from != "platform/sdl")
                    out.push_back(at + "includes <" + target +
                                  ">: SDL headers stand only in platform/sdl/");
                continue;
            }
            const std::string to = folder_of(target);
            // Compares full folders: platform/sdl may include itself, but an include of
            // platform/headless goes on to the rule for implementations.
            if (to == from) continue;
            const auto to_layer = table.find(top_of(to));
            if (to_layer == table.end()) {
                out.push_back(at + "includes \"" + target + "\": " + top_of(to) +
                              "/ is not in the layer table");
                continue;
            }
            // This comes before the layer comparison, which would let screens/ (5) include
            // platform/sdl/ (1) as a lower layer. With app at 7, app/ and lab/ pass. at() throws
            // if the page has no app row.
            if (to.find('/') != std::string::npos && from_layer->second < table.at("app")) {
                out.push_back(at + "includes \"" + target + "\": " + to +
                              "/ is a platform implementation, included only from itself and "
                              "the programs (app/ and above)");
                continue;
            }
            // Equal layers are allowed, so platform/sdl may include a header that lies directly in
            // platform/.
            if (to_layer->second > from_layer->second)
                out.push_back(at + "includes \"" + target + "\": " + top_of(from) + "/ (layer " +
                              std::to_string(from_layer->second) + ") may not include " +
                              top_of(to) + "/ (layer " + std::to_string(to_layer->second) +
                              "), which lies above it");
        }
    }
    return out;
}

std::vector<SourceFile> source_tree() {
    const fs::path src = fs::path(SUMFALL_SOURCE_DIR) / "src";
    std::vector<SourceFile> files;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const auto ext = e.path().extension();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
        // generic_string writes forward slashes on every system, which is what folder_of splits
        // on.
        files.push_back({fs::relative(e.path(), src).generic_string(), read(e.path())});
    }
    return files;
}

LayerTable page_table() {
    return layer_table(read(fs::path(SUMFALL_SOURCE_DIR) / "docs" / "architecture.md"));
}

TEST(Architecture, TheLayerTableNamesEveryFolderInOrder) {
    const LayerTable table = page_table();
    // Maps compare by key and value, so a missing folder, an extra one or a changed number fails;
    // the position of the rows on the page does not matter.
    const LayerTable want = {{"runtime", 0}, {"platform", 1}, {"lang", 2},
                             {"state", 3},   {"outreach", 4}, {"screens", 5},
                             {"play", 6},    {"app", 7},      {"lab", 8}};
    EXPECT_EQ(table, want);
}

TEST(Architecture, EveryIncludeOfTheSourceTreeKeepsTheRules) {
    const std::vector<SourceFile> files = source_tree();
    // Without this, a walk that found no files would give an empty report and pass.
    ASSERT_GT(files.size(), 50u);
    std::string report;
    // Joined into one string so that a failure prints every breach at once.
    for (const std::string& v : violations(files, page_table())) report += v + "\n";
    EXPECT_EQ(report, "");
}

// The check itself, on a small tree with one breach of each rule.
TEST(Architecture, TheCheckNamesFileLineAndRule) {
    const std::vector<SourceFile> files = {
        {"runtime/world.cpp", "#include \"runtime/world.hpp\"\nauto s = \"menu\";\n"},
        {"state/game.cpp", "#include \"state/game.hpp\"\n#include \"screens/title.hpp\"\n"},
        {"state/screen_names.hpp", "inline constexpr std::string_view menu = \"menu\";\n"},
        {"play/blocks.cpp", "#include \"state/game.hpp\"\n#include <SDL.h>\n"},
        {"screens/title.cpp", "#include \"platform/sdl/painter.hpp\"\n"},
        {"app/session.cpp",
         "#include \"platform/sdl/painter.hpp\"\n#include \"play/blocks.hpp\"\n"},
        {"lab/lab_game.cpp", "#include \"platform/headless/headless_services.hpp\"\n"},
        {"tools/tool.cpp", "#include \"state/game.hpp\"\n"},
    };
    const std::vector<std::string> want = {
        "runtime/world.cpp:2: names the game's \"menu\": the runtime names no game kind or screen",
        "state/game.cpp:2: includes \"screens/title.hpp\": state/ (layer 3) may not include "
        "screens/ (layer 5), which lies above it",
        "play/blocks.cpp:2: includes <SDL.h>: SDL headers stand only in platform/sdl/",
        "screens/title.cpp:1: includes \"platform/sdl/painter.hpp\": platform/sdl/ is a platform "
        "implementation, included only from itself and the programs (app/ and above)",
        "tools/tool.cpp:1: folder tools/ is not in the layer table of docs/architecture.md",
    };
    // Order counts here: breaches follow the order of the files, then of their lines. The layers
    // come from the real page, so renumbering it also changes the expected text.
    EXPECT_EQ(violations(files, page_table()), want);
}

}  // namespace
}  // namespace sumfall::test
