// The trace: one JSON object a line per frame, with the screen, view, state, entities, events
// and, on request, the draw list. Its shape is a contract that scripts and tests rely on.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "runtime/draw_list.hpp"
#include "runtime/events.hpp"

namespace sumfall {
class Game;
}

namespace sumfall::app {

// JSON pieces, appended to `out` (strings and numbers: platform/json.hpp).
void json_value(std::string& out, const rt::Value& v);
void json_draw_op(std::string& out, const rt::DrawOp& op);

// The trace line of the game as it stands after frame `frame` (no trailing newline).
std::string trace_line(Game& game, unsigned long frame, bool with_draw);

class TraceWriter {
public:
    TraceWriter(std::ostream& out, bool with_draw) : out_(&out), with_draw_(with_draw) {}
    void write(Game& game, unsigned long frame);
    bool good() const { return out_->good(); }

private:
    std::ostream* out_;
    bool with_draw_;
};

}  // namespace sumfall::app
