// The lab's page for a designer: provenance, a summary per world, charts per world with
// intervals, a sortable and filterable table of levels, and the change against an earlier run;
// one file with its style and script inside.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>

#include "lab/lab.hpp"
#include "play/blocks.hpp"
#include "play/level_table.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

// --- provenance, intervals ----------------------------------------------------------------------

std::string level_table_hash() {
    // Each byte is xored in and the sum multiplied, with unsigned wraparound, so the order of the
    // values counts as well as the values.
    std::uint64_t h = 1469598103934665603ULL;
    // Takes the low four bytes, lowest first, by shifting, so the result does not depend on the
    // machine's byte order.
    auto mix = [&](long v) {
        for (int i = 0; i < 4; ++i) h = (h ^ static_cast<std::uint64_t>((v >> (8 * i)) & 0xff)) * 1099511628211ULL;
    };
    for (int w = 1; w <= world_count; ++w)
        for (int n = 1; n <= levels_per_world; ++n) {
            // Levels without a record are skipped. Mixing in the id makes the same record at
            // another level give another hash. Adding a field or changing the order here changes
            // the hash, and read_old_run then refuses earlier files unless any table is allowed.
            const auto rec = play::find_level(w, n);
            if (!rec) continue;
            mix(level_id(w, n));
            mix(rec->moves);
            for (const play::Order& o : rec->orders) mix(o.target), mix(o.count);
        }
    // Padded to exactly 16 digits, because read_old_run cuts 16 characters out of the provenance
    // line.
    std::ostringstream out;
    out << std::hex << std::setw(16) << std::setfill('0') << h;
    return out.str();
}

// Other code reads this line back: read_old_run knows it by the leading "# " and finds the hash
// after the words "level table ", and report_html drops the first two characters. Change the
// wording only together with them.
std::string provenance_line(const LabOptions& o) {
    std::ostringstream out;
    out << "# sumfall-lab " << SUMFALL_VERSION << "; level table " << level_table_hash()
        << "; seeds 1-" << o.seeds << "; players ";
    for (std::size_t i = 0; i < o.players.size(); ++i) out << (i ? "," : "") << o.players[i];
    const ExpertSettings& e = o.player_settings.expert;
    out << "; expert " << e.width << ',' << e.futures << ',' << e.depth << "; budget "
        << o.player_settings.budget;
    return out.str();
}

// Wilson's score interval for a win rate at 95 %. Unlike the plain normal interval it keeps a
// width at rates of 0 and 1: 0 wins in 10 games gives about 0 to 0.28, and 5 in 10 gives about
// 0.24 to 0.76.
Interval wilson(int wins, int games) {
    // Without games nothing is known, so the interval is the whole range; this also keeps the
    // division by n below from meeting zero.
    if (games <= 0) return {0, 1};
    const double z = 1.959963984540054, n = games, p = wins / n;
    const double d = 1 + z * z / n;
    const double centre = (p + z * z / (2 * n)) / d;
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d;
    // Rounding can push an end slightly past 0 or 1, hence the clamping.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// New rate minus old rate, as fractions, so a positive change is an improvement. A side without
// games counts as rate 0 with the interval 0 to 1, which makes the result wide instead of dividing
// by zero.
Interval rate_change(int new_wins, int new_games, int old_wins, int old_games) {
    // Newcombe's interval for a difference of two rates, from their Wilson intervals.
    const double p1 = new_games ? static_cast<double>(new_wins) / new_games : 0;
    const double p2 = old_games ? static_cast<double>(old_wins) / old_games : 0;
    const Interval a = wilson(new_wins, new_games), b = wilson(old_wins, old_games);
    const double d = p1 - p2;
    // The low end pairs the new rate's lower arm with the old rate's upper arm, the high end the
    // other way round. For 5 of 10 against 0 of 10 the change is 0.5, from 0.5 - sqrt(0.263² +
    // 0.278²) = 0.12 to 0.5 + 0.263 = 0.76.
    return {d - std::sqrt((p1 - a.low) * (p1 - a.low) + (b.high - p2) * (b.high - p2)),
            d + std::sqrt((a.high - p1) * (a.high - p1) + (p2 - b.low) * (p2 - b.low))};
}

// --- an earlier run -----------------------------------------------------------------------------

namespace {
// Starts with one empty field and opens another at each comma, so "a,,b" gives three fields and an
// empty line gives one. Quotes have no meaning here. Carriage returns are dropped, so files with
// Windows line ends read the same.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',')
            out.emplace_back();
        else if (c != '\r')
            out.back() += c;
    }
    return out;
}
}  // namespace

// Reads the wins and games of an earlier levels.csv, keyed by level and player. Anything that does
// not fit throws UsageError, as does another level table unless `any_table` is set, since rates
// from different levels say little about a change.
OldRun read_old_run(const std::string& path, bool any_table) {
    std::ifstream in(path);
    if (!in) throw UsageError("--compare: cannot read '" + path + "'");
    OldRun run;
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            run.provenance = line.substr(2);
            continue;
        }
        // The first line that is not a provenance line names the columns.
        if (header.empty()) {
            header = fields_of(line);
            continue;
        }
        const auto f = fields_of(line);
        // Columns are found by name, so they may stand in another order and others may be added.
        // Null means that the header lacks the name or that this line is too short; a blank line
        // after the header therefore ends in the error below.
        auto col = [&](const char* name) -> const std::string* {
            const auto at = std::find(header.begin(), header.end(), name);
            if (at == header.end() || static_cast<std::size_t>(at - header.begin()) >= f.size())
                return nullptr;
            return &f[static_cast<std::size_t>(at - header.begin())];
        };
        const std::string *level = col("level"), *player = col("player"), *games = col("games"),
                          *wins = col("wins");
        if (!level || !player || !games || !wins)
            throw UsageError("--compare: '" + path + "' is no levels.csv of the lab");
        // stoi throws on text that does not start with a number and on one too large for int; both
        // become the same message. The pair holds wins first, then games. A repeated level and
        // player keeps the last line.
        try {
            run.rows[{std::stoi(*level), *player}] = {std::stoi(*wins), std::stoi(*games)};
        } catch (const std::exception&) {
            throw UsageError("--compare: '" + path + "' is no levels.csv of the lab");
        }
    }
    // A file with only a header is refused too, as there would be nothing to compare.
    if (header.empty() || run.rows.empty())
        throw UsageError("--compare: '" + path + "' is no levels.csv of the lab");
    const std::string mark = "level table ";
    const auto at = run.provenance.find(mark);
    const std::string table =
        at == std::string::npos ? "" : run.provenance.substr(at + mark.size(), 16);
    // A file without a provenance line leaves `table` empty, which never equals a hash of 16
    // digits, so it is refused unless any table is allowed.
    if (!any_table && table != level_table_hash())
        throw UsageError("--compare: '" + path + "' was made with " +
                         (table.empty() ? std::string("an unknown level table")
                                        : "level table " + table) +
                         ", this build has " + level_table_hash() +
                         " (add --compare-any-table to compare all the same)");
    return run;
}

// Writes only the levels and players that both runs have. The changes are fractions with three
// decimals, so 0.125 means 12.5 points.
std::string compare_csv(const std::vector<LevelRow>& rows, const OldRun& old) {
    std::ostringstream out;
    out << "level,player,old_wins,old_games,wins,games,change,change_low,change_high\n"
        << std::fixed << std::setprecision(3);
    for (const LevelRow& r : rows) {
        const auto it = old.rows.find({r.level, r.player});
        if (it == old.rows.end()) continue;
        const auto [ow, og] = it->second;
        const Interval c = rate_change(r.wins, r.games, ow, og);
        const double change = r.win_rate() - (og ? static_cast<double>(ow) / og : 0);
        out << r.level << ',' << r.player << ',' << ow << ',' << og << ',' << r.wins << ','
            << r.games << ',' << change << ',' << c.low << ',' << c.high << '\n';
    }
    return out.str();
}

// --- the page -------------------------------------------------------------------------------------

namespace {

// The same four colours in the same order as in the SVG report, so a player at the same position
// looks alike in both.
constexpr const char* colours[] = {"#2563eb", "#ea580c", "#059669", "#9333ea"};

// Makes text fit for element content and for attributes in double quotes. Each character is
// replaced once on the way through, so the ampersand of a new entity is not escaped again.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// A fraction as whole per cent without the sign, which callers add where they want it: 0.256 gives
// "26" and -0.1 gives "-10".
std::string pct(double v) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(0) << v * 100;
    return out.str();
}

// What a world's new blocks are, from its mix.
std::string mix_text(int world) {
    // Counts what each of the 100 possible draws gives, so a count is already a percentage.
    // `order` keeps the names as first met, because the map would sort them as text, with "16"
    // before "2".
    std::map<std::string, int> share;
    std::vector<std::string> order;
    for (int r = 1; r <= 100; ++r) {
        const play::MixResult m = play::world_mix(world, r);
        std::string name;
        switch (m.outcome) {
            case play::Outcome::plain:
                name = std::to_string(m.value);
                break;
            case play::Outcome::multiplier:
                name = "x" + std::to_string(m.value);
                break;
            case play::Outcome::red:
                name = "red";
                break;
            case play::Outcome::solid:
                name = "solid";
                break;
        }
        if (!share.count(name)) order.push_back(name);
        ++share[name];
    }
    std::string out;
    for (const auto& n : order) out += (out.empty() ? "" : " ") + n + ":" + std::to_string(share[n]) + "%";
    return out;
}

// Levels of one world whose records are the same: they play the same games seed for seed.
std::map<int, std::vector<int>> twins_of(const std::vector<LevelRow>& rows) {
    // The world is part of the key because the new blocks depend on it: equal moves and orders in
    // two worlds still make different games.
    std::map<std::pair<int, std::string>, std::vector<int>> by_record;
    std::vector<int> seen;
    for (const LevelRow& r : rows) {
        // A level has one row per player, so only its first row counts; otherwise a level would
        // become its own twin.
        if (std::find(seen.begin(), seen.end(), r.level) != seen.end()) continue;
        seen.push_back(r.level);
        by_record[{r.world, std::to_string(r.moves) + "|" + r.orders}].push_back(r.level);
    }
    // Each level of a group lists the others: 3, 7 and 9 alike give 3 the list 7, 9. Levels
    // without a twin get no entry.
    std::map<int, std::vector<int>> out;
    for (auto& [_, levels] : by_record)
        if (levels.size() > 1)
            for (int l : levels)
                for (int other : levels)
                    if (other != l) out[l].push_back(other);
    return out;
}

// Draws one world as an inline SVG, with a slot per level and in it a bar per player at the
// player's fixed position. Bars, crosses and row labels share that index, and a player without a
// row leaves its place empty.
std::string world_chart(int world, const std::vector<const LevelRow*>& rows,
                        const std::vector<std::string>& players) {
    constexpr double left = 64, top = 24, height = 160, slot = 34, bottom_rows = 16;
    std::map<int, std::map<std::string, const LevelRow*>> levels;
    for (const LevelRow* r : rows) levels[r->level][r->player] = r;
    const double width = left + slot * static_cast<double>(levels.size()) + 10;
    const double base = top + height;
    const double total = base + 22 + bottom_rows * static_cast<double>(players.size()) + 6;
    // At least one, so that the bar width below never divides by zero. Two players give bars of
    // 13, starting 4 and 17 into the slot, with 4 left at the end.
    const double np = static_cast<double>(std::max<std::size_t>(1, players.size()));
    const double bar = (slot - 8) / np;
    std::ostringstream s;
    s << std::fixed << std::setprecision(1);
    s << "<svg class=\"chart\" width=\"" << width << "\" height=\"" << total << "\" viewBox=\"0 0 "
      << width << ' ' << total << "\" role=\"img\" aria-label=\"World " << world
      << " win rates\">";
    for (int p = 0; p <= 100; p += 25) {
        const double y = base - height * p / 100.0;
        s << "<line x1=\"" << left << "\" x2=\"" << width - 10 << "\" y1=\"" << y << "\" y2=\""
          << y << "\" stroke=\"#cbd5e1\"/><text x=\"" << left - 4 << "\" y=\"" << y + 4
          << "\" text-anchor=\"end\">" << p << "%</text>";
    }
    double x = left;
    for (auto& [id, by_player] : levels) {
        s << "<text x=\"" << x + slot / 2 << "\" y=\"" << base + 16
          << "\" text-anchor=\"middle\" font-weight=\"bold\">" << level_in_world(id, world)
          << "</text>";
        for (std::size_t p = 0; p < players.size(); ++p) {
            const auto it = by_player.find(players[p]);
            if (it == by_player.end()) continue;
            const LevelRow& r = *it->second;
            const Interval ci = wilson(r.wins, r.games);
            const double bx = x + 4 + bar * static_cast<double>(p), h = r.win_rate() * height;
            const char* c = colours[p % 4];
            s << "<rect x=\"" << bx << "\" y=\"" << base - h << "\" width=\"" << bar - 1
              << "\" height=\"" << h << "\" fill=\"" << c << "\" fill-opacity=\"0.75\"><title>"
              << r.level << ' ' << escape(r.player) << ": " << r.wins << '/' << r.games << ", "
              << pct(ci.low) << "–" << pct(ci.high) << "%</title></rect>";
            // The middle of the bar as drawn, which is one unit narrower than its share of the
            // slot.
            const double cx = bx + (bar - 1) / 2;
            s << "<line x1=\"" << cx << "\" x2=\"" << cx << "\" y1=\"" << base - ci.high * height
              << "\" y2=\"" << base - ci.low * height << "\" stroke=\"#0f172a\"/>";
            // A rate of 0 draws a bar without height, so a cross in the player's row shows it. The
            // label loop below repeats this y, and both must change together.
            if (r.wins == 0) {
                const double y = base + 22 + bottom_rows * static_cast<double>(p) + 10;
                s << "<text x=\"" << x + slot / 2 << "\" y=\"" << y
                  << "\" text-anchor=\"middle\" fill=\"" << c << "\" font-weight=\"bold\">×</text>";
            }
        }
        x += slot;
    }
    for (std::size_t p = 0; p < players.size(); ++p) {
        const double y = base + 22 + bottom_rows * static_cast<double>(p) + 10;
        s << "<text x=\"" << left - 4 << "\" y=\"" << y << "\" text-anchor=\"end\" fill=\""
          << colours[p % 4] << "\">" << escape(players[p]) << "</text>";
    }
    s << "</svg>";
    return s.str();
}

// The class names and the filter id here must match those that report_html writes.
constexpr const char* style = R"(
body{font:14px/1.4 "DejaVu Sans",sans-serif;color:#0f172a;margin:24px;max-width:1400px}
h1{font-size:22px}h2{font-size:18px;margin-top:28px}
table{border-collapse:collapse;margin:8px 0}th,td{padding:3px 8px;border-bottom:1px solid #e2e8f0;text-align:right;white-space:nowrap}
th{background:#f1f5f9;cursor:pointer;position:sticky;top:0}td.l,th.l{text-align:left}
.prov{color:#475569;font-family:monospace}.never{color:#b91c1c;font-weight:bold}.twin{color:#9333ea}
.chart text{font-size:11px;fill:#334155}.worlds{display:flex;flex-wrap:wrap;gap:18px}
.worlds figure{margin:0}.worlds figcaption{font-weight:bold}
#filter{width:320px;padding:4px}
)";

// Works on the ids levels, filter and world and on the data-world and data-v attributes. A row
// shows when it holds all the words typed, in any case, and belongs to the chosen world. Sorting
// compares data-v, or the cell's text without it, as numbers if both sides begin with one, else as
// text; a second click on a heading turns the order round.
constexpr const char* script = R"(
const t=document.getElementById('levels');
function filt(){const q=document.getElementById('filter').value.toLowerCase().split(/\s+/).filter(Boolean);
const w=document.getElementById('world').value;
for(const r of t.tBodies[0].rows){const s=r.textContent.toLowerCase();
r.hidden=(w&&r.dataset.world!==w)||!q.every(x=>s.includes(x));}}
document.getElementById('filter').oninput=filt;document.getElementById('world').onchange=filt;
for(const [i,th] of [...t.tHead.rows[0].cells].entries()){th.onclick=()=>{
const dir=th.dataset.dir==='1'?-1:1;th.dataset.dir=dir===1?'1':'-1';
const rows=[...t.tBodies[0].rows];
rows.sort((a,b)=>{const x=a.cells[i].dataset.v??a.cells[i].textContent,y=b.cells[i].dataset.v??b.cells[i].textContent;
const nx=parseFloat(x),ny=parseFloat(y);
return dir*((isNaN(nx)||isNaN(ny))?String(x).localeCompare(String(y)):nx-ny);});
for(const r of rows)t.tBodies[0].appendChild(r);};}
)";

}  // namespace

// Groups the rows by world and by level and writes the page from top to bottom. `old` may be null,
// and then the comparison line and the change column are left out. The columns follow o.players,
// so rows of a player not named there do not show in the tables.
std::string report_html(const std::vector<LevelRow>& rows, const LabOptions& o,
                        const OldRun* old) {
    const auto twins = twins_of(rows);
    // Points into `rows`, which must stay unchanged until the page is done. The map puts the
    // levels in rising order.
    std::map<int, std::vector<const LevelRow*>> by_level;
    for (const LevelRow& r : rows) by_level[r.level].push_back(&r);
    std::ostringstream h;
    h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Level lab "
         "report</title><style>"
      << style << "</style></head><body>\n<h1>Level lab report</h1>\n<p class=\"prov\">"
      << escape(provenance_line(o).substr(2)) << "</p>\n";
    if (old) h << "<p class=\"prov\">compared with: " << escape(old->provenance) << "</p>\n";
    h << "<p>Win rates with 95 % Wilson intervals over " << o.seeds
      << " seeds. Winnable: seeds won by the player (a win proves it) and, for the solver, "
         "seeds proven unwinnable. Levels of one world with the same record play the same "
         "games seed for seed; they are marked as twins.</p>\n";

    // Per world.
    h << "<h2>Worlds</h2>\n<table><thead><tr><th class=\"l\">world</th><th class=\"l\">new "
         "blocks</th><th>levels</th>";
    for (const auto& p : o.players)
        h << "<th>" << escape(p) << " won</th><th>" << escape(p) << " rate</th><th>"
          << escape(p) << " never won</th>";
    h << "</tr></thead><tbody>\n";
    std::map<int, std::vector<const LevelRow*>> by_world;
    for (const LevelRow& r : rows) by_world[r.world].push_back(&r);
    for (auto& [w, list] : by_world) {
        std::vector<int> levels;
        for (const LevelRow* r : list)
            if (std::find(levels.begin(), levels.end(), r->level) == levels.end())
                levels.push_back(r->level);
        h << "<tr><td class=\"l\">" << w << "</td><td class=\"l\">" << mix_text(w) << "</td><td>"
          << levels.size() << "</td>";
        for (const auto& p : o.players) {
            // Wins and games are pooled over the world, so a level with more games weighs more: 10
            // of 10 and 0 of 30 give 25 %, not 50 %. `never` counts the levels without a win.
            int wins = 0, games = 0, never = 0;
            for (const LevelRow* r : list)
                if (r->player == p) wins += r->wins, games += r->games, never += r->wins == 0;
            const Interval ci = wilson(wins, games);
            h << "<td>" << wins << '/' << games << "</td><td>" << pct(games ? 1.0 * wins / games : 0)
              << " % (" << pct(ci.low) << "–" << pct(ci.high) << ")</td><td"
              << (never ? " class=\"never\"" : "") << '>' << never << "</td>";
        }
        h << "</tr>\n";
    }
    h << "</tbody></table>\n";

    // Charts.
    h << "<h2>Each world's levels</h2>\n<p>Bars: win rate; lines: the 95 % interval; ×: never "
         "won by that player.</p>\n<div class=\"worlds\">";
    for (auto& [w, list] : by_world)
        h << "<figure><figcaption>World " << w << "</figcaption>" << world_chart(w, list, o.players)
          << "</figure>";
    h << "</div>\n";

    // The level table.
    h << "<h2>Levels</h2>\n<p><input id=\"filter\" placeholder=\"filter: words that a row "
         "holds, e.g. never 6x1\"> <select id=\"world\"><option value=\"\">every "
         "world</option>";
    for (auto& [w, _] : by_world) h << "<option>" << w << "</option>";
    h << "</select> (click a heading to sort)</p>\n<table id=\"levels\"><thead><tr><th>level</th>"
         "<th>world</th><th>moves</th><th class=\"l\">orders</th>";
    // Three columns per player here mean three cells per player in each row below; the script
    // sorts by cell position, so a row with fewer would sort by the wrong cells.
    for (const auto& p : o.players)
        h << "<th>" << escape(p) << " rate</th><th>" << escape(p) << " 95 %</th><th>"
          << escape(p) << " left (median, spread)</th>";
    h << "<th>winnable</th>";
    if (old) h << "<th>change</th>";
    h << "<th class=\"l\">twins</th></tr></thead><tbody>\n";
    for (auto& [id, list] : by_level) {
        const LevelRow& first = *list.front();
        h << "<tr data-world=\"" << first.world << "\"><td>" << id << "</td><td>" << first.world
          << "</td><td>" << first.moves << "</td><td class=\"l\">" << escape(first.orders)
          << "</td>";
        // The largest count of any one player, not the sum, because two players may have won the
        // same seeds: 12 and 15 wins prove only 15 seeds winnable.
        int winnable = 0, unwinnable = 0, seeds = 0;
        std::string change;
        for (const auto& p : o.players) {
            const auto it = std::find_if(list.begin(), list.end(),
                                         [&](const LevelRow* r) { return r->player == p; });
            // Empty cells keep the later columns in place for a player who has no row here.
            if (it == list.end()) {
                h << "<td></td><td></td><td></td>";
                continue;
            }
            const LevelRow& r = **it;
            const Interval ci = wilson(r.wins, r.games);
            winnable = std::max(winnable, r.wins);
            unwinnable = std::max(unwinnable, r.unwinnable);
            seeds = r.games;
            // data-v holds the exact rate, so sorting does not go by the text "7/20". The word
            // "never" in the cell lets the filter find such rows.
            h << "<td data-v=\"" << r.win_rate() << "\"" << (r.wins ? "" : " class=\"never\"")
              << '>' << r.wins << '/' << r.games << (r.wins ? "" : " never") << "</td><td data-v=\""
              << ci.low << "\">" << pct(ci.low) << "–" << pct(ci.high) << " %</td>";
            // The quartiles and extremes are read without a check of their own, so they must be
            // set whenever the median is.
            if (r.moves_left_median) {
                std::ostringstream m;
                m << *r.moves_left_median;
                h << "<td data-v=\"" << *r.moves_left_median << "\">" << m.str() << " ("
                  << *r.moves_left_q1 << "–" << *r.moves_left_q3 << ", " << *r.moves_left_min
                  << "–" << *r.moves_left_max << ")</td>";
            } else {
                // The number keeps the sort numeric and places such a row below a median of 0.
                h << "<td data-v=\"-1\"></td>";
            }
            if (old) {
                const auto o_it = old->rows.find({r.level, r.player});
                if (o_it != old->rows.end()) {
                    const auto [ow, og] = o_it->second;
                    const Interval c = rate_change(r.wins, r.games, ow, og);
                    const double d = r.win_rate() - (og ? 1.0 * ow / og : 0);
                    // Entries look like "expert +10 (2..18)", in points, joined by "; ". Only the
                    // plus is added by hand, since a negative number brings its own sign.
                    change += (change.empty() ? "" : "; ") + r.player + " " +
                              (d >= 0 ? "+" : "") + pct(d) + " (" + pct(c.low) + ".." +
                              pct(c.high) + ")";
                }
            }
        }
        h << "<td data-v=\"" << winnable << "\">" << winnable << " won";
        if (unwinnable) h << ", " << unwinnable << " not";
        if (seeds) h << " of " << seeds;
        h << "</td>";
        if (old) h << "<td class=\"l\">" << escape(change) << "</td>";
        h << "<td class=\"l twin\">";
        // Looked up with find, as a level without twins has no entry and the map is const.
        if (auto t = twins.find(id); t != twins.end()) {
            h << "same as";
            for (int other : t->second) h << ' ' << other;
        }
        h << "</td></tr>\n";
    }
    // The script comes last because it looks up the table and the inputs as soon as it runs.
    h << "</tbody></table>\n<script>" << script << "</script>\n</body></html>\n";
    return h.str();
}

}  // namespace sumfall::lab
