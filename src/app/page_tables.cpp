// Writes the page's tables (page_tables.hpp and the game's own tables) as a script for the
// page, and the faces the page loads as "pattern<TAB>file" lines for scripts/web-fonts:
// page_tables SCRIPT FACES. Run by the web build; fails when a face the languages draw in has
// no file for the page.
#include "app/page_tables.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "state/save.hpp"

namespace {

using namespace sumfall;
using namespace sumfall::app::page_tables;

// Builds two texts from the compiled-in tables and writes them to the paths given on the command
// line: a script that assigns one JSON object to a global of the page, and a list of font faces.
// The JSON is put together by hand, with strings passing through one quoting function and commas
// placed before every element but the first. The face check comes before any writing, so a failed
// check leaves both outputs untouched.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Matched by position with each language's texts, so the order here must follow the order there.
constexpr std::array<std::string_view, page_text_count> text_names{
    "cannot_start", "stopped", "already_open", "thanks", "play_again", "try_again", "loading"};

std::string tables() {
    std::string js = "{\"keys\":{";
    for (std::size_t i = 0; i < browser_keys.size(); ++i)
        js += (i ? "," : "") + quoted(browser_keys[i].name) + ":" +
              std::to_string(static_cast<int>(browser_keys[i].key));
    // A pointer action's code is its index in the table, which page_pointer uses to look the kind
    // up again.
    js += "},\"pointer\":{";
    for (std::size_t i = 0; i < pointer_codes.size(); ++i)
        js += (i ? "," : "") + quoted(pointer_codes[i].name) + ":" + std::to_string(i);
    js += "},\"fonts\":[";
    for (std::size_t i = 0; i < web_faces.size(); ++i)
        js += std::string(i ? "," : "") + "{\"family\":" + quoted(web_faces[i].family) +
              ",\"weight\":" + std::to_string(web_faces[i].weight) +
              ",\"file\":" + quoted(web_faces[i].file) + "}";
    js += "],\"save\":{";
    // Picks out the one setting the page needs, the saved language, by comparing member pointers,
    // and gives the storage item, section and key where it is found.
    for (const SavedKey& k : saved_keys) {
        if (k.field != &GameState::language) continue;
        js += "\"item\":" + quoted(std::string(save_folder) + "/" + std::string(save_file_name)) +
              ",\"section\":" + quoted(k.section) + ",\"key\":" + quoted(k.key);
    }
    js += "},\"languages\":[";
    for (std::size_t i = 0; i < page_languages.size(); ++i) {
        js += std::string(i ? "," : "") + "{\"tag\":" + quoted(page_languages[i].tag) +
              ",\"texts\":{";
        for (std::size_t t = 0; t < page_text_count; ++t)
            js += (t ? "," : "") + quoted(text_names[t]) + ":" + quoted(page_languages[i].texts[t]);
        js += "}}";
    }
    return js + "]}";
}

bool write(const char* path, const std::string& text) {
    std::FILE* out = std::fopen(path, "w");
    const bool written = out && std::fputs(text.c_str(), out) >= 0;
    // Output is buffered, so a full disk may show only when fclose flushes; its result counts as
    // much as that of fputs. An opened file is closed here even after a failed write.
    if (!out || std::fclose(out) != 0 || !written) {
        std::perror(path);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: page_tables SCRIPT FACES\n", stderr);
        return 2;
    }
    if (const std::string face(face_without_file()); !face.empty()) {
        std::fprintf(stderr,
                     "page_tables: the languages draw in \"%s\", which the page has no file for\n",
                     face.c_str());
        return 1;
    }
    std::string faces;
    for (const WebFace& f : web_faces)
        faces += std::string(f.pattern) + "\t" + std::string(f.file) + "\n";
    const std::string script =
        "// Written by the build from the game's own tables (src/app/page_tables.hpp).\n"
        "self.sumfallTables = " +
        tables() + ";\n";
    // If the script cannot be written, the faces file is not attempted.
    return write(argv[1], script) && write(argv[2], faces) ? 0 : 1;
}
