// Font lookup: fontconfig pattern -> file, with the family checked so no stand-in slips in.
#include "platform/sdl/fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace sumfall::platform::sdl {

namespace {

// Lets unique_ptr release a pattern, so the throws in resolve() free whatever was made before
// them.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::string lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char holds for non-ASCII bytes.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string missing_message(std::string_view pattern) {
    std::string msg = "font \"" + std::string(pattern) + "\" is not installed";
    if (auto package = font_package(pattern); !package.empty())
        msg += " (install the Debian package " + std::string(package) + ")";
    return msg;
}

}  // namespace

// Matches a substring in any case, so "DejaVu Sans:style=Bold" gives "fonts-dejavu-core". The
// views point at string literals and never dangle.
std::string_view font_package(std::string_view pattern) {
    const std::string p = lower(pattern);
    if (p.find("dejavu") != std::string::npos) return "fonts-dejavu-core";
    if (p.find("m plus") != std::string::npos || p.find("mplus") != std::string::npos)
        return "fonts-mplus";
    return "";
}

FontFiles::FontFiles() {
    config_ = FcInitLoadConfigAndFonts();
    if (!config_) throw std::runtime_error("fontconfig could not load its configuration");
}

FontFiles::~FontFiles() { FcConfigDestroy(config_); }

const std::string& FontFiles::resolve(std::string_view pattern) {
    // Keyed by the exact pattern text. Failures are not kept, so a missing font is searched for
    // again on the next call.
    if (auto it = files_.find(pattern); it != files_.end()) return it->second;

    const std::string text(pattern);
    PatternPtr wanted{FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str()))};
    if (!wanted) throw std::runtime_error("bad font pattern \"" + text + "\"");
    // Substitution adds stand-in families, so take the asked one before it runs.
    std::string family;
    // Copied out, because the substitution below edits the pattern. A pattern without a family
    // leaves this empty, and then whatever face is matched is accepted.
    if (FcChar8* f = nullptr; FcPatternGetString(wanted.get(), FC_FAMILY, 0, &f) == FcResultMatch)
        family = reinterpret_cast<const char*>(f);
    FcConfigSubstitute(config_, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());

    FcResult result = FcResultNoMatch;
    PatternPtr found{FcFontMatch(config_, wanted.get(), &result)};
    if (!found || result != FcResultMatch) throw std::runtime_error(missing_message(pattern));

    // fontconfig always offers something; accept it only when it is the family we asked for.
    if (!family.empty()) {
        bool same = false;
        FcChar8* have = nullptr;
        // One face can list several family names, so a match on any of them, ignoring case, is
        // enough.
        for (int i = 0; FcPatternGetString(found.get(), FC_FAMILY, i, &have) == FcResultMatch; ++i)
            same = same ||
                   FcStrCmpIgnoreCase(have, reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
        if (!same) throw std::runtime_error(missing_message(pattern));
    }

    FcChar8* file = nullptr;
    if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw std::runtime_error(missing_message(pattern));
    // The path is copied into the map before the pattern that owns it is freed. Map entries stay
    // put when others are added, so the returned reference lasts as long as this object.
    return files_.emplace(text, reinterpret_cast<const char*>(file)).first->second;
}

}  // namespace sumfall::platform::sdl
