// Which links the game may open: web pages only.
#pragma once

#include <string_view>

namespace sumfall::platform::sdl {

// True for an http:// or https:// URL (scheme in any case) with something after it.
bool is_web_link(std::string_view url);

}  // namespace sumfall::platform::sdl
