// The tables the build writes out for the page: whole, and in step with the game's.
#include "app/page_tables.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace sumfall::app::page_tables {
namespace {

// Compares the page's tables with the game's own lists of keys, pointer kinds and languages, and
// checks the form of its font entries. A set's insert reports a repeated entry, and a walk over
// the game's ids finds a missing one.
TEST(AppPageTables, EveryGameKeyAndPointerActionHasOneBrowserCode) {
    std::set<std::string_view> names;
    std::set<rt::Key> keys;
    for (const BrowserKey& k : browser_keys) {
        EXPECT_TRUE(names.insert(k.name).second) << "browser key twice: " << k.name;
        // Left unchecked, unlike the name: several browser keys may send one game key.
        keys.insert(k.key);
    }
    // Relies on rt::Key running from 0 without gaps up to its end mark `count`.
    for (std::size_t k = 0; k < static_cast<std::size_t>(rt::Key::count); ++k)
        EXPECT_TRUE(keys.count(static_cast<rt::Key>(k))) << "no browser key sends game key " << k;

    std::set<platform::PointerKind> kinds;
    for (const PointerCode& p : pointer_codes) EXPECT_TRUE(kinds.insert(p.kind).second) << p.name;
    // With no kind repeated, 3 distinct kinds also means exactly 3 entries.
    EXPECT_EQ(kinds.size(), 3u);
}

TEST(AppPageTables, EveryFaceTheLanguagesDrawInReachesThePage) {
    EXPECT_EQ(face_without_file(), "");
    for (const WebFace& f : web_faces) {
        EXPECT_TRUE(f.file.starts_with("fonts/") && f.file.ends_with(".woff2")) << f.file;
        EXPECT_TRUE(f.pattern.starts_with(f.family)) << f.pattern;
    }
}

TEST(AppPageTables, EveryLanguageHasItsTagAndEveryMessage) {
    std::set<std::string_view> tags;
    for (int id = 0; id < lang::language_count; ++id) {
        // Indexed by language id, so the table's order must follow the ids.
        const PageLanguage& l = page_languages[static_cast<std::size_t>(id)];
        EXPECT_TRUE(tags.insert(l.tag).second) << "tag twice: " << l.tag;
        EXPECT_EQ(l.tag.size(), 2u) << l.tag;
        for (std::size_t t = 0; t < page_text_count; ++t)
            EXPECT_FALSE(l.texts[t].empty()) << "language " << id << ", message " << t;
        // The exit message and the failures name the game in every language.
        for (PageText t : {PageText::cannot_start, PageText::stopped, PageText::thanks})
            EXPECT_NE(l.texts[static_cast<std::size_t>(t)].find("Sumfall"), std::string_view::npos)
                << "language " << id;
    }
}

}  // namespace
}  // namespace sumfall::app::page_tables
