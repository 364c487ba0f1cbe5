// The lab's chart: one SVG drawing of the win rate per level, and its PNG made from the same
// file, so the two can never disagree.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>

#include "lab/lab.hpp"
#include "state/levels.hpp"

namespace sumfall::lab {

namespace {

constexpr double left_margin = 100, right_margin = 30, top_margin = 90, plot_height = 300;
constexpr double world_gap = 12;  // between worlds
constexpr double never_row = 16;  // one row per player under the axis for the never-won marks
// The index is the player's position modulo four, so a fifth player shares the first one's colour.
constexpr const char* player_colours[] = {"#2563eb", "#ea580c", "#059669", "#9333ea"};

// Rounds a coordinate to one decimal and cuts a trailing ".0": 12.34 gives "12.3" and 12 gives
// "12".
std::string num(double v) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(1) << v;
    std::string s = out.str();
    if (s.size() > 2 && s.substr(s.size() - 2) == ".0") s.resize(s.size() - 2);
    return s;
}

}  // namespace

// The size is worked out first, because the svg tag opens with it; one walk over the levels then
// fills the bands and the bars. If a level and player come twice, the last row counts.
std::string report_svg(const std::vector<LevelRow>& rows, const std::vector<std::string>& players,
                       int seeds) {
    // Levels in order, each with its row per player.
    std::map<int, std::map<std::string, const LevelRow*>> levels;
    for (const LevelRow& r : rows) levels[r.level][r.player] = &r;
    // Worlds are counted as changes of world along rising level ids, so a world's levels must lie
    // next to each other. Zero stands both for the start and for a level without a world.
    int worlds = 0, last_world = 0;
    for (auto& [id, _] : levels) {
        const int w = world_of_level(id).value_or(0);
        if (w != last_world) ++worlds, last_world = w;
    }

    const std::size_t np = std::max<std::size_t>(1, players.size());
    // Five units per bar and three free on each side: two players give a slot of 16, with bars
    // starting at 3 and 8.
    const double bar = 5, slot = bar * static_cast<double>(np) + 6;  // per level
    const double plot_width =
        static_cast<double>(levels.size()) * slot + std::max(0, worlds - 1) * world_gap;
    const double width = std::max(640.0, left_margin + plot_width + right_margin);
    const double base = top_margin + plot_height;
    // Below the axis come the level numbers, then one row per player, then the world names. With
    // two players the rows start at 424 and the height is 492.
    const double never_top = base + 34;
    const double height = never_top + never_row * static_cast<double>(np) + 36;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(width) << "\" height=\""
        << num(height) << "\" viewBox=\"0 0 " << num(width) << ' ' << num(height) << "\">\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << num(width) << "\" height=\"" << num(height)
        << "\" fill=\"#ffffff\"/>\n"
        << "<g font-family=\"DejaVu Sans, sans-serif\" font-size=\"13\" fill=\"#1e293b\">\n"
        << "<text x=\"" << num(left_margin) << "\" y=\"28\" font-size=\"18\">Win rate per level, "
        << seeds << (seeds == 1 ? " seed" : " seeds") << " per level and player</text>\n"
        << "<text x=\"" << num(left_margin) << "\" y=\"50\" fill=\"#64748b\">Levels 1-18 of each "
        << "world; lines: 95 % intervals; x under the axis: never won by that player</text>\n";

    // Legend, under the title.
    double lx = left_margin;
    for (std::size_t p = 0; p < players.size(); ++p, lx += 120) {
        svg << "<rect x=\"" << num(lx) << "\" y=\"60\" width=\"14\" height=\"14\" fill=\""
            << player_colours[p % 4] << "\"/>"
            << "<text x=\"" << num(lx + 20) << "\" y=\"72\">" << players[p] << "</text>\n";
    }

    // World bands with their names, then the grid.
    std::ostringstream bands, bars;
    double x = left_margin;
    last_world = 0;
    double band_start = x;
    // Draws the band of the world just finished, since its width is known only when the next world
    // or the end is reached. World 0 means that no band is open.
    auto close_band = [&](int world, double end) {
        if (!world) return;
        bands << "<rect x=\"" << num(band_start) << "\" y=\"" << num(top_margin) << "\" width=\""
              << num(end - band_start) << "\" height=\"" << num(plot_height) << "\" fill=\""
              << (world % 2 ? "#f1f5f9" : "#e2e8f0") << "\"/>\n"
              << "<text x=\"" << num((band_start + end) / 2) << "\" y=\""
              << num(never_top + never_row * static_cast<double>(np) + 20)
              << "\" text-anchor=\"middle\">World " << world << "</text>\n";
    };
    for (auto& [id, by_player] : levels) {
        const int w = world_of_level(id).value_or(0);
        if (w != last_world) {
            // The band closes before the gap is added, so the gap stays white. The first world
            // gets no gap, which matches the worlds - 1 gaps in plot_width.
            close_band(last_world, x);
            if (last_world) x += world_gap;
            band_start = x;
            last_world = w;
        }
        bars << "<text x=\"" << num(x + slot / 2) << "\" y=\"" << num(base + 14)
             << "\" font-size=\"9\" text-anchor=\"middle\">" << level_in_world(id, w)
             << "</text>\n";
        for (std::size_t p = 0; p < players.size(); ++p) {
            auto it = by_player.find(players[p]);
            if (it == by_player.end()) continue;
            const LevelRow& r = *it->second;
            const double bx = x + 3 + bar * static_cast<double>(p);
            // SVG's y grows downwards: a rate of 0.25 gives a height of 75, so the bar's top is at
            // base - 75.
            const double h = r.win_rate() * plot_height;
            const Interval ci = wilson(r.wins, r.games);
            bars << "<rect x=\"" << num(bx) << "\" y=\"" << num(base - h) << "\" width=\""
                 << num(bar - 0.5) << "\" height=\"" << num(h) << "\" fill=\""
                 << player_colours[p % 4] << "\"><title>" << r.level << ' ' << r.player << ": "
                 << r.wins << '/' << r.games << "</title></rect>"
                 << "<rect x=\"" << num(bx + bar / 2 - 0.75) << "\" y=\""
                 << num(base - ci.high * plot_height) << "\" width=\"1\" height=\""
                 << num((ci.high - ci.low) * plot_height) << "\" fill=\"#0f172a\" "
                 << "fill-opacity=\"0.55\"/>\n";
            // A bar of height zero cannot be seen, so the mark goes in the player's own row. The
            // "never" labels further down use the same y and must move with it.
            if (r.wins == 0)
                bars << "<text x=\"" << num(x + slot / 2) << "\" y=\""
                     << num(never_top + never_row * static_cast<double>(p) + 11)
                     << "\" font-size=\"11\" font-weight=\"bold\" text-anchor=\"middle\" fill=\""
                     << player_colours[p % 4] << "\">x</text>\n";
        }
        x += slot;
    }
    close_band(last_world, x);

    // SVG paints in document order, so the bands go first, then the grid, then the bars. A band is
    // finished after its bars and would cover them if both went into one stream.
    svg << bands.str();
    for (int pct = 0; pct <= 100; pct += 25) {
        const double y = base - plot_height * pct / 100.0;
        svg << "<rect x=\"" << num(left_margin) << "\" y=\"" << num(y - 0.5) << "\" width=\""
            << num(plot_width) << "\" height=\"1\" fill=\"#94a3b8\"/>"
            << "<text x=\"" << num(left_margin - 8) << "\" y=\"" << num(y + 4)
            << "\" text-anchor=\"end\">" << pct << "%</text>\n";
    }
    svg << "<text x=\"" << num(left_margin - 8) << "\" y=\"" << num(base + 14)
        << "\" font-size=\"9\" text-anchor=\"end\">level</text>\n";
    for (std::size_t p = 0; p < players.size(); ++p)
        svg << "<text x=\"" << num(left_margin - 8) << "\" y=\""
            << num(never_top + never_row * static_cast<double>(p) + 11)
            << "\" font-size=\"11\" text-anchor=\"end\" fill=\"" << player_colours[p % 4]
            << "\">never " << players[p] << "</text>\n";
    svg << bars.str() << "</g>\n</svg>\n";
    return svg.str();
}

// Runs the converter as a child process and waits for it. `missing` becomes true only when exec
// reports that there is no such program; `error` is set on each failure.
bool svg_to_png(const std::string& svg_path, const std::string& png_path, std::string& error,
                bool& missing) {
    missing = false;
    std::string program = "rsvg-convert", flag = "-o";
    std::string out = png_path, in = svg_path;
    char* argv[] = {program.data(), flag.data(), out.data(), in.data(), nullptr};
    // A pipe closed on exec tells the parent whether the program started, and why not.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot run rsvg-convert: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("cannot run rsvg-convert: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        // Dies with the lab, even when the lab is killed before it has waited.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no signal will come; the child sees this by
        // having another parent.
        if (getppid() != parent) _exit(127);
        // execvp returns only on failure, and then errno goes through the pipe. On success the
        // write end closes by itself and the parent reads end of file. _exit skips the exit
        // handlers and stream buffers copied from the parent.
        execvp(program.c_str(), argv);
        const int why = errno;
        (void)!write(report[1], &why, sizeof why);
        _exit(127);
    }
    // The parent's copy of the write end must be closed before the read, or the read would wait
    // for ever after a successful start.
    close(report[1]);
    int why = 0;
    ssize_t got;
    while ((got = read(report[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    int status = 0;
    // The child is waited for even when it could not start, so that it does not stay behind as a
    // zombie.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::string("waiting for rsvg-convert: ") + std::strerror(errno);
            return false;
        }
    // A whole int in the pipe means that exec failed; zero bytes mean that the program started.
    if (got == static_cast<ssize_t>(sizeof why)) {
        missing = why == ENOENT;
        error = missing ? "rsvg-convert is missing (Debian package librsvg2-bin)"
                        : std::string("cannot run rsvg-convert: ") + std::strerror(why);
        return false;
    }
    // A child killed by a signal has no exit status, so WIFEXITED is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "rsvg-convert failed on '" + svg_path + "'";
        return false;
    }
    return true;
}

}  // namespace sumfall::lab
