// Placeholder link buttons until the outreach buttons are built.
#include "outreach/links.hpp"

namespace sumfall::outreach {

void boton_ir_more_games::on_create() { sprite = "spr_boton_ir_more_games"; }
void boton_ir_more_games::on_update() {}
void boton_ir_more_games::on_draw() {}
void boton_ir_more_games::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

void valorar::on_create() { sprite = "spr_valorar"; }
void valorar::on_update() {}
void valorar::on_draw() {}
void valorar::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

void batalla_twiter::on_create() { sprite = "spr_batalla_twiter"; }
void batalla_twiter::on_update() {}
void batalla_twiter::on_draw() {}
void batalla_twiter::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

void batalla_youtube::on_create() { sprite = "spr_batalla_youtube"; }
void batalla_youtube::on_update() {}
void batalla_youtube::on_draw() {}
void batalla_youtube::describe(rt::FieldSink& out) const { out("alpha_games", alpha_games); }

}  // namespace sumfall::outreach
