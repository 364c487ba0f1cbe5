// The lab's runs: the command line, one game from set-up to its end, the games spread over
// threads with progress on the terminal, and the sums per level.
#include "lab/lab.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

#include "app/session.hpp"
#include "lab/lab_game.hpp"
#include "lab/players.hpp"
#include "play/level_table.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

// --- the command line ---------------------------------------------------------------------------

namespace {

bool read_int(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool in_table(long long id) {
    const auto w = id < 10000 ? world_of_level(static_cast<int>(id)) : std::nullopt;
    return w && level_in_world(id, *w) <= levels_per_world;
}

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

std::vector<int> parse_levels(const std::string& text) {
    std::set<int> ids;
    for (std::string_view item : split(text, ',')) {
        long long lo = 0, hi = 0;
        const std::size_t dash = item.find('-');
        const bool ok = dash == std::string_view::npos ? read_int(item, lo) && (hi = lo, true)
                                                       : read_int(item.substr(0, dash), lo) &&
                                                             read_int(item.substr(dash + 1), hi);
        if (!ok || lo < 0 || hi < 0)
            throw UsageError("--levels: cannot read '" + std::string(item) +
                             "' (give ids or ranges like 101-1218)");
        for (long long id = lo; id <= hi && id <= 1299; ++id)
            if (in_table(id)) ids.insert(static_cast<int>(id));
    }
    if (ids.empty()) throw UsageError("--levels: no level of the table in '" + text + "'");
    return {ids.begin(), ids.end()};
}

std::string lab_usage() {
    return "usage: sumfall-lab [--levels LIST] [--seeds N] [--player NAMES] [--expert W,F,D] "
           "[--budget N] [--jobs J] [--out DIR] [--quiet]\n"
           "  --levels LIST   level ids and ranges, e.g. 101-1218 or 101-118,714 "
           "(default 101-1218)\n"
           "  --seeds N       play each level with seeds 1..N (default 20)\n"
           "  --player NAMES  random, greedy, expert, solver, or several: random,greedy "
           "(default greedy)\n"
           "  --expert W,F,D  the expert's beam width, sampled futures and depth "
           "(default 80,2,12)\n"
           "  --budget N      the solver's tries per game at most (default 200000)\n"
           "  --jobs J        threads (default: one per core)\n"
           "  --out DIR       folder for levels.csv, report.svg and report.png "
           "(default lab-out)\n"
           "  --quiet         no progress line\n";
}

LabOptions parse_lab_options(const std::vector<std::string>& args) {
    LabOptions o;
    std::string levels = "101-1218", players = "greedy";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            const std::string v = value();
            const auto parts = split(v, ',');
            long long n[3] = {};
            if (parts.size() != 3 || !read_int(parts[0], n[0]) || !read_int(parts[1], n[1]) ||
                !read_int(parts[2], n[2]) || n[0] < 1 || n[1] < 1 || n[2] < 1 || n[0] > 10000 ||
                n[1] > 1000 || n[2] > 1000)
                throw UsageError("--expert: needs WIDTH,FUTURES,DEPTH, whole numbers from 1, got '" +
                                 v + "'");
            o.player_settings.expert = {static_cast<int>(n[0]), static_cast<int>(n[1]),
                                        static_cast<int>(n[2])};
        } else if (a == "--budget") {
            const std::string& v = value();
            long long n = 0;
            if (!read_int(v, n) || n < 1 || n > 1'000'000'000)
                throw UsageError("--budget: needs a whole number of tries from 1, got '" + v + "'");
            o.player_settings.budget = static_cast<long>(n);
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
        if (!make_player(name, 1)) {
            std::string known;
            for (auto n : player_names()) known += (known.empty() ? "" : ", ") + std::string(n);
            throw UsageError("--player: unknown player '" + std::string(name) +
                             "' (known: " + known + ")");
        }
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
    return seed * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(level);
}
}  // namespace

GameResult play_game(const rt::SpriteSet& sprites, int level, std::uint64_t seed,
                     const std::string& player_name, std::string* script,
                     const PlayerSettings& settings) {
    auto player = make_player(player_name, player_seed(level, seed), settings);
    if (!player) throw std::invalid_argument("unknown player " + player_name);
    LabGame game(sprites, level, seed);
    GameResult r;
    game.dismiss_card();
    for (int decisions = 0;; ++decisions) {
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
    if (r.won) r.moves_left = end.contadores;
    r.orders_left = end.open_count();
    r.frames = game.frame();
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

std::string orders_text(const play::LevelRecord& rec) {
    std::string s;
    for (const play::Order& o : rec.orders)
        if (o.count > 0)
            s += (s.empty() ? "" : " ") + std::to_string(o.target) + "x" + std::to_string(o.count);
    return s;
}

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

std::vector<LevelRow> run_lab(const LabOptions& options, const rt::SpriteSet& sprites,
                              std::ostream* progress, LabTotals* totals) {
    struct Job {
        std::size_t row;
        int level;
        std::uint64_t seed;
    };
    const std::size_t players = options.players.size();
    std::vector<Job> jobs;
    for (std::size_t l = 0; l < options.levels.size(); ++l)
        for (std::size_t p = 0; p < players; ++p)
            for (int s = 1; s <= options.seeds; ++s)
                jobs.push_back({l * players + p, options.levels[l], static_cast<std::uint64_t>(s)});
    std::vector<GameResult> results(jobs.size());
    // Long games first, so no thread is left with one of them while the others stand idle:
    // a greedy or expert game tries pushes before each move, and longer budgets mean more moves.
    // Each result still lands in its own slot, so the order of play changes nothing.
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto cost = [&](const Job& j) {
        const auto rec = record_of(j.level);
        const bool tries = options.players[j.row % players] != "random";
        return (rec ? rec->moves : 1) * (tries ? 100 : 1);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return cost(jobs[a]) > cost(jobs[b]); });

    const int threads = std::max(
        1, std::min<int>(
               options.jobs ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()),
               static_cast<int>(jobs.size())));
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<unsigned long> tried{0};
    std::atomic<bool> failed{false};
    std::mutex error_lock;
    std::string error;
    auto work = [&] {
        for (std::size_t n; !failed && (n = next++) < jobs.size();) {
            const std::size_t i = order[n];
            const Job& j = jobs[i];
            try {
                results[i] = play_game(sprites, j.level, j.seed, options.players[j.row % players],
                                       nullptr, options.player_settings);
            } catch (const std::exception& e) {
                std::lock_guard lock(error_lock);
                if (!failed.exchange(true))
                    error = "level " + std::to_string(j.level) + " seed " + std::to_string(j.seed) +
                            ": " + e.what();
            }
            tried += results[i].tried;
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
        const std::size_t d = done;
        const double rate = t > 0 ? d / t : 0;
        std::ostringstream line;  // its own stream, so the terminal's keeps its format
        line << "\rgames " << d << "/" << jobs.size() << "  " << std::fixed << std::setprecision(1)
             << rate << "/s  " << static_cast<unsigned long>(t > 0 ? tried / t : 0)
             << " frames/s with tries  ";
        if (last)
            line << "done in " << duration_text(t) << "      \n";
        else
            line << "left " << (rate > 0 ? duration_text((jobs.size() - d) / rate) : "?")
                 << "      ";
        *progress << line.str() << std::flush;
    };
    while (done < jobs.size() && !failed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        report(false);
    }
    for (auto& t : pool) t.join();
    if (failed) throw std::runtime_error(error);
    report(true);

    std::vector<LevelRow> rows(options.levels.size() * players);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        LevelRow& row = rows[r];
        row.level = options.levels[r / players];
        row.world = world_of_level(row.level).value_or(0);
        row.player = options.players[r % players];
        const auto rec = record_of(row.level);
        row.moves = rec ? rec->moves : 0;
        row.orders = rec ? orders_text(*rec) : "";
    }
    std::vector<std::vector<int>> left(rows.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        LevelRow& row = rows[jobs[i].row];
        const GameResult& g = results[i];
        ++row.games;
        row.frames += g.frames;
        row.orders_left += g.orders_left;
        if (g.stuck) ++row.stuck;
        if (g.verdict == Verdict::unwinnable) ++row.unwinnable;
        if (g.won) {
            ++row.wins;
            left[jobs[i].row].push_back(g.moves_left);
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        auto& v = left[r];
        if (v.empty()) continue;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        rows[r].moves_left_median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
        rows[r].moves_left_min = v.front();
    }
    if (totals) {
        totals->games = jobs.size();
        totals->frames = 0;
        totals->decisions = 0;
        for (auto& g : results) totals->frames += g.frames, totals->decisions += g.decisions;
        totals->tried = tried;
        totals->seconds = seconds();
        totals->jobs = static_cast<int>(pool.size());
    }
    return rows;
}

// --- the outputs --------------------------------------------------------------------------------

namespace {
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

std::string levels_csv(const std::vector<LevelRow>& rows) {
    std::ostringstream out;
    out << "level,world,player,moves,orders,games,wins,win_rate,moves_left_median,"
           "moves_left_min,orders_left_mean,frames,stuck,proven_winnable,proven_unwinnable\n";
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
        const std::vector<const LevelRow*> by_level = mine;
        // Fewest wins first; among equals, more of the orders left open at the end, then
        // fewer moves to spare on the wins there were.
        std::stable_sort(mine.begin(), mine.end(), [](const LevelRow* a, const LevelRow* b) {
            if (a->wins * b->games != b->wins * a->games) return a->win_rate() < b->win_rate();
            if (a->orders_left * b->games != b->orders_left * a->games)
                return a->orders_left_mean() > b->orders_left_mean();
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
bool write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    return static_cast<bool>(f);
}
}  // namespace

int lab_main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    LabOptions o;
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
        const fs::path probe = fs::path(o.out) / ".sumfall-lab-probe";
        const bool writable = fs::is_directory(o.out, ec) && write_file(probe, "");
        fs::remove(probe, ec);
        if (!writable) throw UsageError("--out: cannot write into '" + o.out + "'");
    } catch (const UsageError& e) {
        err << "sumfall-lab: " << e.what() << '\n';
        return 2;
    }

    try {
        const rt::SpriteSet sprites = rt::SpriteSet::load(app::asset_folder() + "/sprites.txt");
        LabTotals totals;
        const auto rows = run_lab(o, sprites, o.progress ? &err : nullptr, &totals);

        const fs::path dir(o.out);
        if (!write_file(dir / "levels.csv", levels_csv(rows)) ||
            !write_file(dir / "report.svg", report_svg(rows, o.players, o.seeds)))
            throw std::runtime_error("writing into '" + o.out + "' failed");
        std::string png_error;
        const bool png =
            svg_to_png((dir / "report.svg").string(), (dir / "report.png").string(), png_error);
        if (!png) err << "sumfall-lab: report.png not written: " << png_error << '\n';

        out << levels_table(rows) << '\n' << hardest_levels(rows, o.players) << '\n';
        const double t = totals.seconds > 0 ? totals.seconds : 1e-9;
        out << totals.games << " games on " << totals.jobs << " threads in " << std::fixed
            << std::setprecision(1) << totals.seconds << " s: " << totals.games / t << " games/s, "
            << static_cast<unsigned long>(totals.frames / t) << " frames/s of play, "
            << static_cast<unsigned long>(totals.tried / t)
            << " frames/s with the players' tries, " << totals.decisions << " decisions\n";
        out << "wrote " << (dir / "levels.csv").string() << ", " << (dir / "report.svg").string()
            << (png ? ", " + (dir / "report.png").string() : std::string()) << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "sumfall-lab: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace sumfall::lab
