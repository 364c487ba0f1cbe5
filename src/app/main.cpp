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
    try {
        Options options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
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
        std::fputs(error_line(e.what()).c_str(), stderr);
        return 1;
    }
}
