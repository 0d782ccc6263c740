/*
 * Registers the application's actions and builds the menu model that triggers them. Activation
 * runs from a menu item or shortcut to a GAction, then to a callback that casts its user data back
 * to MenuHandlers and calls one of the two functions there. Standard items are driven by one
 * table, which supplies action names, fallback labels and shortcuts; custom items share a single
 * action and differ only in its string target. Actions are registered first, then the menus refer
 * to them by name.
 */
#include "platform/menu_bar.h"

#include <glib/gi18n.h>

#include <array>

namespace platform {

namespace {

struct StandardAction {
    shell::StandardItem item;
    const char* action;       // "app.<action>"
    const char* label;        // the toolkit's own label, as its catalogue keys it
    const char* accelerator;  // the desktop's usual shortcut, or null
};

// The first row doubles as the fallback of standard_action(), so its place matters. The size must
// match the rows: a larger number would leave a row with a null action name, which the install
// loop would pass on.
constexpr std::array<StandardAction, 11> kStandard{{
    {shell::StandardItem::About, "about", "_About", nullptr},
    {shell::StandardItem::Quit, "quit", "_Quit", "<Primary>q"},
    {shell::StandardItem::Undo, "undo", "_Undo", "<Primary>z"},
    {shell::StandardItem::Redo, "redo", "_Redo", "<Primary><Shift>z"},
    {shell::StandardItem::Cut, "cut", "Cu_t", "<Primary>x"},
    {shell::StandardItem::Copy, "copy", "_Copy", "<Primary>c"},
    {shell::StandardItem::Paste, "paste", "_Paste", "<Primary>v"},
    {shell::StandardItem::SelectAll, "select-all", "Select _All", "<Primary>a"},
    {shell::StandardItem::FullScreen, "fullscreen", "_Fullscreen", "F11"},
    {shell::StandardItem::Minimize, "minimize", "Minimize", nullptr},
    {shell::StandardItem::CloseWindow, "close-window", "_Close", "<Primary>w"},
}};

// The toolkit keeps most of these labels as stock labels, under their own
// context in its catalogue: the plain look-up misses them and leaves them
// English. Minimize has no stock label, only a plain entry.
std::string toolkit_label(const char* label) {
    // On a miss the look-up returns the very pointer it was given, so comparing addresses, not
    // text, tells a miss from a translation.
    const char* stock = g_dpgettext2("gtk30", "Stock label", label);
    return stock != label ? stock : g_dgettext("gtk30", label);
}

const StandardAction& standard_action(shell::StandardItem item) {
    for (const auto& s : kStandard)
        if (s.item == item) return s;
    // An item without a row is treated as About.
    return kStandard[0];
}

void on_custom(GSimpleAction*, GVariant* parameter, gpointer data) {
    static_cast<const MenuHandlers*>(data)->custom(g_variant_get_string(parameter, nullptr));
}

}  // namespace

// The prefix is for references from menus and accelerators; the action itself is registered under
// the bare name, "quit" for "app.quit".
std::string standard_action_name(shell::StandardItem item) { return std::string("app.") + standard_action(item).action; }

void install_menu_bar(GtkApplication* application, const MenuHandlers* handlers) {
    GActionMap* actions = G_ACTION_MAP(application);
    // The declared string parameter is what lets on_custom() read its variant as a string without
    // checking the type.
    GSimpleAction* custom = g_simple_action_new("menu", G_VARIANT_TYPE_STRING);
    g_signal_connect(custom, "activate", G_CALLBACK(on_custom), const_cast<MenuHandlers*>(handlers));
    g_action_map_add_action(actions, G_ACTION(custom));
    g_object_unref(custom);
    // Goes over the whole table, not the menu model, so a standard shortcut works even when no
    // menu shows its item.
    for (const auto& s : kStandard) {
        GSimpleAction* action = g_simple_action_new(s.action, nullptr);
        // The item travels on the action itself, because the callback captures nothing (it must
        // convert to a plain function pointer) and its user data is already taken by the handlers.
        g_object_set_data(G_OBJECT(action), "ledgrin-item", GINT_TO_POINTER(static_cast<int>(s.item)));
        g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction* a, GVariant*, gpointer data) {
                             const auto item = static_cast<shell::StandardItem>(
                                 GPOINTER_TO_INT(g_object_get_data(G_OBJECT(a), "ledgrin-item")));
                             static_cast<const MenuHandlers*>(data)->standard(item);
                         }),
                         const_cast<MenuHandlers*>(handlers));
        g_action_map_add_action(actions, G_ACTION(action));
        // The action map holds its own reference, so the local one is dropped.
        g_object_unref(action);
        if (s.accelerator) {
            const std::string name = standard_action_name(s.item);
            const char* accels[] = {s.accelerator, nullptr};
            gtk_application_set_accels_for_action(application, name.c_str(), accels);
        }
    }

    GMenu* bar = g_menu_new();
    for (const auto& menu : shell::app_menu()) {
        GMenu* items = g_menu_new();
        // Entries gather in the open section until a separator closes it; GTK draws the line
        // between sections. Entries A, separator, B give the sections [A] and [B].
        GMenu* section = g_menu_new();
        for (const auto& entry : menu.entries) {
            if (entry.kind == shell::MenuEntry::Kind::Separator) {
                g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
                g_object_unref(section);
                section = g_menu_new();
                continue;
            }
            if (entry.kind == shell::MenuEntry::Kind::Custom) {
                const std::string label(entry.label);
                // All after "::" is taken as a plain string target, so an id "open" becomes
                // "app.menu::open" and reaches the custom handler as "open".
                const std::string detailed = "app.menu::" + std::string(entry.id);
                // Labels are shown as they are: no mnemonic underscores in them.
                GMenuItem* item = g_menu_item_new(nullptr, nullptr);
                g_menu_item_set_attribute(item, "label", "s", label.c_str());
                g_menu_item_set_detailed_action(item, detailed.c_str());
                g_menu_append_item(section, item);
                g_object_unref(item);
                const std::string accel = shell::gtk_accelerator(entry.accelerator);
                if (!accel.empty()) {
                    const char* accels[] = {accel.c_str(), nullptr};
                    // Bound to the detailed name, target included, so each id keeps its own
                    // shortcut although the action is shared.
                    gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
                }
                continue;
            }
            const StandardAction& s = standard_action(entry.standard);
            // A label in the model wins over the toolkit's translated one; here underscores do
            // mark mnemonics, as in "Cu_t".
            const std::string label = entry.label.empty() ? toolkit_label(s.label) : std::string(entry.label);
            const std::string action = standard_action_name(entry.standard);
            g_menu_append(section, label.c_str(), action.c_str());
        }
        // The last section has no separator after it to close it, so it is added here; without
        // this the entries after the last separator would be lost.
        g_menu_append_section(items, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        const std::string title(menu.title);
        g_menu_append_submenu(bar, title.c_str(), G_MENU_MODEL(items));
        g_object_unref(items);
    }
    gtk_application_set_menubar(application, G_MENU_MODEL(bar));
    g_object_unref(bar);
}

}  // namespace platform
