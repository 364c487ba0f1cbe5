// The lab's runs: the command line, one game from set-up to its end, the games spread over
// threads with progress on the terminal, and the sums per level.
#include "lab/lab.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>

#include "app/session.hpp"
#include "lab/lab_game.hpp"
#include "lab/players.hpp"
#include "play/level_table.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

// --- the command line ---------------------------------------------------------------------------

namespace {

// Succeeds only when the whole text is one decimal number: from_chars takes no leading space or
// plus sign, the end check refuses "12x", and a number too large for long long comes back as an
// error. `out` may have changed even on failure ("12x" leaves 12 in it), so callers must look at
// the result first.
bool read_int(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The bound comes before the cast, so an id too large for an int is never narrowed into one that
// looks valid.
bool in_table(long long id) {
    const auto w = id < 10000 ? world_of_level(static_cast<int>(id)) : std::nullopt;
    return w && level_in_world(id, *w) <= levels_per_world;
}

// Keeps empty items: "a,,b" gives three and an empty text gives one. At the last item `at` is
// npos, and substr cuts the oversized length at the end of the text. The results are views into
// `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(by, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}

}  // namespace

// The set sorts the ids and drops duplicates, so overlapping ranges such as 101-110,105-118 play
// no level twice and the rows come out in level order whatever the order of the list.
std::vector<int> parse_levels(const std::string& text) {
    std::set<int> ids;
    for (std::string_view item : split(text, ',')) {
        long long lo = 0, hi = 0;
        const std::size_t dash = item.find('-');
        // The comma expression turns a single id into a range of one. The item is split at its
        // first dash, so "-5" has an empty low end and "1-2-3" has "2-3" as its high end; read_int
        // refuses both.
        const bool ok = dash == std::string_view::npos ? read_int(item, lo) && (hi = lo, true)
                                                       : read_int(item.substr(0, dash), lo) &&
                                                             read_int(item.substr(dash + 1), hi);
        if (!ok || lo < 0 || hi < 0)
            throw UsageError("--levels: cannot read '" + std::string(item) +
                             "' (give ids or ranges like 101-1218)");
        // The upper bound stops a range like 1-999999999999 from counting to its end. Ids in a
        // range that the table lacks are skipped without a word, and a range written backwards
        // adds nothing; only an empty result as a whole is an error.
        for (long long id = lo; id <= hi && id <= 1299; ++id)
            if (in_table(id)) ids.insert(static_cast<int>(id));
    }
    if (ids.empty()) throw UsageError("--levels: no level of the table in '" + text + "'");
    return {ids.begin(), ids.end()};
}

std::string lab_usage() {
    return "usage: sumfall-lab [--levels LIST] [--seeds N] [--player NAMES] [--expert W,F,D] "
           "[--budget N] [--jobs J] [--out DIR] [--compare OLD.csv] [--replays DIR] [--quiet]\n"
           "  --levels LIST   level ids and ranges, e.g. 101-1218 or 101-118,714 "
           "(default 101-1218)\n"
           "  --seeds N       play each level with seeds 1..N (default 20)\n"
           "  --player NAMES  random, greedy, expert, solver, or several: random,greedy "
           "(default greedy)\n"
           "  --expert W,F,D  the expert's beam width, sampled futures and depth "
           "(default 80,2,12)\n"
           "  --budget N      the solver's tries per game at most (default 20000)\n"
           "  --jobs J        threads (default: one per core)\n"
           "  --out DIR       folder for levels.csv, report.svg and report.png "
           "(default lab-out)\n"
           "  --compare OLD   the change per level against an earlier levels.csv "
           "(compare.csv, report.html)\n"
           "  --compare-any-table  compare with a run of another level table all the same\n"
           "  --replays DIR   the input script of each player's best game of each level\n"
           "  --quiet         no progress line\n";
}

// Reads the options from left to right, a later one replacing an earlier one of the same name.
// Levels and players are kept as text and checked after the loop, so the defaults go through the
// same parsing. --help only sets a flag: a bad option beside it still throws UsageError.
LabOptions parse_lab_options(const std::vector<std::string>& args) {
    LabOptions o;
    std::string levels = "101-1218", players = "greedy";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the main loop does not read it as an option. `a` still
        // refers to the option itself, which is why the messages can name it afterwards.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + ": needs a value");
            return args[++i];
        };
        auto positive = [&](const std::string& v) {
            long long n = 0;
            if (!read_int(v, n) || n < 1 || n > 1'000'000)
                throw UsageError(a + ": needs a whole number from 1, got '" + v + "'");
            return static_cast<int>(n);
        };
        if (a == "--levels") {
            levels = value();
        } else if (a == "--seeds") {
            o.seeds = positive(value());
        } else if (a == "--player") {
            players = value();
        } else if (a == "--jobs") {
            o.jobs = positive(value());
        } else if (a == "--out") {
            o.out = value();
            if (o.out.empty()) throw UsageError("--out: needs a folder");
        } else if (a == "--expert") {
            // The parts are views into `v`, so it has to live as long as they are read.
            const std::string v = value();
            const auto parts = split(v, ',');
            long long n[3] = {};
            // The upper limits also make sure that the casts to int below lose nothing.
            if (parts.size() != 3 || !read_int(parts[0], n[0]) || !read_int(parts[1], n[1]) ||
                !read_int(parts[2], n[2]) || n[0] < 1 || n[1] < 1 || n[2] < 1 || n[0] > 10000 ||
                n[1] > 1000 || n[2] > 1000)
                throw UsageError("--expert: needs WIDTH,FUTURES,DEPTH, whole numbers from 1, got '" +
                                 v + "'");
            o.player_settings.expert = {static_cast<int>(n[0]), static_cast<int>(n[1]),
                                        static_cast<int>(n[2])};
        } else if (a == "--budget") {
            const std::string& v = value();
            // The limit of 1'000'000'000 fits a long of 32 bits too, so the cast below is exact on
            // every platform.
            long long n = 0;
            if (!read_int(v, n) || n < 1 || n > 1'000'000'000)
                throw UsageError("--budget: needs a whole number of tries from 1, got '" + v + "'");
            o.player_settings.budget = static_cast<long>(n);
        } else if (a == "--compare") {
            o.compare = value();
        } else if (a == "--compare-any-table") {
            o.compare_any_table = true;
        } else if (a == "--replays") {
            o.replays = value();
            if (o.replays.empty()) throw UsageError("--replays: needs a folder");
        } else if (a == "--quiet") {
            o.progress = false;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            throw UsageError("unknown option '" + a + "' (see --help)");
        }
    }
    o.levels = parse_levels(levels);
    for (std::string_view name : split(players, ',')) {
        // A player is made and thrown away just to learn whether the name is known, so a wrong
        // name stops the program here and not in the middle of a run. The seed does not matter for
        // this.
        if (!make_player(name, 1)) {
            std::string known;
            for (auto n : player_names()) known += (known.empty() ? "" : ", ") + std::string(n);
            throw UsageError("--player: unknown player '" + std::string(name) +
                             "' (known: " + known + ")");
        }
        // A name given twice counts once: each player here adds a row for every level, and two
        // equal ones would play the same games again. The order given is kept and becomes the
        // order of the rows.
        if (std::find(o.players.begin(), o.players.end(), name) == o.players.end())
            o.players.emplace_back(name);
    }
    return o;
}

// --- one game ---------------------------------------------------------------------------------

namespace {
// Every legal push merges and spends a move, so no game comes near this; it only keeps a
// player that found a push that merges nothing from playing on forever.
constexpr int decision_limit = 1000;

// The random player's own generator: apart from the game's, and the same for a level and seed
// wherever and whenever the game runs.
std::uint64_t player_seed(int level, std::uint64_t seed) {
    // Unsigned arithmetic wraps, so a large seed is no overflow. Adding the level gives different
    // levels different generators under the same seed.
    return seed * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(level);
}
}  // namespace

// Plays one game by turns: let it settle, see whether it is over, ask the player for a push, play
// it. The result depends on the arguments alone and not on other games, which lets run_lab call
// this from many threads. An unknown player name throws; `script`, when given, receives the input
// script of the game.
GameResult play_game(const rt::SpriteSet& sprites, int level, std::uint64_t seed,
                     const std::string& player_name, std::string* script,
                     const PlayerSettings& settings) {
    auto player = make_player(player_name, player_seed(level, seed), settings);
    if (!player) throw std::invalid_argument("unknown player " + player_name);
    LabGame game(sprites, level, seed);
    GameResult r;
    game.dismiss_card();
    for (int decisions = 0;; ++decisions) {
        // Settling comes first, so over() and choose() look at a board at rest. A game counts as
        // stuck when it does not settle, when it reaches the decision limit, or when the player
        // finds no push; the loop ends but the result below is still filled in.
        if (!game.settle() || decisions >= decision_limit) {
            r.stuck = true;
            break;
        }
        if (game.over()) break;
        const auto move = player->choose(game);
        if (!move) {
            r.stuck = true;
            break;
        }
        game.play(*move);
        ++r.decisions;
    }
    r.won = game.won();
    r.verdict = player->verdict();
    const Board end = game.board();
    // Set for wins only; a lost game is measured by the orders it leaves open.
    if (r.won) r.moves_left = end.contadores;
    r.orders_left = end.open_count();
    r.frames = game.frame();
    // frame() counts the frames of the game as played, while frames_run() takes in the frames the
    // player spent on trying pushes; the two feed separate rates in the summary.
    r.tried = game.frames_run();
    if (script) *script = game.script();
    return r;
}

// --- many games --------------------------------------------------------------------------------

namespace {

std::optional<play::LevelRecord> record_of(int level) {
    const auto w = world_of_level(level);
    if (!w) return std::nullopt;
    return play::find_level(*w, static_cast<int>(level_in_world(level, *w)));
}

// Writes target and count with a space between orders: three of 7 and two of 12 read "7x3 12x2".
// Having no comma, the text fits unquoted into one field of levels.csv. Orders with a count of
// zero or less are left out.
std::string orders_text(const play::LevelRecord& rec) {
    std::string s;
    for (const play::Order& o : rec.orders)
        if (o.count > 0)
            s += (s.empty() ? "" : " ") + std::to_string(o.target) + "x" + std::to_string(o.count);
    return s;
}

// Rounds to whole seconds before choosing the form, so 59.6 becomes "1m00s" and not "60s". From an
// hour on the seconds are dropped: 3725 gives "1h02m".
std::string duration_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    std::ostringstream out;
    if (s >= 3600)
        out << s / 3600 << "h" << std::setw(2) << std::setfill('0') << (s / 60) % 60 << "m";
    else if (s >= 60)
        out << s / 60 << "m" << std::setw(2) << std::setfill('0') << s % 60 << "s";
    else
        out << s << "s";
    return out.str();
}

}  // namespace

// Sets up one row per level and player, lets a pool of threads draw games from a shared counter
// and add their results to the rows under a lock, then works out the medians and quartiles once
// all threads have ended. The first game that throws stops the run, and its message is thrown from
// here.
std::vector<LevelRow> run_lab(const LabOptions& options, const rt::SpriteSet& sprites,
                              std::ostream* progress, LabTotals* totals) {
    const std::size_t players = options.players.size();
    const std::size_t seeds = static_cast<std::size_t>(options.seeds);
    std::vector<LevelRow> rows(options.levels.size() * players);
    // Rows go level by level with the players side by side: with two players, row 5 is the third
    // level (5 / 2 = 2) and the second player (5 % 2 = 1).
    for (std::size_t r = 0; r < rows.size(); ++r) {
        LevelRow& row = rows[r];
        row.level = options.levels[r / players];
        row.world = world_of_level(row.level).value_or(0);
        row.player = options.players[r % players];
        const auto rec = record_of(row.level);
        row.moves = rec ? rec->moves : 0;
        row.orders = rec ? orders_text(*rec) : "";
    }
    // Games are made as they are played, game n of the run being seed n % seeds + 1 of row
    // order[n / seeds]: nothing grows with the seeds but the counts. Long games first, so no
    // thread is left with one of them while the others stand idle: a player that tries
    // pushes before each move costs most, and longer budgets mean more moves. The sums do not
    // depend on the order of play.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Only the order matters, not the unit: 20 moves count 2000 for a player that tries pushes and
    // 20 for the random one.
    auto cost = [&](std::size_t r) {
        const bool tries = rows[r].player != "random";
        return rows[r].moves * (tries ? 100 : 1);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
    const std::size_t games = rows.size() * seeds;
    // Moves left on each win, counted by value: the median without keeping every game.
    std::vector<std::vector<long>> left(rows.size());

    // Zero jobs means one thread per core, and hardware_concurrency() may itself answer 0 when it
    // cannot tell, hence the floor of 1. There are never more threads than games: 3 games on 8
    // cores get 3. The game count is cut to 4096 before the cast so that it fits an int.
    const int threads = std::max(
        1, std::min<int>(
               options.jobs ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()),
               static_cast<int>(std::min<std::size_t>(games, 4096))));
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<unsigned long> tried{0};
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::string error;
    unsigned long frames = 0, decisions = 0;
    auto work = [&] {
        // The atomic increment hands each number to exactly one thread. With 20 seeds, n = 45 is
        // row order[2] and seed 6. `failed` is looked at between games, so after a failure the
        // games under way are still played to their end.
        for (std::size_t n; !failed && (n = next++) < games;) {
            const std::size_t r = order[n / seeds];
            const std::uint64_t seed = n % seeds + 1;
            GameResult g;
            std::string script;
            try {
                // Played outside the lock, which is where nearly all the time goes; the threads
                // share only the sprites and the fixed columns of the row.
                g = play_game(sprites, rows[r].level, seed, rows[r].player,
                              options.replays.empty() ? nullptr : &script,
                              options.player_settings);
            } catch (const std::exception& e) {
                std::lock_guard hold(lock);
                // exchange lets the first failure alone write the message, so later ones cannot
                // replace it. The `continue` leads to the loop's own test, which then ends the
                // thread.
                if (!failed.exchange(true))
                    error = "level " + std::to_string(rows[r].level) + " seed " +
                            std::to_string(seed) + ": " + e.what();
                continue;
            }
            {
                // One lock guards the rows, the win counts and the plain sums `frames` and
                // `decisions`. It is held for these additions only and let go before the atomic
                // counters are touched.
                std::lock_guard hold(lock);
                LevelRow& row = rows[r];
                ++row.games;
                row.frames += g.frames;
                row.orders_left += g.orders_left;
                frames += g.frames;
                decisions += static_cast<unsigned long>(g.decisions);
                if (g.stuck) ++row.stuck;
                if (g.verdict == Verdict::unwinnable) ++row.unwinnable;
                if (!options.replays.empty()) {
                    // Orders games as won before lost, then by `left`, then by the smaller seed,
                    // since ~s grows as s shrinks. The seed as tie-breaker makes the best game the
                    // same whichever thread finishes first.
                    const auto rank = [](bool won, int left, std::uint64_t s) {
                        return std::tuple(won, left, ~s);
                    };
                    // For a lost game the open orders count negatively, so that more is better in
                    // both cases: 3 still open (-3) beats 5 still open (-5).
                    const int left = g.won ? g.moves_left : -g.orders_left;
                    // Seeds start at 1, so a best_seed of 0 means that no game has been kept yet.
                    if (row.best_seed == 0 || rank(g.won, left, seed) >
                                                  rank(row.best_won, row.best_left, row.best_seed)) {
                        row.best_seed = seed;
                        row.best_won = g.won;
                        row.best_left = left;
                        row.best_script = std::move(script);
                    }
                }
                if (g.won) {
                    ++row.wins;
                    // Here `left` is the outer vector again; the int of that name ended with the
                    // block above.
                    auto& counts = left[r];
                    const auto at = static_cast<std::size_t>(std::max(0, g.moves_left));
                    // The index is the number of moves left and the entry the number of wins with
                    // it: wins with 0, 2 and 2 moves left give the counts 1, 0, 2.
                    if (counts.size() <= at) counts.resize(at + 1);
                    ++counts[at];
                }
            }
            tried += g.tried;
            ++done;
        }
    };

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: the ones it gave share the games
        }
    }
    if (pool.empty()) pool.emplace_back(work);  // not even one: say so as the system does
    auto seconds = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    auto report = [&](bool last) {
        if (!progress) return;
        const double t = seconds();
        // Read once, so that the count, the rate and the time left on one line agree while the
        // threads go on counting.
        const std::size_t d = done;
        const double rate = t > 0 ? d / t : 0;
        std::ostringstream line;  // its own stream, so the terminal's keeps its format
        // The carriage return rewrites the same terminal line each time, and the spaces at its end
        // cover what a longer line before it left behind.
        line << "\rgames " << d << "/" << games << "  " << std::fixed << std::setprecision(1)
             << rate << "/s  " << static_cast<unsigned long>(t > 0 ? tried / t : 0)
             << " frames/s with tries  ";
        if (last)
            line << "done in " << duration_text(t) << "      \n";
        else
            line << "left " << (rate > 0 ? duration_text((games - d) / rate) : "?") << "      ";
        *progress << line.str() << std::flush;
    };
    // After a failure `done` no longer reaches `games`, so the loop needs the second condition to
    // end.
    while (done < games && !failed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        report(false);
    }
    // The joins must come before anything below: they make the threads' writes to the error, the
    // rows and the counts visible here, so the rest reads them without the lock.
    for (auto& t : pool) t.join();
    if (failed) throw std::runtime_error(error);
    report(true);

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& counts = left[r];
        const long wins = rows[r].wins;
        // Without a win the median, the extremes and the quartiles keep their initial state; the
        // median and the minimum come out as empty fields in the outputs.
        if (!wins) continue;
        // The value at a place of the sorted moves-left list, read from the counts.
        auto value_at = [&](long place) {
            // Adds up the counts until they pass the place. With the counts 1, 0, 2, place 0 gives
            // 0 (1 > 0), while places 1 and 2 give 2, as the sum passes them only at 3.
            long seen = 0;
            for (std::size_t v = 0; v < counts.size(); ++v)
                if ((seen += counts[v]) > place) return static_cast<int>(v);
            return 0;
        };
        // An even number of wins takes the mean of the two middle places: 0, 2, 3, 3 gives (2 + 3)
        // / 2.0 = 2.5. The 2.0 keeps the half that whole-number division would drop.
        rows[r].moves_left_median =
            wins % 2 ? value_at(wins / 2) : (value_at(wins / 2 - 1) + value_at(wins / 2)) / 2.0;
        rows[r].moves_left_min = value_at(0);
        rows[r].moves_left_max = value_at(wins - 1);
        // The quartiles are values that occurred, at a place rounded down: with 10 wins they are
        // places 9 / 4 = 2 and 27 / 4 = 6, counted from 0.
        rows[r].moves_left_q1 = value_at((wins - 1) / 4);
        rows[r].moves_left_q3 = value_at((3 * (wins - 1)) / 4);
    }
    if (totals) {
        totals->games = games;
        totals->frames = frames;
        totals->decisions = decisions;
        totals->tried = tried;
        totals->seconds = seconds();
        // The threads the system really gave, which can be fewer than were asked for.
        totals->jobs = static_cast<int>(pool.size());
    }
    return rows;
}

// --- the outputs --------------------------------------------------------------------------------

namespace {
// A median is whole or ends in a half, so one decimal is exact: 3 prints as "3" and 2.5 as "2.5".
// No median gives an empty text.
std::string median_text(const std::optional<double>& m) {
    if (!m) return "";
    std::ostringstream out;
    if (*m == static_cast<long>(*m))
        out << static_cast<long>(*m);
    else
        out << std::fixed << std::setprecision(1) << *m;
    return out.str();
}
std::string fixed_text(double r, int digits) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(digits) << r;
    return out.str();
}
std::string rate_text(double r) { return fixed_text(r, 3); }
}  // namespace

std::string levels_csv(const std::vector<LevelRow>& rows, const std::string& provenance) {
    std::ostringstream out;
    if (!provenance.empty()) out << provenance << '\n';
    out << "level,world,player,moves,orders,games,wins,win_rate,moves_left_median,"
           "moves_left_min,orders_left_mean,frames,stuck,proven_winnable,proven_unwinnable\n";
    // The fields go out in the order of the header above, so a change to one needs the other. A
    // single win proves a level winnable, which is why proven_winnable repeats the wins.
    for (const LevelRow& r : rows)
        out << r.level << ',' << r.world << ',' << r.player << ',' << r.moves << ',' << r.orders
            << ',' << r.games << ',' << r.wins << ',' << rate_text(r.win_rate()) << ','
            << median_text(r.moves_left_median) << ','
            << (r.moves_left_min ? std::to_string(*r.moves_left_min) : "") << ','
            << fixed_text(r.orders_left_mean(), 2) << ',' << r.frames << ',' << r.stuck << ','
            << r.wins << ',' << r.unwinnable << '\n';
    return out.str();
}

std::string levels_table(const std::vector<LevelRow>& rows) {
    std::ostringstream out;
    out << std::left << std::setw(6) << "level" << std::setw(8) << "player" << std::right
        << std::setw(6) << "moves"
        << "  " << std::left << std::setw(28) << "orders" << std::right << std::setw(6) << "wins"
        << std::setw(7) << "rate" << std::setw(9) << "left.med" << std::setw(9) << "left.min"
        << std::setw(7) << "open" << std::setw(10) << "frames" << '\n';
    // A width holds for the next item only, so wins and games are joined into one string to share
    // a column. Longer texts are not cut; they push the rest of their line to the right.
    for (const LevelRow& r : rows)
        out << std::left << std::setw(6) << r.level << std::setw(8) << r.player << std::right
            << std::setw(6) << r.moves << "  " << std::left << std::setw(28) << r.orders
            << std::right << std::setw(6)
            << (std::to_string(r.wins) + "/" + std::to_string(r.games)) << std::setw(7)
            << rate_text(r.win_rate()) << std::setw(9) << median_text(r.moves_left_median)
            << std::setw(9) << (r.moves_left_min ? std::to_string(*r.moves_left_min) : "")
            << std::setw(7) << fixed_text(r.orders_left_mean(), 1) << std::setw(10) << r.frames
            << '\n';
    return out.str();
}

std::string hardest_levels(const std::vector<LevelRow>& rows,
                           const std::vector<std::string>& players, std::size_t count) {
    std::ostringstream out;
    for (const std::string& p : players) {
        std::vector<const LevelRow*> mine;
        for (const LevelRow& r : rows)
            if (r.player == p) mine.push_back(&r);
        // Copied before the sort, so the list of levels never won keeps the order of the rows and
        // not that of difficulty.
        const std::vector<const LevelRow*> by_level = mine;
        // Fewest wins first; among equals, more of the orders left open at the end, then
        // fewer moves to spare on the wins there were.
        std::stable_sort(mine.begin(), mine.end(), [](const LevelRow* a, const LevelRow* b) {
            // Compares the rates by cross-multiplying whole numbers, so equal ones are found
            // without rounding: 1 of 3 and 2 of 6 give 6 on both sides. The orders left are
            // compared in the same way below.
            if (a->wins * b->games != b->wins * a->games) return a->win_rate() < b->win_rate();
            if (a->orders_left * b->games != b->orders_left * a->games)
                return a->orders_left_mean() > b->orders_left_mean();
            // Rows that get this far have equal win rates, so either both have a median or neither
            // has; without one they tie at -1 and the stable sort leaves them in level order.
            return a->moves_left_median.value_or(-1) < b->moves_left_median.value_or(-1);
        });
        out << "hardest levels for " << p << ":";
        for (std::size_t i = 0; i < std::min(count, mine.size()); ++i)
            out << (i ? ", " : " ") << mine[i]->level << " (" << rate_text(mine[i]->win_rate())
                << ", " << fixed_text(mine[i]->orders_left_mean(), 1) << " left)";
        out << '\n';
        std::string never;
        for (const LevelRow* r : by_level)
            if (r->wins == 0) never += (never.empty() ? "" : ", ") + std::to_string(r->level);
        out << "never won by " << p << ": " << (never.empty() ? "none" : never) << '\n';
    }
    return out.str();
}

// --- the program ---------------------------------------------------------------------------------

namespace {
// Writes the whole of `text` to `path`; "" or the reason it could not.
std::string write_file(const std::filesystem::path& path, const std::string& text) {
    // Opening with "wb" creates the file or empties an old one, so an empty text still leaves a
    // file; lab_main uses that to test a folder.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::strerror(errno);
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // errno is saved after each step because the next call may change it. Flush and close run even
    // after a failed write, so the file is closed on every path, and the reason returned is that
    // of the first step that failed.
    const int write_errno = errno;
    const bool flushed = std::fflush(f) == 0;
    const int flush_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (wrote && flushed && closed) return "";
    return std::strerror(!wrote ? write_errno : !flushed ? flush_errno : errno);
}

// The report's files, written beside the old ones under a temporary name and put in place
// together once all are written: a run that fails or is killed leaves the old report whole.
class StagedReport {
public:
    explicit StagedReport(std::filesystem::path dir) : dir_(std::move(dir)) {}
    // Removes the temporary files that were not put in place. After a commit the list is empty and
    // nothing happens. The error code overload keeps remove from throwing out of a destructor.
    ~StagedReport() {
        std::error_code ec;
        for (const auto& name : staged_) std::filesystem::remove(temporary(name), ec);
    }
    std::filesystem::path temporary(const std::string& name) const {
        return dir_ / (name + ".new");
    }
    // Throws with the file and the reason when it cannot be written.
    void write(const std::string& name, const std::string& text) {
        // Staged before the write, so that the destructor also removes a file that was only half
        // written.
        staged_.push_back(name);
        const std::string why = write_file(temporary(name), text);
        if (!why.empty())
            throw std::runtime_error("cannot write '" + (dir_ / name).string() + "': " + why);
    }
    // A file made by someone else at temporary(name).
    void adopt(const std::string& name) { staged_.push_back(name); }
    // An old file that the new report has no counterpart for goes, so no file of an older
    // run stays beside the new ones.
    void drop(const std::string& name) {
        std::error_code ec;
        // The error code is ignored: the file need not exist.
        std::filesystem::remove(dir_ / name, ec);
    }
    // Temporary and final name are in the same folder, so each file is renamed and not copied. The
    // list is cleared only after the last rename; if one throws, the destructor still knows which
    // temporaries to remove.
    void commit() {
        for (const auto& name : staged_) {
            std::error_code ec;
            std::filesystem::rename(temporary(name), dir_ / name, ec);
            if (ec)
                throw std::runtime_error("cannot write '" + (dir_ / name).string() +
                                         "': " + ec.message());
        }
        staged_.clear();
    }

private:
    std::filesystem::path dir_;
    std::vector<std::string> staged_;
};
}  // namespace

// Returns 0 on success or --help, 2 when the options or folders are unfit, before any game is
// played, and 1 when the run or its output fails. The tables go to `out`, progress and errors to
// `err`, so the result can be redirected alone.
int lab_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    LabOptions o;
    std::optional<OldRun> old_run;
    try {
        o = parse_lab_options(args);
        if (o.help) {
            out << lab_usage();
            return 0;
        }
        // The folder must take the report before the games are played, not after; a report
        // already there stays whole until the new one is ready.
        std::error_code ec;
        fs::create_directories(o.out, ec);
        // Writing an empty file is the real test of the folder; the result of create_directories
        // is not looked at, since is_directory and the probe cover it. The probe is removed
        // whether or not it could be written.
        const fs::path probe = fs::path(o.out) / ".sumfall-lab-probe";
        const bool writable = fs::is_directory(o.out, ec) && write_file(probe, "").empty();
        fs::remove(probe, ec);
        if (!writable) throw UsageError("--out: cannot write into '" + o.out + "'");
        if (!o.replays.empty()) {
            fs::create_directories(o.replays, ec);
            const fs::path rprobe = fs::path(o.replays) / ".sumfall-lab-probe";
            const bool ok = fs::is_directory(o.replays, ec) && write_file(rprobe, "").empty();
            fs::remove(rprobe, ec);
            if (!ok) throw UsageError("--replays: cannot write into '" + o.replays + "'");
        }
        // Read into memory before the games, so a bad file shows at once and OLD may even be the
        // levels.csv that this run is going to replace.
        if (!o.compare.empty()) old_run = read_old_run(o.compare, o.compare_any_table);
    } catch (const UsageError& e) {
        err << "sumfall-lab: " << e.what() << '\n';
        return 2;
    }

    try {
        // Loaded once and shared by all threads as const. A failure to find or read it ends in the
        // handler below with 1, not 2.
        const rt::SpriteSet sprites = rt::SpriteSet::load(app::asset_folder() + "/sprites.txt");
        LabTotals totals;
        const auto rows = run_lab(o, sprites, o.progress ? &err : nullptr, &totals);

        const fs::path dir(o.out);
        StagedReport report(dir);
        report.write("levels.csv", levels_csv(rows, provenance_line(o)));
        report.write("report.html", report_html(rows, o, old_run ? &*old_run : nullptr));
        if (old_run) report.write("compare.csv", compare_csv(rows, *old_run));
        report.write("report.svg", report_svg(rows, o.players, o.seeds));
        std::string png_error;
        bool missing = false;
        // The picture is made from the staged svg, as the final one is not in place yet, and goes
        // to a temporary name too. The svg must therefore be written before this call.
        const bool png = svg_to_png(report.temporary("report.svg").string(),
                                    report.temporary("report.png").string(), png_error, missing);
        // Adopted only on success, since commit fails on a staged name that has no file. A failure
        // with `missing` set costs just the picture; any other throws before the commit, and the
        // old report stays.
        if (png) report.adopt("report.png");
        if (!png && !missing) throw std::runtime_error("report.png: " + png_error);
        report.commit();
        if (!png) {
            // Only after the commit, so an older picture is not removed while the new report could
            // still fail.
            report.drop("report.png");  // a picture of another run
            err << "sumfall-lab: report.png not written: " << png_error << '\n';
        }

        if (!o.replays.empty()) {
            // A second set of files with its own commit, begun once the report is in place: a
            // failure here returns 1 but leaves the new report standing.
            StagedReport replays(o.replays);
            for (const LevelRow& r : rows) {
                if (r.best_seed == 0) continue;
                const std::string name = std::to_string(r.level) + "-" + r.player + ".txt";
                const int w = world_of_level(r.level).value_or(1);
                std::ostringstream head;
                // The heading gives the command that replays the game from its own start screen: a
                // level of world 7 starts at nivel_700, with the level and seed set to those the
                // script was recorded with.
                head << "# " << r.player << "'s best game of level " << r.level << " (seed "
                     << r.best_seed << ", " << (r.best_won ? "won" : "lost") << "); watch it:\n"
                     << "#   sumfall --start nivel_" << w << "00 --set nivel=" << r.level
                     << " --seed " << r.best_seed << " --script " << name << '\n';
                replays.write(name, head.str() + r.best_script);
            }
            replays.commit();
        }

        out << levels_table(rows) << '\n' << hardest_levels(rows, o.players) << '\n';
        // Keeps the rates below from dividing by zero when the clock saw no time pass.
        const double t = totals.seconds > 0 ? totals.seconds : 1e-9;
        out << totals.games << " games on " << totals.jobs << " threads in " << std::fixed
            << std::setprecision(1) << totals.seconds << " s: " << totals.games / t << " games/s, "
            << static_cast<unsigned long>(totals.frames / t) << " frames/s of play, "
            << static_cast<unsigned long>(totals.tried / t)
            << " frames/s with the players' tries, " << totals.decisions << " decisions\n";
        out << "wrote " << (dir / "levels.csv").string() << ", "
            << (dir / "report.html").string() << ", " << (dir / "report.svg").string()
            << (png ? ", " + (dir / "report.png").string() : std::string()) << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "sumfall-lab: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace sumfall::lab
