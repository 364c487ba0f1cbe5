// The blocks: the world's mix, the spawner, the fall rule, the drag with its pushes, the
// merge on contact, the red re-draw, the drawing of every look, and the sparkles.
#include "play/blocks.hpp"

#include <algorithm>
#include <array>

#include "play/board.hpp"
#include "state/levels.hpp"
#include "state/number_text.hpp"
#include "state/screen_rules.hpp"

namespace sumfall::play {

// --- looks and the world's mix -----------------------------------------------------------------

namespace {

// One range of r (both ends included) and its outcome.
struct MixRange {
    int up_to;  // the range runs from the previous range's end + 1 up to here
    Outcome outcome;
    int value;
};

constexpr MixRange p(int up_to, int v) { return {up_to, Outcome::plain, v}; }
constexpr MixRange x2(int up_to) { return {up_to, Outcome::multiplier, 2}; }
constexpr MixRange red(int up_to) { return {up_to, Outcome::red, 0}; }
constexpr MixRange solid() { return {100, Outcome::solid, 0}; }

// Each world's ranges in order of r; the last always ends at 100, so every r has one outcome.
constexpr std::array<std::array<MixRange, 6>, world_count> world_mixes{{
    {p(33, 1), p(66, 2), solid()},
    {p(25, 1), p(50, 2), p(75, 3), solid()},
    {p(20, 1), p(40, 2), p(60, 3), p(80, 4), solid()},
    {red(75), solid()},
    {red(66), solid()},
    {red(66), solid()},
    {p(20, 1), p(40, 2), p(60, 3), red(80), solid()},
    {p(20, 1), p(40, 2), p(60, 5), red(80), solid()},
    {p(20, 1), p(40, 3), p(60, 5), red(80), solid()},
    {p(15, 1), p(30, 2), p(45, 3), x2(60), red(85), solid()},
    {p(15, 1), p(30, 3), p(45, 5), x2(60), red(85), solid()},
    {p(15, 1), p(30, 3), p(45, 6), x2(60), red(75), solid()},
}};

// The texts a block shows for the values 0 to 99, "0" to "99" and "x0" to "x99", made at
// compile time: the board draws all its blocks every frame, and a text that lasts as long as
// the program goes into the draw list without a copy. Value v is "x" and its digits in
// value_chars[v]; the views point into it.
constexpr auto value_chars = [] {
    std::array<std::array<char, 3>, value_cap + 1> chars{};
    for (int v = 0; v <= value_cap; ++v) {
        auto& c = chars[static_cast<std::size_t>(v)];
        c[0] = 'x';
        c[1] = static_cast<char>('0' + (v < 10 ? v : v / 10));
        c[2] = static_cast<char>('0' + v % 10);  // seen for two digits only
    }
    return chars;
}();

struct ValueTexts {
    std::array<std::string_view, value_cap + 1> plain, times;
};

constexpr ValueTexts value_texts = [] {
    ValueTexts texts{};
    for (std::size_t v = 0; v <= value_cap; ++v) {
        const std::size_t digits = v < 10 ? 1 : 2;
        const char* c = value_chars[v].data();
        texts.times[v] = {c, digits + 1};
        texts.plain[v] = {c + 1, digits};
    }
    return texts;
}();

}  // namespace

MixResult world_mix(int w, int r) {
    const auto& ranges =
        world_mixes.at(static_cast<std::size_t>(std::clamp(w, 1, world_count) - 1));
    for (const MixRange& range : ranges)
        if (r <= range.up_to) return {range.outcome, range.value};
    return {Outcome::solid, 0};
}

int red_value(rt::Random& random) { return red_value_of(random.range(1, 100)); }

// --- the spawner -----------------------------------------------------------------------------

void crear_piezas::on_create() {
    use_box({-half_cell, -half_cell, half_cell, half_cell});
    blocks_ = every_block(world());
}

void crear_piezas::on_update() {
    if (!world().meeting(*this, blocks_)) world().create<pieza_numeros>(x(), y());
}

// --- what every block shares ---------------------------------------------------------------------

void Block::on_create() {
    use_box({-half_cell, -half_cell, half_cell, half_cell});
    blocks_ = every_block(world());
}

void Block::script_gravedad_crearpieza() {
    // Past the floor a block rests whatever lies below it, so the look below is spared.
    if (y() > floor_y) {
        vspeed = 0;
        return;
    }
    vspeed = world().point_in(x(), y() + half_cell, blocks_, this) ? 0 : fall_speed;
}

// --- number blocks: drag, merge, drawing ---------------------------------------------------------

void ValueBlock::on_create() {
    Block::on_create();
    solid_blocks_ = push_stopping_blocks(world());
    variable_seleccion = 0;
    alpha = 1;
}

const BlockKind& ValueBlock::kind_row() const {
    const BlockKind* k = find_block_kind(kind(), spr);
    return k ? *k : block_kind(BlockType::numeros);
}

void ValueBlock::drag() {
    auto& w = world();
    const auto& in = w.input();
    const double px = w.pointer_x(), py = w.pointer_y();
    const bool unlocked = state().bloqueo == 1;
    // The kind's row is looked up only when a press or a hold could use it: every block
    // drags every frame.
    const auto may_drag = [this] { return kind_row().draggable; };

    spr_index = 0;
    if (in.pressed && contains(px, py) && unlocked && may_drag()) variable_seleccion = 1;

    if (in.held && variable_seleccion == 1 && unlocked && may_drag()) {
        alpha = 0.5;
        if (contains(px, py)) spr_index = 1;
        // Each push on its own, so a diagonal pull can apply two in one frame.
        const double bx = x(), by = y();
        if (px > bx + pull && bx < view_width && !w.point_in(bx + probe, by, solid_blocks_)) {
            hspeed += push_speed;
            w.create<estrellas>(bx + cell, by);
        }
        if (px < bx - pull && bx > 0 && !w.point_in(bx - probe, by, solid_blocks_)) {
            hspeed -= push_speed;
            w.create<estrellas>(bx - cell, by);
        }
        if (py > by + pull && by < push_down_below && !w.point_in(bx, by + probe, solid_blocks_)) {
            vspeed += push_speed;
            w.create<estrellas>(bx, by + cell);
        }
        if (py < by - pull && by > push_up_above && !w.point_in(bx, by - probe, solid_blocks_)) {
            vspeed -= push_speed;
            w.create<estrellas>(bx, by);
        }
    } else {
        alpha = 1;
    }

    if (in.released && unlocked) variable_seleccion = 0;
}

// Both blocks of a touching pair get this call, and each reads only what the other held when
// the contacts began: so the outcome is the same whichever of the two handles first, whether
// the other has already removed itself (it was moving) or absorbed (it was resting too).
void ValueBlock::on_contact(rt::Entity& other_entity) {
    auto* other = dynamic_cast<ValueBlock*>(&other_entity);
    if (!other) return;
    if (!resting()) {
        remove();
        return;
    }

    const Look theirs = other->look_at_contact();
    if (absorbed_at_ != world().frame()) {
        absorbed_at_ = world().frame();
        before_ = {numero, spr};
    }
    const BlockKind* their_row = find_block_kind(other->kind(), theirs.spr);
    const int merged =
        kind_row().merge(numero, theirs.numero, their_row ? *their_row : kind_row());
    numero = std::min(merged, value_cap);
    game().play_music("sound_juntar");
    auto& s = state();
    for (int k = 1; k <= 5; ++k)
        if (numero == s.numero_final(k) && s.numero_veces(k) != 0) --s.numero_veces(k);
    --s.contadores;
    spr = spr_pieza_numeros;
    world().each_of<pieza_rainbow>([](pieza_rainbow& r) { r.variable_turno = 1; });
}

ValueBlock::Look ValueBlock::look_at_contact() const {
    return absorbed_at_ == world().frame() ? before_ : Look{numero, spr};
}

bool ValueBlock::lost_off_side() const {
    if (variable_seleccion == 1) return false;
    const double left = world().view_x, right = world().view_x + view_width;
    return (x() + half_cell <= left && hspeed <= 0) || (x() - half_cell >= right && hspeed >= 0);
}

void ValueBlock::on_draw() {
    auto& w = world();
    w.draw_sprite(spr, spr_index, x(), y(), alpha);
    const bool times_sign = shows_times_sign();
    if (numero >= 0 && numero <= value_cap) {
        const auto& texts = times_sign ? value_texts.times : value_texts.plain;
        w.draw_lasting_text(texts[static_cast<std::size_t>(numero)], state().fuente_20, x(), y(),
                            rt::black, alpha);
        return;
    }
    const NumberText value(numero, times_sign ? 'x' : '\0');
    w.draw_text(value, state().fuente_20, x(), y(), rt::black, alpha);
}

void ValueBlock::describe(rt::FieldSink& out) const {
    out("numero", numero);
    out("spr", spr);
    out("spr_index", spr_index);
    out("alpha", alpha);
    out("variable_seleccion", variable_seleccion);
}

// --- pieza_numeros -------------------------------------------------------------------------------

void pieza_numeros::on_create() {
    ValueBlock::on_create();
    if (from_mix_) script_porcentaje_piezas();
}

void pieza_numeros::script_porcentaje_piezas() {
    const int r = world().random().range(1, 100);
    // A level screen is only entered with a level id of its world; anything else (the title's
    // nivel 1, a stray --set) is kept to the nearest world rather than leaving a block unset.
    const MixResult m = world_mix(nearest_world(state().nivel), r);
    switch (m.outcome) {
        case Outcome::plain:
            numero = m.value;
            spr = spr_pieza_numeros;
            spr_index = 0;
            return;
        case Outcome::multiplier:
            numero = 2;
            spr = spr_pieza_multiple;
            spr_index = 0;
            return;
        case Outcome::red:
            world().create<pieza_rainbow>(x(), y());
            remove();
            return;
        case Outcome::solid:
            world().create<pieza_solida>(x(), y());
            remove();
            return;
    }
}

void pieza_numeros::on_update() {
    if (lost_off_side()) {
        remove();
        return;
    }
    script_gravedad_crearpieza();
    drag();
}

bool pieza_numeros::shows_times_sign() const { return spr == spr_pieza_multiple; }

// --- pieza_rainbow -------------------------------------------------------------------------------

void pieza_rainbow::on_create() {
    ValueBlock::on_create();
    variable_turno = 0;
    numero = red_value(world().random());
    spr = spr_pieza_rainbow;
    spr_index = 0;
}

void pieza_rainbow::on_update() {
    if (lost_off_side()) {
        remove();
        return;
    }
    script_gravedad_crearpieza();
    // A merge anywhere on the board flagged every red block; in the red look it draws anew.
    if (variable_turno == 1 && kind_row().redraws) {
        numero = red_value(world().random());
        variable_turno = 0;
    }
    drag();
}

void pieza_rainbow::describe(rt::FieldSink& out) const {
    ValueBlock::describe(out);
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
