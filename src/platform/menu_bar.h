// The native menu bar, built from the menu model of the core: custom items
// become one application action with the item's id as target, standard
// items become actions that the program maps onto the window and view.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/app_menu.h"

namespace platform {

struct MenuHandlers {
    std::function<void(const std::string& id)> custom;
    std::function<void(shell::StandardItem item)> standard;
};

// Installs the actions, their accelerators and the menu bar. Called once,
// during the application's start-up. The handlers live as long as the
// application.
void install_menu_bar(GtkApplication* application, const MenuHandlers* handlers);

// The detailed name of a standard item's action, such as "app.quit".
std::string standard_action_name(shell::StandardItem item);

}  // namespace platform
