// sumfall: parse the command line, run one session, turn failures into one line and a status.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/session.hpp"
#include "app/text.hpp"

int main(int argc, char** argv) {
    using namespace sumfall::app;
    bool windowed = false;  // a fatal error is then also shown in a message box
    try {
        Options options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        windowed = !options.headless;
        if (options.help) {
            std::fputs(usage_text(), stdout);
            return 0;
        }
        if (options.version) {
            std::puts("sumfall " SUMFALL_VERSION);
            return 0;
        }
        Session session(std::move(options));
        return session.run();
    } catch (const OptionError& e) {
        std::fputs(error_line(e.message()).c_str(), stderr);
        return 2;
    } catch (const std::exception& e) {
        const std::string line = error_line(e.what());
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        if (windowed) show_fatal_error(line);
        return 1;
    }
}
