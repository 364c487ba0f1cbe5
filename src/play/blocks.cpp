// Placeholder spawner until the blocks are built.
#include "play/blocks.hpp"

namespace sumfall::play {

void crear_piezas::on_create() {}
void crear_piezas::on_update() {}

}  // namespace sumfall::play
