// The SDL side of the device, network and link services, and the program's own folder.
#include <SDL.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/sdl/links.hpp"
#include "platform/sdl/network.hpp"
#include "platform/sdl/sdl_platform.hpp"

namespace sumfall::platform::sdl {

namespace {

constexpr unsigned route_up = 0x0001;  // RTF_UP

// Reads the whole file into a string. A file that cannot be opened gives an empty string, which
// both route parsers below take as a table without a default route.
std::string read_file(const char* path) {
    std::ifstream in(path);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

class SdlDevice final : public Device {
public:
    std::string os_kind() const override { return SDL_GetPlatform(); }
    int display_width_px() const override {
        // Left unset here, so it may be read only after SDL_GetCurrentDisplayMode has returned 0;
        // the order of the && tests sees to that.
        SDL_DisplayMode mode;
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.w > 0)
            return mode.w;
        return 480;
    }
};

// Asked every frame, so it looks at the system only once every 60 calls.
class SdlNetwork final : public Network {
public:
    bool connected() override {
        // The count starts at 0, so the first call does a real check and the initial value of
        // connected_ is never returned. Calls 1, 61, 121 and so on look at the system; those
        // between repeat the last answer, which can thus be up to 59 calls old.
        if (calls_ % 60 == 0) connected_ = network_connected_now();
        ++calls_;
        return connected_;
    }

private:
    unsigned long calls_ = 0;
    bool connected_ = true;
};

class SdlLinks final : public Links {
public:
    void open(std::string_view url) override {
        // Only web pages: a link must never start a program or open a local file.
        if (!is_web_link(url)) {
            std::cerr << "sumfall: refused to open a link that is not a web page: " << url << "\n";
            return;
        }
        // SDL_OpenURL needs a terminated C string, which a string_view does not promise.
        const std::string text(url);
        if (SDL_OpenURL(text.c_str()) != 0)
            std::cerr << "sumfall: cannot open " << text << ": " << SDL_GetError() << "\n";
    }
};

}  // namespace

bool is_web_link(std::string_view url) {
    auto scheme_is = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return scheme_is("http://") || scheme_is("https://");
}

// Looks for a usable IPv4 default route in text laid out like /proc/net/route. Destination and
// mask must both be zero: a zero destination with another mask covers only part of the address
// space. Flags are hexadecimal, so "0003" & route_up gives 1 and the route counts as up.
bool has_default_route_v4(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string iface, destination, gateway, flags, refcnt, use, metric, mask;
        if (!(f >> iface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask))
            continue;
        if (iface != "lo" && destination == "00000000" && mask == "00000000" &&
            (std::strtoul(flags.c_str(), nullptr, 16) & route_up))
            return true;
    }
    return false;
}

// The IPv6 table has no header line, so the first line is parsed too. A prefix length of "00"
// alone marks a default route, as it matches every address.
bool has_default_route_v6(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string dest, dest_len, src, src_len, next_hop, metric, refcnt, use, flags, device;
        if (!(f >> dest >> dest_len >> src >> src_len >> next_hop >> metric >> refcnt >> use >>
              flags >> device))
            continue;
        if (device != "lo" && dest_len == "00" &&
            (std::strtoul(flags.c_str(), nullptr, 16) & route_up))
            return true;
    }
    return false;
}

bool network_connected_now() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    // Stops at the first entry that is up, running and not loopback; the list must still be freed
    // from its head afterwards.
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    // The route tables are read only when an interface is up, and a default route in either family
    // is enough.
    return up && (has_default_route_v4(read_file("/proc/net/route")) ||
                  has_default_route_v6(read_file("/proc/net/ipv6_route")));
}

std::unique_ptr<Device> make_device() { return std::make_unique<SdlDevice>(); }
std::unique_ptr<Network> make_network() { return std::make_unique<SdlNetwork>(); }
std::unique_ptr<Links> make_links() { return std::make_unique<SdlLinks>(); }

std::string program_folder() {
    char* path = SDL_GetBasePath();
    if (!path) return "";
    std::string folder(path);
    // SDL hands over ownership of the path, so it is released once copied.
    SDL_free(path);
    return folder;
}

}  // namespace sumfall::platform::sdl
