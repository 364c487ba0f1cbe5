// Analytics for the desktop game: each event appended as one JSON line to a local file.
#pragma once

#include <string>

#include "platform/services.hpp"

namespace sumfall::app {

// Appends {"time":"<UTC ISO 8601>","name":"<event>"} to `path`; a failed write is dropped,
// as analytics never stop the game.
class AnalyticsLog : public platform::Analytics {
public:
    explicit AnalyticsLog(std::string path) : path_(std::move(path)) {}
    void event(std::string_view name) override;

private:
    std::string path_;
};

}  // namespace sumfall::app
