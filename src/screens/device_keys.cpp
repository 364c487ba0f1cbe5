// Placeholder: the key watcher reads no keys until the dialogs are built.
#include "screens/device_keys.hpp"

namespace sumfall::screens {

void teclas_home_back_menu::on_update() {}

}  // namespace sumfall::screens
