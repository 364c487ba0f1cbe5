// The more-games, rating and social buttons, and the outreach texts of every language.
#include "outreach/links.hpp"

#include <array>
#include <cmath>

#include "outreach/settings.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::outreach {

namespace {

// per_language checks the number of rows but not their order, and these rows carry no key, so each
// has to stay at the position of its language id.
constexpr lang::PerLanguage<OutreachTexts> text_table = lang::per_language<OutreachTexts>({
    {"more games", "More Games", "Value"},                          // 0 English
    {"más juegos", "Más Juegos", "Valorar"},                        // 1 Spanish
    {"plus de jeux", "Plus de Jeux", "Valeur"},                     // 2 French
    {"mehr Spiele", "Mehr Spiele", "Wert"},                         // 3 German
    {"altri giochi", "Altri Giochi", "Valore"},                     // 4 Italian
    {"mais jogos", "Mais Jogos", "Valor"},                          // 5 Portuguese
    {"Daha fazla oyun", "Daha Fazla Oyun", "Değer"},                // 6 Turkish
    {"больше игр", "больше игр", "значение"},                       // 7 Russian
    {"lebih banyak permainan", "Lebih Banyak Permainan", "Nilai"},  // 8 Malay
    {"more games", "More Games", "Value"},                          // 9 Japanese
});

}  // namespace

// The reference points into the static table and stays valid; an id of no language gets the
// English row.
const OutreachTexts& texts_for(int language) { return lang::in_language(text_table, language); }

// Picks a size that suits the length of the label in each language.
rt::Font more_games_label_font(const GameState& state) {
    using lang::Language;
    // An id of no language matches no case and takes the default, fuente_15.
    switch (static_cast<Language>(state.language)) {
        case Language::turkish:
        case Language::japanese:
            // The handle name is not the size in each family: for Turkish this is 12 units, for
            // Japanese 15.
            return state.fuente_12;
        case Language::malay:  // the longest label
            return state.fuente_8;
        default:
            // Russian lands here too, and its fuente_15 is a 12-unit face.
            return state.fuente_15;
    }
}

// --- OutreachButton -------------------------------------------------------------------------

void OutreachButton::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

// The field handed over here is also the opacity that images and labels are drawn with.
bool OutreachButton::tapped() { return press_feedback(*this, alpha_games); }

void OutreachButton::draw_image(bool animated) {
    // An image_index of 2.7 draws frame 2; a still button stays on frame 0.
    const int frame = animated ? static_cast<int>(std::floor(image_index)) : 0;
    world().draw_sprite(sprite, frame, x(), y(), alpha_games);
}

// --- boton_ir_more_games ----------------------------------------------------------------------

void boton_ir_more_games::on_create() {
    sprite = "spr_boton_ir_more_games";
    image_speed = animation_speed;
}

void boton_ir_more_games::on_update() {
    if (!tapped()) return;
    // The event and the click are issued before the change of screen is requested.
    game().send_event("AAA_MG_BOTON_MG");
    play_click(game());
    world().go_to(screen_names::more_games);
}

void boton_ir_more_games::on_draw() {
    draw_image(true);
    // Drawn after the image, 20 units higher, with the same opacity so that both fade together.
    world().draw_text(std::string(texts_for(state().language).more_games_label),
                      more_games_label_font(state()), x(), y() - 20, rt::white, alpha_games);
}

// --- valorar ----------------------------------------------------------------------------------

void valorar::on_create() { sprite = "spr_valorar"; }

void valorar::on_update() {
    if (!tapped()) return;
    // Sends an event but, unlike the other buttons here, plays no click.
    game().send_event("BBB_VALORAR");
    game().open_link(settings::store_link);
}

void valorar::on_draw() {
    world().draw_text(std::string(texts_for(state().language).rating_label), state().fuente_15, x(),
                      y() - 40, rt::white, alpha_games);
    // Comes after the label, so the image lies on top where they overlap. The frame is fixed,
    // which is why on_create sets no image_speed.
    draw_image(false);
}

// --- batalla_twiter, batalla_youtube ----------------------------------------------------------

void batalla_twiter::on_create() {
    sprite = "spr_batalla_twiter";
    image_speed = animation_speed;
}

void batalla_twiter::on_update() {
    // Without a completed tap nothing happens, so the link is not opened on each update.
    if (!tapped()) return;
    play_click(game());
    game().open_link(settings::twitter_link);
}

void batalla_twiter::on_draw() { draw_image(true); }

void batalla_youtube::on_create() {
    sprite = "spr_batalla_youtube";
    image_speed = animation_speed;
}

void batalla_youtube::on_update() {
    if (!tapped()) return;
    // Opens a link and stays on the current screen; no event is sent.
    play_click(game());
    game().open_link(settings::youtube_link);
}

void batalla_youtube::on_draw() { draw_image(true); }

}  // namespace sumfall::outreach
