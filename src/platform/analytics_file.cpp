// The analytics file: JSON Lines in the save folder, one event a line.
#include "platform/analytics_file.hpp"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/json.hpp"

namespace sumfall::platform {

namespace {

// Gives make_analytics_file something to return when recording is off, so callers need no null
// check.
class NoAnalytics final : public Analytics {
public:
    void event(std::string_view) override {}
};

}  // namespace

std::string analytics_line(std::chrono::system_clock::time_point time, std::string_view name) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    // Division truncates towards zero: -1 ms gives second 0 and remainder -1, which the branch
    // below turns into second -1 and 999, that is 1969-12-31T23:59:59.999Z.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    long long millis = ms % 1000;
    if (millis < 0) {  // before 1970: floor, not truncate
        millis += 1000;
        --seconds;
    }
    std::tm utc{};
    // UTC, to match the Z suffix; gmtime_r fills the local struct instead of a shared static one.
    gmtime_r(&seconds, &utc);
    char stamp[40];
    const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char fraction[8];
    // With millis in 0..999 this is five characters and the terminator: 6 gives ".006Z".
    std::snprintf(fraction, sizeof fraction, ".%03lldZ", millis);

    std::string line = "{\"time\":\"";
    line.append(stamp, n);
    line += fraction;
    line += "\",\"event\":";
    json_string(line, name);
    line += '}';
    return line;
}

AnalyticsFile::AnalyticsFile(std::string path, Clock clock)
    : path_(std::move(path)), clock_(std::move(clock)) {}

// Opens the file anew for each event and closes it on return, so no handle or buffered text is
// kept between events.
void AnalyticsFile::event(std::string_view name) {
    std::string line = analytics_line(clock_(), name);
    line += '\n';
    // One write of the whole line, so a line is never split between two events.
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
        // A fresh save folder is made by the first save; an event may come before it.
        std::error_code ec;
        // The error_code overload does not throw; if the folder cannot be made, the second open
        // fails too and the event is dropped.
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        out.clear();
        out.open(path_, std::ios::app | std::ios::binary);
    }
    if (out) out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == ".") return false;
    // Refuses two dots anywhere, so "a..b" fails as well as "..".
    if (name.find("..") != std::string_view::npos) return false;
    for (const char ch : name) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
        // character without this cast.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

std::unique_ptr<Analytics> make_analytics_file(const std::string& save_dir,
                                               std::string_view file_name, std::string* error) {
    // An empty name is a valid choice, so `error` stays untouched.
    if (file_name.empty()) return std::make_unique<NoAnalytics>();
    if (!is_plain_file_name(file_name)) {
        if (error)
            *error = "the analytics file name '" + std::string(file_name) +
                     "' is not a plain file name in the save folder; analytics are off";
        return std::make_unique<NoAnalytics>();
    }
    return std::make_unique<AnalyticsFile>(
        (std::filesystem::path(save_dir) / std::string(file_name)).string());
}

}  // namespace sumfall::platform
