// Placeholder card until the tutorial card is built: the first release unlocks the board.
#include "play/tutorial.hpp"

namespace sumfall::play {

void tutorial::on_create() {}
void tutorial::on_update() {
    if (world().input().released) {
        state().bloqueo = 1;
        remove();
    }
}
void tutorial::on_draw() {}

}  // namespace sumfall::play
