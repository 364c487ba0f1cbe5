// The level lab: plays levels many times with a player, headless and spread over threads,
// and sums up how often each level is won.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/players.hpp"
#include "runtime/sprites.hpp"

namespace sumfall::lab {

// A mistake in the command line: one line for the user, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LabOptions {
    std::vector<int> levels;           // level ids, ascending
    int seeds = 20;                    // seeds 1..seeds
    std::vector<std::string> players;  // in the order given
    int jobs = 0;                      // threads; 0: one per core
    std::string out = "lab-out";       // the report folder
    PlayerSettings player_settings;
    std::string compare;             // an earlier levels.csv, or ""
    bool compare_any_table = false;  // compare with a run of another level table all the same
    std::string replays;             // folder for the best game's input script, or ""
    bool progress = true;
    bool help = false;
};

// `sumfall-lab [--levels LIST] [--seeds N] [--player NAMES] [--budget N] [--jobs J] [--out DIR]
// [--quiet]`.
// Throws UsageError. The folder is not touched here.
LabOptions parse_lab_options(const std::vector<std::string>& args);
// The level ids in a list like "101-118,714": ranges and single ids, only ids of the table.
std::vector<int> parse_levels(const std::string& text);
std::string lab_usage();

// How one game went.
struct GameResult {
    bool won = false;
    int moves_left = 0;        // on a win
    int orders_left = 0;       // merges the orders still wanted at the end
    unsigned long frames = 0;  // frames of the game itself, from the set-up to its end
    unsigned long tried = 0;   // every frame run, the players' tries included
    bool stuck = false;        // no legal push was left, or the board never settled
    int decisions = 0;         // pushes the player chose
    Verdict verdict = Verdict::none;  // the solver's
};

// Plays level `level` with seed `seed` (the game's --seed) and the named player. With
// `script`, the input script that replays the game in `sumfall --headless` goes there.
GameResult play_game(const rt::SpriteSet& sprites, int level, std::uint64_t seed,
                     const std::string& player, std::string* script = nullptr,
                     const PlayerSettings& settings = {});

// One level as one player did on it.
struct LevelRow {
    int level = 0, world = 0;
    std::string player;
    int moves = 0;       // the level's budget
    std::string orders;  // "5x2 10x1"
    int games = 0, wins = 0, stuck = 0;
    int unwinnable = 0;  // seeds the solver proved cannot be won; wins prove the others
    std::optional<double> moves_left_median;  // on wins
    std::optional<int> moves_left_min, moves_left_max;
    std::optional<int> moves_left_q1, moves_left_q3;  // the spread: lower and upper quartile
    unsigned long frames = 0;  // frames of all its games
    // With replays: the best game (a win with the most moves left, else the fewest merges
    // still wanted; the lowest seed on a tie), its seed and its input script.
    std::uint64_t best_seed = 0;
    std::string best_script;
    bool best_won = false;
    int best_left = 0;
    long orders_left = 0;      // merges the orders still wanted, summed over its games
    double win_rate() const { return games ? static_cast<double>(wins) / games : 0; }
    double orders_left_mean() const { return games ? static_cast<double>(orders_left) / games : 0; }
};

struct LabTotals {
    unsigned long games = 0, frames = 0, tried = 0, decisions = 0;
    double seconds = 0;
    int jobs = 0;
};

// Every level with every player and seed, over `jobs` threads; rows by level, then player in
// the order given. Progress lines go to `progress` when given. The rows depend only on the
// levels, seeds and players.
std::vector<LevelRow> run_lab(const LabOptions& options, const rt::SpriteSet& sprites,
                              std::ostream* progress, LabTotals* totals = nullptr);

// levels.csv: the provenance line when given, a header and one line per row.
std::string levels_csv(const std::vector<LevelRow>& rows, const std::string& provenance = "");

// Where a run comes from, as levels.csv's first line: "# sumfall-lab VERSION; level table
// HASH; seeds 1-N; players ...; expert W,F,D; budget N".
std::string provenance_line(const LabOptions& options);
// A hash of every record of the level table.
std::string level_table_hash();

struct Interval {
    double low = 0, high = 1;
};
// The 95 % Wilson interval of a win rate.
Interval wilson(int wins, int games);
// The 95 % interval of the change of a rate from an old run to a new one (Newcombe's).
Interval rate_change(int new_wins, int new_games, int old_wins, int old_games);

// An earlier run's levels.csv: its provenance and the wins and games per level and player.
struct OldRun {
    std::string provenance;
    std::map<std::pair<int, std::string>, std::pair<int, int>> rows;  // wins, games
};
// Throws UsageError for a file that cannot be read, is no levels.csv, or was made with another
// level table (unless `any_table`).
OldRun read_old_run(const std::string& path, bool any_table);
// compare.csv: per level and player in both runs, the change of the win rate and its interval.
std::string compare_csv(const std::vector<LevelRow>& rows, const OldRun& old);
// report.html: one self-contained page.
std::string report_html(const std::vector<LevelRow>& rows, const LabOptions& options,
                        const OldRun* old);
// The table as printed at the end, and the ten hardest levels of each player.
std::string levels_table(const std::vector<LevelRow>& rows);
std::string hardest_levels(const std::vector<LevelRow>& rows,
                           const std::vector<std::string>& players, std::size_t count = 10);

// The chart: win rate per level, left to right grouped by world, one colour per player.
std::string report_svg(const std::vector<LevelRow>& rows, const std::vector<std::string>& players,
                       int seeds);
// Rasterises an SVG file to PNG with rsvg-convert, which dies with the lab; false with the
// reason in `error`, and `missing` set when rsvg-convert is not installed.
bool svg_to_png(const std::string& svg_path, const std::string& png_path, std::string& error,
                bool& missing);

// The whole program; returns the exit status.
int lab_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sumfall::lab
