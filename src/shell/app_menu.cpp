/*
 * Keeps the menu bar as one constant table and translates its accelerators into GTK's spelling.
 * The table stores them in the neutral "CmdOrCtrl+…" form; gtk_accelerator reads such a text from
 * left to right, taking each part with something after it as a modifier and the last as the key.
 * One unknown part empties the whole result, so a shortcut never comes out half translated.
 */
#include "shell/app_menu.h"

#include <cctype>

namespace shell {

namespace {

// The entry keeps views, not copies: pass literals, or text that outlives the menu.
MenuEntry custom(std::string_view label, std::string_view id, std::string_view accelerator = {}) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Custom;
    e.label = label;
    e.id = id;
    e.accelerator = accelerator;
    return e;
}

// A MenuEntry left at its defaults is a separator.
MenuEntry separator() { return MenuEntry{}; }

// In the table below only the two About entries give a label.
MenuEntry standard(StandardItem item, std::string_view label = {}) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Standard;
    e.standard = item;
    e.label = label;
    return e;
}

}  // namespace

const std::vector<Menu>& app_menu() {
    // Built at the first call and kept until the program ends, so the reference and the views in
    // it stay valid.
    static const std::vector<Menu> menus = {
        {"Ledgrin",
         {standard(StandardItem::About, "Ledgrin"), separator(),
          custom("Instellingen\u2026", "menu_settings", "CmdOrCtrl+,"), separator(), standard(StandardItem::Quit)}},
        {"Bestand",
         {custom("Nieuwe factuur", "menu_new_invoice", "CmdOrCtrl+Shift+I"),
          custom("Nieuwe offerte", "menu_new_offerte", "CmdOrCtrl+Shift+O"),
          custom("Nieuwe uitgave", "menu_new_expense", "CmdOrCtrl+Shift+E"),
          custom("Nieuwe relatie", "menu_new_business", "CmdOrCtrl+Shift+B"), separator(),
          custom("Nieuwe database\u2026", "menu_new_database"), custom("Database openen\u2026", "menu_open_database"),
          separator(), custom("Ververs", "menu_refresh", "CmdOrCtrl+R")}},
        {"Wijzig",
         {standard(StandardItem::Undo), standard(StandardItem::Redo), separator(), standard(StandardItem::Cut),
          standard(StandardItem::Copy), standard(StandardItem::Paste), standard(StandardItem::SelectAll), separator(),
          custom("Zoeken\u2026", "menu_focus_search", "CmdOrCtrl+F")}},
        {"Weergave",
         {custom("Toggle donkere modus", "menu_toggle_theme", "CmdOrCtrl+Shift+D"), separator(),
          standard(StandardItem::FullScreen)}},
        {"Navigatie",
         {custom("Dashboard", "menu_nav_dashboard", "CmdOrCtrl+1"),
          custom("Relaties", "menu_nav_businesses", "CmdOrCtrl+2"),
          custom("Offertes", "menu_nav_offertes", "CmdOrCtrl+3"),
          custom("Facturen", "menu_nav_invoices", "CmdOrCtrl+4"),
          custom("Uitgaven", "menu_nav_expenses", "CmdOrCtrl+5"),
          custom("Rapporten", "menu_nav_reports", "CmdOrCtrl+6")}},
        {"Venster", {standard(StandardItem::Minimize), separator(), standard(StandardItem::CloseWindow)}},
        {"Help",
         {custom("Documentatie", "menu_documentation"), custom("Controleer op updates\u2026", "menu_check_updates"),
          separator(), standard(StandardItem::About, "Ledgrin")}},
    };
    return menus;
}

std::string gtk_accelerator(std::string_view accelerator) {
    std::string out;
    std::string_view rest = accelerator;
    while (!rest.empty()) {
        // "CmdOrCtrl+Shift+I" is cut into "CmdOrCtrl" with "Shift+I" left, then "Shift" with "I"
        // left, then "I" with nothing left.
        const size_t plus = rest.find('+', 1);  // a lone "+" key stays a key
        const std::string_view part = rest.substr(0, plus);
        rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
        // Text left over makes this part a modifier. With "Ctrl+" nothing is left, so "Ctrl" is
        // tried as a key and the result is empty.
        if (!rest.empty()) {
            if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control")
                out += "<Primary>";
            else if (part == "Shift")
                out += "<Shift>";
            else if (part == "Alt")
                out += "<Alt>";
            else
                return {};
            continue;
        }
        // The cast matters: isalnum and tolower are undefined for negative char values. Letters
        // are lowered because Shift has its own tag.
        if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
        } else if (part == ",") {
            out += "comma";
        } else if (part == ".") {
            // Function keys have the same name in GTK, so "F5" and "F12" pass unchanged; only the
            // first character after the F is checked.
            out += "period";
        } else if (part.size() > 1 && part[0] == 'F' && std::isdigit(static_cast<unsigned char>(part[1]))) {
            out += part;
        } else {
            return {};
        }
        return out;
    }
    // Reached only with an empty text, as the loop returns at its last part.
    return {};
}

}  // namespace shell
