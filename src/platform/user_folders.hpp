// The per-user folders of the XDG base directory rules: where the save and the sprite cache go.
#pragma once

#include <string>
#include <string_view>

namespace sumfall::platform {

// The base folder that `variable_value` names under the XDG rules: the variable counts only
// when it holds an absolute path (unset, empty and relative values all fall back), else
// `home` + "/" + `fallback`. Empty when neither gives an absolute folder.
std::string xdg_base(const char* variable_value, const char* home, std::string_view fallback);

// The game's folder in $XDG_DATA_HOME (else ~/.local/share), created when missing; ends with
// '/'. Empty when there is no such folder and it cannot be made.
std::string user_data_folder();

// The game's folder in $XDG_CACHE_HOME (else ~/.cache), not created here; ends with '/'.
// Empty when there is no home to put it in.
std::string user_cache_folder();

}  // namespace sumfall::platform
