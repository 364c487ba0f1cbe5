// Device keys: the watcher that freezes a screen behind a dialog, the two dialogs, and the
// exit button.
//
// The watcher freezes everything, itself included, so while a dialog is up the dialog alone
// answers keys and taps; the dialog's close wakes the screen, watcher and all. The backdrop
// stays on layer 0 after a dialog closes; the screens keep their own backgrounds on layer 1,
// over it, and the dialog draws its panel itself, so nothing of a closed dialog is seen.
#include "screens/device_keys.hpp"

#include "lang/languages.hpp"
#include "outreach/ads.hpp"
#include "state/screen_names.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::screens {

namespace {

struct DialogTexts {
    std::string_view exit_question, menu_question, yes, no, exit_button;
};

constexpr lang::PerLanguage<DialogTexts> dialog_texts = lang::per_language<DialogTexts>({
    {"Exit game?", "Return to the menu?", "Yes", "No", "exit"},
    {"Salir del juego?", "Volver al menu?", "Si", "No", "salir"},
    {"Quitter le jeu?", "Revenir au menu?", "Oui", "Aucun", "sortie"},
    {"Das Spiel beenden?", "In das Menü zurück?", "Ja", "Nicht", "Ausfahrt"},
    {"Uscire dal gioco?", "Tornare al menu?", "Sì", "No", "uscita"},
    {"Sair do jogo?", "Voltar ao menu?", "Sim", "Não", "saída"},
    {"Oyundan çıkmak?", "Menüsüne dönmek?", "Evet ", "Hayır", "çıkış"},
    {"выйти из игры?", "вернуться в меню?", "да", "нет", "выход"},
    {"Berhenti permainan?", "Kembali ke menu?", "Ya", "Tidak", "keluar"},
    {"Exit game?", "Return to the menu?", "Yes", "No", "exit"},  // Japanese reads English
});

const DialogTexts& texts(int id) { return lang::in_language(dialog_texts, id); }

}  // namespace

std::string_view exit_question(int id) { return texts(id).exit_question; }
std::string_view menu_question(int id) { return texts(id).menu_question; }
std::string_view yes_label(int id) { return texts(id).yes; }
std::string_view no_label(int id) { return texts(id).no; }
std::string_view exit_button_label(int id) { return texts(id).exit_button; }

// --- the watcher ------------------------------------------------------------------------------

void teclas_home_back_menu::on_create() { use_no_shape(); }

template <class Kind>
void teclas_home_back_menu::raise() {
    rt::World& w = world();
    play_click(game());
    w.layers[0].image = "spr_backdrop_0";
    w.layers[0].x = w.view_x;
    w.layers[0].y = w.view_y;
    w.freeze_all();
    // Made after the freeze, so the dialog runs while the rest stands still.
    w.create<Kind>(w.view_x, w.view_y);
}

void teclas_home_back_menu::on_update() {
    const rt::InputFrame& in = world().input();
    if (in.key_up(rt::Key::home) || in.key_up(rt::Key::menu)) raise<exit_game>();
    if (in.key_up(rt::Key::back)) raise<goto_menu>();
}

// --- the dialogs ------------------------------------------------------------------------------

void Dialog::on_create() {
    use_no_shape();
    world().create<outreach::AddBanner>(x(), y());
    rt::Layer& layer1 = world().layers[1];
    foreg = layer1.foreground ? 0 : 1;
    layer1.foreground = false;
}

void Dialog::describe(rt::FieldSink& out) const { out("foreg", foreg); }

void Dialog::close(bool remove_banner) {
    rt::World& w = world();
    w.wake_all();
    if (remove_banner) w.create<outreach::RemoveBanner>(x(), y());
    if (foreg == 0) w.layers[1].foreground = true;
    remove();
}

bool Dialog::released_yes() const {
    const rt::InputFrame& in = world().input();
    return in.released && 0 < in.x && in.x < view_centre_x && 0 < in.y && in.y < view_height;
}

bool Dialog::released_no() const {
    const rt::InputFrame& in = world().input();
    return in.released && view_centre_x < in.x && in.x < view_width && 0 < in.y &&
           in.y < view_height;
}

void Dialog::draw_texts(std::string_view question) const {
    rt::World& w = world();
    const GameState& s = state();
    const double vx = w.view_x, vy = w.view_y;
    // The panel is the dialog's own, so it goes with the dialog.
    w.draw_sprite("spr_dialog_panel", 0, vx, vy);
    w.draw_text(std::string(question), s.fuente_30, vx + view_centre_x, vy + 350);
    w.draw_text(std::string(yes_label(s.language)), s.fuente_30, vx + 100, vy + 450);
    w.draw_text(std::string(no_label(s.language)), s.fuente_30, vx + 380, vy + 450);
}

void exit_game::on_update() {
    const rt::InputFrame& in = world().input();
    // The key answer leaves the banner up.
    if (in.key_up(rt::Key::home) || in.key_up(rt::Key::menu)) return close(false);
    if (released_yes()) {
        play_click(game());
        world().create<outreach::ShowInterstitial>(x(), y());
        // A second yes starts the half second again.
        set_timer(0, half_second);
    }
    if (released_no()) return close(true);
}

void exit_game::on_timer(int i) {
    if (i == 0) world().end_game();
}

void exit_game::on_draw() { draw_texts(exit_question(state().language)); }

void goto_menu::on_update() {
    const rt::InputFrame& in = world().input();
    if (in.key_up(rt::Key::back)) return close(false);
    // The frozen screen goes with the change; the banner stays up on the title screen.
    if (released_yes()) world().go_to(screen_names::menu);
    if (released_no()) return close(true);
}

void goto_menu::on_draw() { draw_texts(menu_question(state().language)); }

// --- the exit button --------------------------------------------------------------------------

void boton_exit::on_create() { sprite = "spr_boton_exit"; }

void boton_exit::on_update() {
    rt::World& w = world();
    if (press_feedback(*this, alpha_games)) {
        play_click(game());
        w.create<outreach::ShowInterstitial>(x(), y());
        // The button's own timer: a dialog that freezes the screen holds the end back.
        set_timer(0, half_second);
    }
}

void boton_exit::on_timer(int i) {
    if (i == 0) world().end_game();
}

void boton_exit::on_draw() {
    rt::World& w = world();
    w.draw_sprite("spr_boton_exit", 0, x(), y(), alpha_games);
    w.draw_text(std::string(exit_button_label(state().language)), state().fuente_12, x(), y(),
                rt::white, alpha_games);
}

void boton_exit::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

}  // namespace sumfall::screens
