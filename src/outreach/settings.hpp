// Outbound links, the promoted games' tags, the one caption and the ads: build settings (CMake
// cache variables SUMFALL_LINK_*, SUMFALL_MG_*, SUMFALL_ADS and SUMFALL_OFFLINE_PLAY), so a
// release can point them at real pages.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace sumfall::outreach::settings {

inline constexpr std::size_t promoted_game_count = 13;

// This game's own store page (the rating button).
inline constexpr std::string_view store_link = SUMFALL_LINK_STORE;
// The maker's web site, Twitter page and YouTube channel.
inline constexpr std::string_view web_link = SUMFALL_LINK_WEB;
inline constexpr std::string_view twitter_link = SUMFALL_LINK_TWITTER;
inline constexpr std::string_view youtube_link = SUMFALL_LINK_YOUTUBE;

// Promoted game n (1..13) is entry n - 1: its store page and the upper-case tag of its
// analytics event "AAA_MG_<tag>".
inline constexpr std::array<std::string_view, promoted_game_count> game_links{
    SUMFALL_MG_LINK_01, SUMFALL_MG_LINK_02, SUMFALL_MG_LINK_03, SUMFALL_MG_LINK_04,
    SUMFALL_MG_LINK_05, SUMFALL_MG_LINK_06, SUMFALL_MG_LINK_07, SUMFALL_MG_LINK_08,
    SUMFALL_MG_LINK_09, SUMFALL_MG_LINK_10, SUMFALL_MG_LINK_11, SUMFALL_MG_LINK_12,
    SUMFALL_MG_LINK_13};
inline constexpr std::array<std::string_view, promoted_game_count> game_tags{
    SUMFALL_MG_TAG_01, SUMFALL_MG_TAG_02, SUMFALL_MG_TAG_03, SUMFALL_MG_TAG_04, SUMFALL_MG_TAG_05,
    SUMFALL_MG_TAG_06, SUMFALL_MG_TAG_07, SUMFALL_MG_TAG_08, SUMFALL_MG_TAG_09, SUMFALL_MG_TAG_10,
    SUMFALL_MG_TAG_11, SUMFALL_MG_TAG_12, SUMFALL_MG_TAG_13};

// Whether this build shows ads (SUMFALL_ADS), and whether without a network every screen may
// still be played (SUMFALL_OFFLINE_PLAY): only a build without ads may; any other goes to the
// offline screen. The game reads it through Game::offline_play, which the app sets from here.
inline constexpr bool ads = SUMFALL_ADS;
inline constexpr bool offline_play = SUMFALL_OFFLINE_PLAY && !SUMFALL_ADS;

// The one tile that carries its game's title over its image.
inline constexpr int caption_game = 1;
inline constexpr std::string_view caption = SUMFALL_MG_CAPTION;

// A tag names its game in the event key: upper-case letters, digits and underscores.
constexpr bool valid_tag(std::string_view tag) {
    if (tag.empty()) return false;
    for (char c : tag)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}
constexpr bool valid_tags() {
    for (auto tag : game_tags)
        if (!valid_tag(tag)) return false;
    return true;
}
static_assert(valid_tags(), "SUMFALL_MG_TAG_* must be upper-case letters, digits and '_'");

}  // namespace sumfall::outreach::settings
