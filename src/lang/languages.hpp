// Every interface language: its id, the one table of what each language brings, and the
// shape every per-language table takes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "lang/fonts.hpp"

namespace sumfall::lang {

// Language ids as the save file keeps them; `count` ends the list.
enum class Language : int {
    english,
    spanish,
    french,
    german,
    italian,
    portuguese,
    turkish,
    russian,
    malay,
    japanese,
    count
};
inline constexpr int language_count = static_cast<int>(Language::count);

constexpr int id_of(Language language) { return static_cast<int>(language); }

// Every per-language table: one entry per language, indexed by id.
template <class Entry>
using PerLanguage = std::array<Entry, language_count>;

// Builds a per-language table; a table with an entry too few or too many stops the build.
template <class Entry, std::size_t n>
consteval PerLanguage<Entry> per_language(const Entry (&entries)[n]) {
    static_assert(n == language_count, "a per-language table needs one entry per language");
    PerLanguage<Entry> out{};
    for (std::size_t i = 0; i < n; ++i) out[i] = entries[i];
    return out;
}

// Entry `id` of a per-language table; an id with no language reads English.
template <class Entry>
constexpr const Entry& in_language(const PerLanguage<Entry>& table, int id) {
    return table[id >= 0 && id < language_count ? static_cast<std::size_t>(id) : 0];
}

// What a language brings beside its texts: the kind of its title-screen button and the font
// family it draws in.
struct LanguageInfo {
    std::string_view button_kind;
    Family family;
};

inline constexpr PerLanguage<LanguageInfo> languages = per_language<LanguageInfo>({
    {"lang_ingles", Family::latin},
    {"lang_espanol", Family::latin},
    {"lang_frances", Family::latin},
    {"lang_aleman", Family::latin},
    {"lang_italiano", Family::latin},
    {"lang_portugues", Family::latin},
    {"lang_turco", Family::latin},
    {"lang_ruso", Family::cyrillic},
    {"lang_malayo", Family::latin},
    {"lang_japan", Family::japanese},
});

// The family a language draws in; nothing for an id of no language.
constexpr std::optional<Family> family_of(int id) {
    if (id < 0 || id >= language_count) return std::nullopt;
    return languages[static_cast<std::size_t>(id)].family;
}

}  // namespace sumfall::lang
