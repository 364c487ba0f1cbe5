// The Linux connection test: a non-loopback interface up and running, and a default route.
#pragma once

#include <string_view>

namespace sumfall::platform::sdl {

// Whether a /proc/net/route table holds a usable IPv4 default route (destination and mask
// 00000000, route up, not on lo).
bool has_default_route_v4(std::string_view proc_net_route);
// Whether a /proc/net/ipv6_route table holds a usable IPv6 default route (prefix length 0,
// route up, not on lo).
bool has_default_route_v6(std::string_view proc_net_ipv6_route);

// Reads the interfaces and the route tables now.
bool network_connected_now();

}  // namespace sumfall::platform::sdl
