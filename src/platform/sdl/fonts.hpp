// Finds font files through fontconfig, refusing a stand-in face for a family that is missing.
#pragma once

#include <map>
#include <string>
#include <string_view>

struct _FcConfig;

namespace sumfall::platform::sdl {

class FontFiles {
public:
    FontFiles();
    ~FontFiles();
    FontFiles(const FontFiles&) = delete;
    FontFiles& operator=(const FontFiles&) = delete;

    // The file of the face that `pattern` ("DejaVu Sans:style=Bold") names. Throws
    // std::runtime_error naming the pattern and the Debian package that brings the family
    // when fontconfig only has some other family to offer.
    const std::string& resolve(std::string_view pattern);

private:
    _FcConfig* config_ = nullptr;
    std::map<std::string, std::string, std::less<>> files_;
};

// The Debian package that brings the family a pattern names, or "" when we do not know it.
std::string_view font_package(std::string_view pattern);

}  // namespace sumfall::platform::sdl
