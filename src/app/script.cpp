// Input script parsing and playback.
#include "app/script.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/options.hpp"
#include "platform/numbers.hpp"

namespace sumfall::app {

namespace {

// Splits at runs of spaces, tabs and carriage returns, so a line ending in CR LF gives the same
// words as one ending in LF. The words are views into s, which must outlive them; rest_after
// depends on their pointing there.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
        // After trailing blanks i is at the end and j equals i, so no empty word is added.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Works by pointer difference, so a word copied elsewhere would give a meaningless offset. For "5
// ad-status  no fill " and the word "ad-status", from is 2 + 9 = 11 and the result is "no fill",
// its inner space kept.
std::string_view rest_after(std::string_view line, std::string_view word) {
    // `word` points into `line`: everything after it, trimmed.
    auto from = static_cast<std::size_t>(word.data() + word.size() - line.data());
    std::string_view r = line.substr(from);
    while (!r.empty() && (r.front() == ' ' || r.front() == '\t')) r.remove_prefix(1);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r'))
        r.remove_suffix(1);
    return r;
}

// Far wider than the 480x800 view, so a script can still point well off it, and far inside
// what the game's arithmetic on a position holds.
constexpr double max_position = 1e6;

// Leaves v untouched when it refuses the text. Both limits are themselves accepted.
bool to_position(std::string_view s, double& v) {
    const auto value = platform::number_value(s);
    if (!value || std::fabs(*value) > max_position) return false;
    v = *value;
    return true;
}

// The whole word must be the number: "12a" stops early and is refused, as are "-1", "0" and a
// value too large for unsigned long.
bool to_frame(std::string_view s, unsigned long& v) {
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && err == std::errc{} && end == s.data() + s.size() && v >= 1;
}

// Names match exactly, case included. A name added here also belongs in the list that parse prints
// for an unknown key.
std::optional<rt::Key> key_named(std::string_view s) {
    if (s == "home") return rt::Key::home;
    if (s == "menu") return rt::Key::menu;
    if (s == "back") return rt::Key::back;
    if (s == "f1") return rt::Key::f1;
    if (s == "f2") return rt::Key::f2;
    return std::nullopt;
}

}  // namespace

// Stops at the first bad line by throwing, so a caller never gets part of a script.
Script Script::parse(std::string_view text, std::string_view origin) {
    Script script;
    int number = 0;
    std::size_t pos = 0;
    // With <=, a last line without a newline is still read: nl becomes text.size() and pos then
    // passes it, ending the loop. Text that ends in a newline gives one more empty line, which is
    // skipped.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++number;
        // The cut comes before the action is known, so an ad status cannot hold a '#': "1
        // ad-status a#b" sets "a".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        auto w = words(line);
        if (w.empty()) continue;

        // Always throws, so the code after a failed check can rely on what was checked, such as *k
        // below.
        auto fail = [&](const std::string& why) {
            throw OptionError(std::string(origin) + ":" + std::to_string(number) + ": " + why);
        };
        ScriptAction a;
        a.line = number;
        if (!to_frame(w[0], a.frame))
            fail("expected a frame number of 1 or more, got '" + std::string(w[0]) + "'");
        if (w.size() < 2) fail("missing action after the frame number");
        const std::string_view action = w[1];
        // n leaves out the frame and the action, so press with its 2 arguments needs 4 words. Call
        // it before reading w[2] or beyond.
        auto arity = [&](std::size_t n) {
            if (w.size() != n + 2)
                fail("'" + std::string(action) + "' takes " + std::to_string(n) +
                     (n == 1 ? " argument" : " arguments"));
        };

        if (action == "press" || action == "move" || action == "release") {
            a.type = action == "press"  ? ScriptAction::Type::press
                     : action == "move" ? ScriptAction::Type::move
                                        : ScriptAction::Type::release;
            arity(2);
            if (!to_position(w[2], a.x) || !to_position(w[3], a.y))
                fail("'" + std::string(action) +
                     "' needs two numbers X Y from -1000000 to 1000000");
        } else if (action == "keydown" || action == "keyup") {
            a.type = action == "keydown" ? ScriptAction::Type::keydown : ScriptAction::Type::keyup;
            arity(1);
            auto k = key_named(w[2]);
            if (!k) fail("unknown key '" + std::string(w[2]) + "' (home, menu, back, f1, f2)");
            a.key = *k;
        } else if (action == "online") {
            a.type = ScriptAction::Type::online;
            arity(1);
            // Compared as text, so "01" and "true" are refused.
            if (w[2] != "0" && w[2] != "1") fail("'online' takes 0 or 1");
            a.online = w[2] == "1";
        } else if (action == "ad-status") {
            a.type = ScriptAction::Type::ad_status;
            // The status is the rest of the line, so it may hold spaces.
            const std::string_view status = rest_after(line, action);
            if (status.empty()) fail("'ad-status' needs a status text or 'auto'");
            if (status != "auto") a.status = std::string(status);
        } else {
            fail("unknown action '" + std::string(action) + "'");
        }
        script.actions_.push_back(std::move(a));
    }
    // Frame order, keeping file order within a frame.
    std::stable_sort(
        script.actions_.begin(), script.actions_.end(),
        [](const ScriptAction& p, const ScriptAction& q) { return p.frame < q.frame; });
    // The sorted order is what lets last_frame() take the last action's frame and ScriptPlayer go
    // through the list once.
    return script;
}

Script Script::load(const std::string& path) {
    // Read in full with every error seen, and bounded: /dev/zero or a stray huge file is no
    // script, and must not eat the memory first. A folder fails its read.
    const auto fail = [&](const char* why) {
        throw OptionError("--script: cannot read '" + path + "': " + why);
    };
    // The deleter closes the file on each way out, the throws below included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) fail(std::strerror(errno));
    std::string text;
    char chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
        text.append(chunk, n);
        // Checked after each chunk, so at most one chunk beyond the limit is ever held. A file of
        // exactly max_script_bytes passes.
        if (text.size() > max_script_bytes)
            throw OptionError("--script: '" + path + "' is larger than " +
                              std::to_string(max_script_bytes >> 20) + " MiB");
        // A full chunk may have more behind it; a short one means the end or an error, which
        // ferror tells apart.
        if (n == sizeof chunk) continue;
        if (std::ferror(file.get())) fail(errno ? std::strerror(errno) : "read error");
        break;
    }
    return parse(text, path);
}

// Updates the kept state_ and returns it as this frame's input, so whatever no action changes
// stays as it was.
rt::InputFrame ScriptPlayer::next(unsigned long frame) {
    // Edges belong to one frame; position, held and online carry over.
    state_.key_pressed.fill(false);
    state_.key_released.fill(false);
    pointer_.start_frame(state_);
    auto pointer = [&](platform::PointerKind kind, const ScriptAction& a) {
        pointer_.add({kind, a.x, a.y, a.y}, state_);
    };

    const auto& acts = script_->actions();
    // Since cursor_ only goes forward, each action is taken once. With <=, a skipped frame loses
    // nothing: after next(2), next(5) takes the actions of frames 3, 4 and 5.
    for (; cursor_ < acts.size() && acts[cursor_].frame <= frame; ++cursor_) {
        const ScriptAction& a = acts[cursor_];
        switch (a.type) {
            case ScriptAction::Type::press:
                pointer(platform::PointerKind::press, a);
                break;
            case ScriptAction::Type::move:
                pointer(platform::PointerKind::move, a);
                break;
            case ScriptAction::Type::release:
                pointer(platform::PointerKind::release, a);
                break;
            case ScriptAction::Type::keydown:
                // Pressed and released are separate flags, so a keydown and a keyup in one frame
                // both show.
                state_.key_pressed[static_cast<std::size_t>(a.key)] = true;
                break;
            case ScriptAction::Type::keyup:
                state_.key_released[static_cast<std::size_t>(a.key)] = true;
                break;
            case ScriptAction::Type::online:
                state_.online = a.online;
                break;
            case ScriptAction::Type::ad_status:
                // Not part of the returned input: Session::advance reads it through ad_status()
                // after this call. `auto` stores nullopt and so ends a fixed text set earlier.
                ad_status_ = a.status;
                break;
        }
    }
    return state_;
}

}  // namespace sumfall::app
