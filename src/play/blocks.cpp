// The blocks: the world's mix, the spawner, the fall rule, the drag with its pushes, the
// merge on contact, the red re-draw, the drawing of every look, and the sparkles.
#include "play/blocks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace sumfall::play {

// --- looks and the world's mix -----------------------------------------------------------------

namespace {

// One range of r (both ends included) and its outcome.
struct tramo {
    int hasta;  // the range runs from the previous range's end + 1 up to here
    salida tipo;
    int numero;
};

constexpr tramo p(int hasta, int v) { return {hasta, salida::plain, v}; }
constexpr tramo x2(int hasta) { return {hasta, salida::multiplier, 2}; }
constexpr tramo roja(int hasta) { return {hasta, salida::red, 0}; }
constexpr tramo solida() { return {100, salida::solid, 0}; }

// Each world's ranges in order of r; the last always ends at 100, so every r has one outcome.
constexpr std::array<std::array<tramo, 6>, 12> mezclas{{
    {p(33, 1), p(66, 2), solida()},
    {p(25, 1), p(50, 2), p(75, 3), solida()},
    {p(20, 1), p(40, 2), p(60, 3), p(80, 4), solida()},
    {roja(75), solida()},
    {roja(66), solida()},
    {roja(66), solida()},
    {p(20, 1), p(40, 2), p(60, 3), roja(80), solida()},
    {p(20, 1), p(40, 2), p(60, 5), roja(80), solida()},
    {p(20, 1), p(40, 3), p(60, 5), roja(80), solida()},
    {p(15, 1), p(30, 2), p(45, 3), x2(60), roja(85), solida()},
    {p(15, 1), p(30, 3), p(45, 5), x2(60), roja(85), solida()},
    {p(15, 1), p(30, 3), p(45, 6), x2(60), roja(75), solida()},
}};

constexpr int tope = 99;  // no value grows past this

}  // namespace

resultado_mezcla mezcla_mundo(int w, int r) {
    const auto& fila = mezclas.at(static_cast<std::size_t>(std::clamp(w, 1, 12) - 1));
    for (const tramo& t : fila)
        if (r <= t.hasta) return {t.tipo, t.numero};
    return {salida::solid, 0};
}

// A level screen is only entered with a level id of its world; anything else (the title's
// nivel 1, a stray --set) is kept to the nearest world rather than leaving a block unset.
int mundo_de_nivel(int nivel) { return std::clamp(nivel / 100, 1, 12); }

int valor_rojo(rt::Random& random) { return (random.range(1, 100) - 1) / 10 + 1; }

// --- the spawner -----------------------------------------------------------------------------

void crear_piezas::on_create() {
    use_box({-30, -30, 30, 30});
    bloques_ = world().kinds({pieza_numeros::kind, pieza_rainbow::kind, pieza_solida::kind});
}

void crear_piezas::on_update() {
    if (!world().meeting(*this, bloques_)) world().create<pieza_numeros>(x(), y());
}

// --- what every block shares ---------------------------------------------------------------------

void pieza::on_create() {
    use_box({-30, -30, 30, 30});
    bloques_ = world().kinds({pieza_numeros::kind, pieza_rainbow::kind, pieza_solida::kind});
}

void pieza::script_gravedad_crearpieza() {
    vspeed = world().point_in(x(), y() + 30, bloques_, this) ? 0 : 10;
    if (y() > 745) vspeed = 0;  // the floor
}

// --- number blocks: drag, merge, drawing ---------------------------------------------------------

void pieza_valor::on_create() {
    pieza::on_create();
    solidas_ = world().kinds({pieza_solida::kind});
    variable_seleccion = 0;
    alpha = 1;
}

void pieza_valor::arrastre(bool puede) {
    auto& w = world();
    const auto& in = w.input();
    const double px = w.pointer_x(), py = w.pointer_y();
    const bool libre = state().bloqueo == 1;

    spr_index = 0;
    if (in.pressed && contains(px, py) && libre && puede) variable_seleccion = 1;

    if (in.held && variable_seleccion == 1 && libre && puede) {
        alpha = 0.5;
        if (contains(px, py)) spr_index = 1;
        // Each push on its own, so a diagonal pull can apply two in one frame.
        const double bx = x(), by = y();
        if (px > bx + 40 && bx < 480 && !w.point_in(bx + 50, by, solidas_)) {
            hspeed += 5;
            w.create<estrellas>(bx + 60, by);
        }
        if (px < bx - 40 && bx > 0 && !w.point_in(bx - 50, by, solidas_)) {
            hspeed -= 5;
            w.create<estrellas>(bx - 60, by);
        }
        if (py > by + 40 && by < 750 && !w.point_in(bx, by + 50, solidas_)) {
            vspeed += 5;
            w.create<estrellas>(bx, by + 60);
        }
        if (py < by - 40 && by > 300 && !w.point_in(bx, by - 50, solidas_)) {
            vspeed -= 5;
            w.create<estrellas>(bx, by);
        }
    } else {
        alpha = 1;
    }

    if (in.released && libre) variable_seleccion = 0;
}

// Both blocks of a touching pair get this call, and each reads only what the other held when
// the contacts began: so the outcome is the same whichever of the two handles first, whether
// the other has already removed itself (it was moving) or absorbed (it was resting too).
void pieza_valor::on_contact(rt::Entity& other_entity) {
    auto* other = dynamic_cast<pieza_valor*>(&other_entity);
    if (!other) return;
    if (!resting()) {
        remove();
        return;
    }

    const aspecto suyo = other->al_contacto();
    if (absorbio_en_ != world().frame()) {
        absorbio_en_ = world().frame();
        antes_ = {numero, spr};
    }
    const int nuevo = multiplica(*other, suyo.spr) ? numero * suyo.numero : numero + suyo.numero;
    numero = std::min(nuevo, tope);
    game().play_music("sound_juntar");
    auto& s = state();
    for (int k = 1; k <= 5; ++k)
        if (numero == s.numero_final(k) && s.numero_veces(k) != 0) --s.numero_veces(k);
    --s.contadores;
    spr = spr_pieza_numeros;
    world().each_of<pieza_rainbow>([](pieza_rainbow& r) { r.variable_turno = 1; });
}

pieza_valor::aspecto pieza_valor::al_contacto() const {
    return absorbio_en_ == world().frame() ? antes_ : aspecto{numero, spr};
}

bool pieza_valor::perdida() const {
    if (variable_seleccion == 1) return false;
    const double izquierda = world().view_x, derecha = world().view_x + 480;
    return (x() + 30 <= izquierda && hspeed <= 0) || (x() - 30 >= derecha && hspeed >= 0);
}

void pieza_valor::on_draw() {
    world().draw_sprite(spr, spr_index, x(), y(), alpha);
    // Written straight into a buffer: every block draws its value every frame.
    char buf[16];
    char* p = buf;
    if (shows_times_sign()) *p++ = 'x';
    p = std::to_chars(p, buf + sizeof buf, numero).ptr;
    world().draw_text(std::string_view(buf, static_cast<std::size_t>(p - buf)), state().fuente_20,
                      x(), y(), rt::black, alpha);
}

void pieza_valor::describe(rt::FieldSink& out) const {
    out("numero", numero);
    out("spr", spr);
    out("spr_index", spr_index);
    out("alpha", alpha);
    out("variable_seleccion", variable_seleccion);
}

// --- pieza_numeros -------------------------------------------------------------------------------

void pieza_numeros::on_create() {
    pieza_valor::on_create();
    if (mezcla_) script_porcentaje_piezas();
}

void pieza_numeros::script_porcentaje_piezas() {
    const int r = world().random().range(1, 100);
    const resultado_mezcla m = mezcla_mundo(mundo_de_nivel(state().nivel), r);
    switch (m.tipo) {
        case salida::plain:
            numero = m.numero;
            spr = spr_pieza_numeros;
            spr_index = 0;
            return;
        case salida::multiplier:
            numero = 2;
            spr = spr_pieza_multiple;
            spr_index = 0;
            return;
        case salida::red:
            world().create<pieza_rainbow>(x(), y());
            remove();
            return;
        case salida::solid:
            world().create<pieza_solida>(x(), y());
            remove();
            return;
    }
}

void pieza_numeros::on_update() {
    if (perdida()) {
        remove();
        return;
    }
    script_gravedad_crearpieza();
    arrastre(spr == spr_pieza_numeros);  // a multiplier is never dragged
}

bool pieza_numeros::multiplica(const pieza_valor&, std::string_view) const {
    return spr == spr_pieza_multiple;
}

bool pieza_numeros::shows_times_sign() const { return spr == spr_pieza_multiple; }

// --- pieza_rainbow -------------------------------------------------------------------------------

void pieza_rainbow::on_create() {
    pieza_valor::on_create();
    variable_turno = 0;
    numero = valor_rojo(world().random());
    spr = spr_pieza_rainbow;
    spr_index = 0;
}

void pieza_rainbow::on_update() {
    if (perdida()) {
        remove();
        return;
    }
    script_gravedad_crearpieza();
    // A merge anywhere on the board flagged every red block; in the red look it draws anew.
    if (variable_turno == 1 && spr == spr_pieza_rainbow) {
        numero = valor_rojo(world().random());
        variable_turno = 0;
    }
    arrastre(true);
}

bool pieza_rainbow::multiplica(const pieza_valor& other, std::string_view other_look) const {
    return other.kind() == pieza_numeros::kind && other_look == spr_pieza_multiple;
}

void pieza_rainbow::describe(rt::FieldSink& out) const {
    pieza_valor::describe(out);
    out("variable_turno", variable_turno);
}

// --- pieza_solida --------------------------------------------------------------------------------

void pieza_solida::on_update() { script_gravedad_crearpieza(); }

void pieza_solida::on_draw() { world().draw_sprite(spr_pieza_solida, 0, x(), y()); }

// --- sparkles --------------------------------------------------------------------------------

void estrellas::on_create() {
    sprite = "spr_estrellas";
    image_speed = 1;
    // The animation advances once before the first draw; one image early shows image 0 too.
    image_index = -image_speed;
    use_no_shape();  // sparkles touch nothing
    depth = -1;      // over the blocks
}

void estrellas::on_draw() { world().draw_sprite(sprite, static_cast<int>(image_index), x(), y()); }

void estrellas::on_animation_end() { remove(); }

}  // namespace sumfall::play
