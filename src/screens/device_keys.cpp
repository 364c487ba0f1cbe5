// Device keys: the watcher that freezes a screen behind a dialog, the two dialogs, and the
// exit button.
//
// The watcher freezes everything, itself included, so while a dialog is up the dialog alone
// answers keys and taps; the dialog's close wakes the screen, watcher and all. The backdrop
// behind a dialog holds its panel and buttons, so the dialog hands layer 0 back to the screen
// when it closes: nothing of it is left behind the content, at any scroll.
#include "screens/device_keys.hpp"

#include <array>

#include "outreach/ads.hpp"

namespace sumfall::screens {

namespace {

// Indexed by language id 0..9 (Japanese reads English).
constexpr std::array<std::string_view, 10> exit_questions = {
    "Exit game?",          "Salir del juego?", "Quitter le jeu?", "Das Spiel beenden?",
    "Uscire dal gioco?",   "Sair do jogo?",    "Oyundan çıkmak?", "выйти из игры?",
    "Berhenti permainan?", "Exit game?"};
constexpr std::array<std::string_view, 10> menu_questions = {
    "Return to the menu?", "Volver al menu?",    "Revenir au menu?", "In das Menü zurück?",
    "Tornare al menu?",    "Voltar ao menu?",    "Menüsüne dönmek?", "вернуться в меню?",
    "Kembali ke menu?",    "Return to the menu?"};
constexpr std::array<std::string_view, 10> yes_labels = {"Yes", "Si",    "Oui", "Ja", "Sì",
                                                         "Sim", "Evet ", "да",  "Ya", "Yes"};
constexpr std::array<std::string_view, 10> no_labels = {"No",  "No",    "Aucun", "Nicht", "No",
                                                        "Não", "Hayır", "нет",   "Tidak", "No"};
constexpr std::array<std::string_view, 10> exit_labels = {
    "exit", "salir", "sortie", "Ausfahrt", "uscita", "saída", "çıkış", "выход", "keluar", "exit"};

std::string_view pick(const std::array<std::string_view, 10>& table, int id) {
    return table[id >= 0 && id < 10 ? static_cast<std::size_t>(id) : 0];
}

constexpr int half_second = 30;

void click(Game& game) { game.play_sound("sound_click", 50, false); }

}  // namespace

std::string_view exit_question(int id) { return pick(exit_questions, id); }
std::string_view menu_question(int id) { return pick(menu_questions, id); }
std::string_view yes_label(int id) { return pick(yes_labels, id); }
std::string_view no_label(int id) { return pick(no_labels, id); }
std::string_view exit_button_label(int id) { return pick(exit_labels, id); }

// --- the watcher ------------------------------------------------------------------------------

void teclas_home_back_menu::on_create() { use_no_shape(); }

template <class Dialog>
void teclas_home_back_menu::raise() {
    rt::World& w = world();
    click(game());
    const rt::Layer screen_layer0 = w.layers[0];
    w.layers[0].image = "spr_backdrop_0";
    w.layers[0].x = w.view_x;
    w.layers[0].y = w.view_y;
    w.freeze_all();
    // Made after the freeze, so the dialog runs while the rest stands still.
    w.create<Dialog>(w.view_x, w.view_y, screen_layer0);
}

void teclas_home_back_menu::on_update() {
    const rt::InputFrame& in = world().input();
    if (in.key_up(rt::Key::home) || in.key_up(rt::Key::menu)) raise<exit_game>();
    if (in.key_up(rt::Key::back)) raise<goto_menu>();
}

// --- the dialogs ------------------------------------------------------------------------------

void dialog::on_create() {
    use_no_shape();
    world().create<outreach::AddBanner>(x(), y());
    rt::Layer& layer1 = world().layers[1];
    foreg = layer1.foreground ? 0 : 1;
    layer1.foreground = false;
}

void dialog::describe(rt::FieldSink& out) const { out("foreg", foreg); }

void dialog::close(bool remove_banner) {
    rt::World& w = world();
    w.wake_all();
    if (remove_banner) w.create<outreach::RemoveBanner>(x(), y());
    if (foreg == 0) w.layers[1].foreground = true;
    // A dialog raised over another hands back that one's backdrop, which it still needs.
    w.layers[0] = layer0_before_;
    remove();
}

bool dialog::released_yes() const {
    const rt::InputFrame& in = world().input();
    return in.released && 0 < in.x && in.x < 240 && 0 < in.y && in.y < 800;
}

bool dialog::released_no() const {
    const rt::InputFrame& in = world().input();
    return in.released && 240 < in.x && in.x < 480 && 0 < in.y && in.y < 800;
}

void dialog::draw_texts(std::string_view question) const {
    rt::World& w = world();
    const GameState& s = state();
    const double vx = w.view_x, vy = w.view_y;
    w.draw_text(std::string(question), s.fuente_30, vx + 240, vy + 350);
    w.draw_text(std::string(yes_label(s.language)), s.fuente_30, vx + 100, vy + 450);
    w.draw_text(std::string(no_label(s.language)), s.fuente_30, vx + 380, vy + 450);
}

void exit_game::on_update() {
    const rt::InputFrame& in = world().input();
    // The key answer leaves the banner up.
    if (in.key_up(rt::Key::home) || in.key_up(rt::Key::menu)) return close(false);
    if (released_yes()) {
        click(game());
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
    if (released_yes()) world().go_to("menu");
    if (released_no()) return close(true);
}

void goto_menu::on_draw() { draw_texts(menu_question(state().language)); }

// --- the exit button --------------------------------------------------------------------------

void boton_exit::on_create() { sprite = "spr_boton_exit"; }

void boton_exit::on_update() {
    rt::World& w = world();
    const rt::InputFrame& in = w.input();
    const bool over = contains(w.pointer_x(), w.pointer_y());
    alpha_games = in.held && over ? 0.5 : 1;
    if (in.released && over) {
        click(game());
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
