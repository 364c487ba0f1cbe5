// Analytics on the desktop: each event appended, with its time, as one JSON line to a file
// in the save folder.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/services.hpp"

namespace sumfall::platform {

// Appends {"time":"<ISO 8601 UTC>","event":"<name>"} and a newline for every event, making
// the save folder when it is missing. A write that fails (a full disk, a read-only folder) is
// dropped: analytics never stop the game.
class AnalyticsFile : public Analytics {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `path` is the whole file path; use make_analytics_file to build it from the setting.
    explicit AnalyticsFile(std::string path, Clock clock = std::chrono::system_clock::now);
    void event(std::string_view name) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    Clock clock_;
};

// A file name that stays in the save folder: not empty, no path separator, no "..", no
// control characters.
bool is_plain_file_name(std::string_view name);

// The analytics service of a build: the file `file_name` in `save_dir`, or a service that
// records nothing when `file_name` is empty (analytics off) or not a plain file name (then
// `error`, when given, says why).
std::unique_ptr<Analytics> make_analytics_file(const std::string& save_dir,
                                               std::string_view file_name,
                                               std::string* error = nullptr);

// One analytics line without its newline, e.g. {"time":"2026-01-02T03:04:05.006Z","event":"X"}.
std::string analytics_line(std::chrono::system_clock::time_point time, std::string_view name);

}  // namespace sumfall::platform
