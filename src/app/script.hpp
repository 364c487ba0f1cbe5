// The input script: `FRAME ACTION ARGS` a line, played back as one input frame per frame.
//
// Actions: press X Y, move X Y, release X Y, keydown NAME, keyup NAME (home, menu, back, f1,
// f2), online 0|1, ad-status TEXT|auto. Frame 1 is the first frame run; actions of one frame
// apply in file order. `#` starts a comment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pointer_frames.hpp"
#include "runtime/input.hpp"

namespace sumfall::app {

struct ScriptAction {
    enum class Type { press, move, release, keydown, keyup, online, ad_status };
    unsigned long frame = 1;
    int line = 0;  // in the script's text, for messages
    Type type = Type::move;
    double x = 0, y = 0;                // press, move, release
    rt::Key key = rt::Key::home;        // keydown, keyup
    bool online = true;                 // online
    std::optional<std::string> status;  // ad-status; nullopt for `auto`
};

class Script {
public:
    // Throws OptionError "ORIGIN:LINE: message" on a bad line.
    static Script parse(std::string_view text, std::string_view origin = "script");
    // The largest script file load() takes: far beyond any hand-written or recorded one.
    static constexpr std::size_t max_script_bytes = std::size_t{4} << 20;

    // Throws OptionError when the file cannot be read in full, is larger than
    // max_script_bytes, or has a bad line.
    static Script load(const std::string& path);

    // In frame order; actions of one frame in file order.
    const std::vector<ScriptAction>& actions() const { return actions_; }
    unsigned long last_frame() const { return actions_.empty() ? 0 : actions_.back().frame; }

private:
    std::vector<ScriptAction> actions_;
};

// Plays a script frame by frame. The pointer's position, whether it is held, the network
// status and the ad status carry over from frame to frame; presses, releases and keys belong
// to their frame only. A press and a release may share a frame, but a move written after a
// press on the press's frame is played in the next frame (and what follows it with it), so
// the press is seen at its own point.
class ScriptPlayer {
public:
    explicit ScriptPlayer(const Script& script) : script_(&script) {}

    // The input of frame `frame`; frames are asked for in increasing order.
    rt::InputFrame next(unsigned long frame);
    // The ad status the script asks for: a fixed text, or nullopt for the automatic one.
    const std::optional<std::string>& ad_status() const { return ad_status_; }
    // Whether pointer actions wait for a frame after the ones asked for so far.
    bool pointer_waiting() const { return pointer_.waiting(); }

private:
    const Script* script_;
    std::size_t cursor_ = 0;
    rt::InputFrame state_;
    platform::PointerFrames pointer_{true};
    std::optional<std::string> ad_status_;
};

}  // namespace sumfall::app
