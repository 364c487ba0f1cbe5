// The local analytics log.
#include "app/analytics_log.hpp"

#include <chrono>
#include <ctime>
#include <fstream>

#include "app/trace.hpp"

namespace sumfall::app {

// Stamps the event in UTC to the second, builds the whole line in memory with the name escaped by
// json_string, then opens the file in append mode for this one event and closes it on return.
void AnalyticsLog::event(std::string_view name) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = "{\"time\":\"";
    line += stamp;
    line += "\",\"name\":";
    json_string(line, name);
    line += "}\n";
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << line;
}

}  // namespace sumfall::app
