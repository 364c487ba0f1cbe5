// What the game asked of the platform during a frame, for the trace and for tests.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sumfall::rt {

using Value = std::variant<bool, long long, double, std::string>;

struct Event {
    std::string type;                                 // sound, analytics, ads, link, save, ...
    std::vector<std::pair<std::string, Value>> args;  // in the order they are written

    const Value* arg(std::string_view key) const {
        for (auto& [k, v] : args)
            if (k == key) return &v;
        return nullptr;
    }
    std::string str(std::string_view key) const {
        auto* v = arg(key);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "";
    }
};

struct EventLog {
    std::vector<Event> events;
    void add(Event e) { events.push_back(std::move(e)); }
    void clear() { events.clear(); }
};

// Receives an entity's (or the game state's) fields by name, for the trace.
class FieldSink {
public:
    virtual ~FieldSink() = default;
    virtual void field(std::string_view name, const Value& value) = 0;
    void operator()(std::string_view name, int v) { field(name, static_cast<long long>(v)); }
    void operator()(std::string_view name, long long v) { field(name, v); }
    void operator()(std::string_view name, double v) { field(name, v); }
    void operator()(std::string_view name, bool v) { field(name, v); }
    void operator()(std::string_view name, std::string_view v) { field(name, std::string(v)); }
    void operator()(std::string_view name, const char* v) { field(name, std::string(v)); }
    void operator()(std::string_view name, const std::string& v) { field(name, v); }
};

}  // namespace sumfall::rt
