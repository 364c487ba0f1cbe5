// Placeholder: the key watcher reads no keys until the dialogs are built.
#include "screens/device_keys.hpp"

namespace sumfall::screens {

void teclas_home_back_menu::on_update() {}

void boton_exit::on_create() { sprite = "spr_boton_exit"; }
void boton_exit::on_update() {}
void boton_exit::on_timer(int) {}
void boton_exit::on_draw() {}
void boton_exit::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

}  // namespace sumfall::screens
