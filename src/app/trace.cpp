// Trace lines: the game's state, entities, events and draw list through the JSON writer.
#include "app/trace.hpp"

#include <cstdio>

#include "platform/json.hpp"
#include "state/game.hpp"

namespace sumfall::app {

using platform::json_number;
using platform::json_string;

namespace {

// Appends a quoted string such as "#ff8000". That is nine characters and the terminator, so the
// buffer of 16 holds it.
void json_color(std::string& out, rt::Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\"#%02x%02x%02x\"", c.r, c.g, c.b);
    out += buf;
}

void key(std::string& out, std::string_view name) {
    json_string(out, name);
    out += ':';
}

// Writes `"name":value` pairs separated by commas; the first call writes no comma.
class ObjectSink : public rt::FieldSink {
public:
    // Pass `first` as false when the object already has a member, so that the sink's first field
    // starts with a comma too.
    ObjectSink(std::string& out, bool first) : out_(out), first_(first) {}
    void field(std::string_view name, const rt::Value& v) override {
        if (!first_) out_ += ',';
        first_ = false;
        key(out_, name);
        json_value(out_, v);
    }

private:
    std::string& out_;
    bool first_;
};

}  // namespace

// The branches go by the type the variant holds. The last one takes a string for granted: std::get
// throws on any other type, so a new alternative of rt::Value needs its own branch before it.
void json_value(std::string& out, const rt::Value& v) {
    if (auto* b = std::get_if<bool>(&v))
        out += *b ? "true" : "false";
    else if (auto* i = std::get_if<long long>(&v))
        out += std::to_string(*i);
    else if (auto* d = std::get_if<double>(&v))
        json_number(out, *d);
    else
        json_string(out, std::get<std::string>(v));
}

void json_draw_op(std::string& out, const rt::DrawOp& op) {
    // Both helpers put the comma before the name, so they may run only after a branch has opened
    // the object with its "op" member.
    auto num = [&](std::string_view name, double v) {
        out += ',';
        key(out, name);
        json_number(out, v);
    };
    auto color = [&](std::string_view name, rt::Color c) {
        out += ',';
        key(out, name);
        json_color(out, c);
    };
    // Each branch opens the object and the shared last line closes it, so a new kind of op must
    // write its own opening brace here.
    if (auto* s = std::get_if<rt::SpriteOp>(&op)) {
        out += "{\"op\":\"sprite\",\"name\":";
        json_string(out, s->name);
        num("frame", s->frame);
        num("x", s->x);
        num("y", s->y);
        num("xscale", s->xscale);
        num("yscale", s->yscale);
        num("angle", s->angle);
        num("alpha", s->alpha);
        // The tint and the corner flag appear only when they differ from the usual: a sprite
        // without "tint" is white, and one without "corner" has from_corner false.
        if (s->tint != rt::white) color("tint", s->tint);
        if (s->from_corner) out += ",\"corner\":true";
    } else if (auto* t = std::get_if<rt::TextOp>(&op)) {
        out += "{\"op\":\"text\",\"text\":";
        json_string(out, t->text);
        out += ",\"font\":";
        // A text may carry no font; the member is still written, as null, so that every text op
        // has the same members.
        if (t->font)
            json_string(out, t->font->name);
        else
            out += "null";
        num("x", t->x);
        num("y", t->y);
        color("color", t->color);
        num("alpha", t->alpha);
    } else if (auto* r = std::get_if<rt::RectOp>(&op)) {
        out += "{\"op\":\"rect\"";
        num("x1", r->x1);
        num("y1", r->y1);
        num("x2", r->x2);
        num("y2", r->y2);
        color("color", r->color);
        num("alpha", r->alpha);
    } else if (auto* b = std::get_if<rt::BarOp>(&op)) {
        out += "{\"op\":\"bar\"";
        num("x1", b->x1);
        num("y1", b->y1);
        num("x2", b->x2);
        num("y2", b->y2);
        num("percent", b->percent);
        color("back", b->back);
        color("fill", b->fill);
        num("alpha", b->alpha);
    }
    out += '}';
}

// Builds the line by appending to one string in a fixed order of members. The entities' and the
// state's own fields come through describe(), which calls back into an ObjectSink on that same
// string.
std::string trace_line(Game& game, unsigned long frame, bool with_draw) {
    rt::World& world = game.world;
    std::string out;
    out.reserve(4096);
    out += "{\"frame\":";
    out += std::to_string(frame);
    out += ",\"screen\":";
    json_string(out, world.screen());
    out += ",\"view\":[";
    json_number(out, world.view_x);
    out += ',';
    json_number(out, world.view_y);
    out += "],\"state\":{";
    {
        // The state object has just been opened and is empty, so the first field goes without a
        // comma.
        ObjectSink sink(out, true);
        game.state.describe(sink);
    }
    out += "},\"entities\":[";
    bool first = true;
    world.each([&](rt::Entity& e) {
        if (!first) out += ',';
        first = false;
        out += "{\"kind\":";
        json_string(out, e.kind());
        out += ",\"x\":";
        json_number(out, e.x());
        out += ",\"y\":";
        json_number(out, e.y());
        out += ",\"hspeed\":";
        json_number(out, e.hspeed);
        out += ",\"vspeed\":";
        json_number(out, e.vspeed);
        out += ",\"frozen\":";
        out += e.frozen() ? "true" : "false";
        // Kind, position, speeds and frozen are already written, so the entity's own fields all
        // begin with a comma.
        ObjectSink sink(out, false);
        e.describe(sink);
        out += '}';
    });
    out += "],\"events\":[";
    // The flag is shared by the arrays and must be set again before each one, or its first element
    // would get a comma.
    first = true;
    for (const rt::Event& ev : world.events().events) {
        if (!first) out += ',';
        first = false;
        out += "{\"type\":";
        json_string(out, ev.type);
        for (const auto& [name, value] : ev.args) {
            out += ',';
            key(out, name);
            json_value(out, value);
        }
        out += '}';
    }
    out += ']';
    // Without with_draw the "draw" member is left out altogether, which a reader can tell from a
    // frame that drew nothing: that one has an empty array.
    if (with_draw) {
        out += ",\"draw\":[";
        first = true;
        for (const rt::DrawOp& op : world.draw_list().ops) {
            if (!first) out += ',';
            first = false;
            json_draw_op(out, op);
        }
        out += ']';
    }
    out += '}';
    return out;
}

void TraceWriter::write(Game& game, unsigned long frame) {
    // Flushed a line at a time, so a crash still leaves the frames that led to it.
    *out_ << trace_line(game, frame, with_draw_) << "\n" << std::flush;
}

}  // namespace sumfall::app
