// The table of block kinds, their merges and how each is made on a hand-built board.
#include "play/block_kinds.hpp"

#include "play/blocks.hpp"

namespace sumfall::play {

// Holds one row for each kind of block, with its merge rule and a function that creates it, and
// answers lookups over those rows. Two entity kinds fill two rows each, told apart by their look,
// so a name alone does not settle the row. The merge functions share one signature so that a row
// can hold any of them; the solid block's row holds null there, so the pointer must be tested
// before a call.
int merge_sum(int own, int theirs, const BlockKind&) { return own + theirs; }
int merge_product(int own, int theirs, const BlockKind&) { return own * theirs; }
int merge_red(int own, int theirs, const BlockKind& other) {
    // The other row's function pointer serves as the mark of a multiplier: 3 meeting 4 gives 12
    // against a multiplying block and 7 against the rest.
    return other.merge == &merge_product ? own * theirs : own + theirs;
}

namespace {

template <class T>
T& make_value(rt::World& w, double x, double y, int value, std::string_view look) {
    // This type takes its value and look in the constructor; the others are created first and have
    // the two fields set afterwards.
    if constexpr (std::is_same_v<T, pieza_numeros>) {
        return w.create<pieza_numeros>(x, y, value, look);
    } else {
        auto& b = w.create<T>(x, y);
        b.numero = value;
        b.spr = look;
        return b;
    }
}

// Row order matters: a lookup whose look matches no row falls back to the first row of that name,
// so the plain row must stay ahead of "x2", and "red" ahead of "red-plain".
constexpr std::array<BlockKind, block_kind_count> table{{
    {BlockType::numeros, pieza_numeros::kind, spr_pieza_numeros, "plain", true, false, true,
     false, &merge_sum,
     [](rt::World& w, double x, double y, int v) -> rt::Entity& {
         return make_value<pieza_numeros>(w, x, y, v, spr_pieza_numeros);
     }},
    // Never dragged; multiplies what is pushed into it, and turns plain once it has.
    {BlockType::multiple, pieza_numeros::kind, spr_pieza_multiple, "x2", false, false, true,
     false, &merge_product,
     [](rt::World& w, double x, double y, int v) -> rt::Entity& {
         return make_value<pieza_numeros>(w, x, y, v, spr_pieza_multiple);
     }},
    {BlockType::rainbow, pieza_rainbow::kind, spr_pieza_rainbow, "red", true, false, true, true,
     &merge_red,
     [](rt::World& w, double x, double y, int v) -> rt::Entity& {
         return make_value<pieza_rainbow>(w, x, y, v, spr_pieza_rainbow);
     }},
    // A red block after its first merge: it keeps its value from then on.
    {BlockType::rainbow_plain, pieza_rainbow::kind, spr_pieza_numeros, "red-plain", true, false,
     true, false, &merge_red,
     [](rt::World& w, double x, double y, int v) -> rt::Entity& {
         return make_value<pieza_rainbow>(w, x, y, v, spr_pieza_numeros);
     }},
    {BlockType::solida, pieza_solida::kind, spr_pieza_solida, "solid", false, true, false, false,
     nullptr,
     [](rt::World& w, double x, double y, int) -> rt::Entity& {
         // A solid block has no number, so the value is ignored.
         return w.create<pieza_solida>(x, y);
     }},
}};

}  // namespace

const std::array<BlockKind, block_kind_count>& block_kinds() { return table; }

const BlockKind* find_block_kind(std::string_view name, std::string_view look) {
    const BlockKind* first = nullptr;
    for (const BlockKind& k : table) {
        if (k.name != name) continue;
        // An exact look wins at once, even after a fallback has been noted.
        if (k.look == look) return &k;
        if (!first) first = &k;
    }
    // Null only when no row has the name; an unfamiliar look on a known name still gives a row.
    return first;
}

bool is_block_kind(std::string_view name) {
    for (const BlockKind& k : table)
        if (k.name == name) return true;
    return false;
}

rt::KindSet every_block(rt::World& world) {
    rt::KindSet set;
    // Names that fill two rows are added twice, which a union absorbs.
    for (const BlockKind& k : table) set |= world.kinds({k.name});
    return set;
}

rt::KindSet push_stopping_blocks(rt::World& world) {
    rt::KindSet set;
    for (const BlockKind& k : table)
        if (k.stops_push) set |= world.kinds({k.name});
    return set;
}

}  // namespace sumfall::play
