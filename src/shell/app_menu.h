// The native menu bar as data: seven menus of custom items (an id of their
// own, a Dutch label, an optional accelerator), separators and standard
// items that the window layer maps onto the toolkit's own actions. Nothing
// here knows the toolkit, so the layout can be checked without a display.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class StandardItem { About, Quit, Undo, Redo, Cut, Copy, Paste, SelectAll, FullScreen, Minimize, CloseWindow };

struct MenuEntry {
    enum class Kind { Custom, Separator, Standard };
    Kind kind = Kind::Separator;
    std::string_view label;        // custom items, and the About item
    std::string_view id;           // custom items
    std::string_view accelerator;  // custom items: "CmdOrCtrl+Shift+I"; empty for none
    StandardItem standard = StandardItem::About;
};

struct Menu {
    std::string_view title;
    std::vector<MenuEntry> entries;
};

// The menu bar, menus in their order from left to right.
const std::vector<Menu>& app_menu();

// "CmdOrCtrl+Shift+I" -> "<Primary><Shift>i", "CmdOrCtrl+," -> "<Primary>comma";
// empty for an empty or unreadable text.
std::string gtk_accelerator(std::string_view accelerator);

}  // namespace shell
