/*
 * Turns the id of a chosen menu item into an event for the page. One static table ties each id to
 * its event, an optional page name as payload, and whether the outcome of sending is logged. The
 * handler checks that there is a window, looks the id up in that table, logs what it is about to
 * send and only then emits, so a line is in the log even if the emit itself goes wrong.
 */
#include "shell/menu_events.h"

#include "logger/logger.h"

namespace shell {

// Built on the first call and kept until the program ends, so the row pointers handed out by
// find_menu_event stay valid. The views in the rows point at string literals.
const std::vector<MenuEventRow>& menu_event_rows() {
    static const std::vector<MenuEventRow> rows = {
        {"menu_settings", "menu:navigate", "settings", false},
        {"menu_new_invoice", "menu:new_invoice", std::nullopt, false},
        {"menu_new_offerte", "menu:new_offerte", std::nullopt, false},
        {"menu_new_expense", "menu:new_expense", std::nullopt, false},
        {"menu_new_business", "menu:new_business", std::nullopt, false},
        {"menu_new_database", "menu:new_database", std::nullopt, true},
        {"menu_open_database", "menu:open_database", std::nullopt, true},
        {"menu_refresh", "menu:refresh", std::nullopt, false},
        {"menu_focus_search", "menu:focus_search", std::nullopt, false},
        {"menu_toggle_theme", "menu:toggle_theme", std::nullopt, true},
        {"menu_nav_dashboard", "menu:navigate", "dashboard", false},
        {"menu_nav_businesses", "menu:navigate", "businesses", false},
        {"menu_nav_offertes", "menu:navigate", "offertes", false},
        {"menu_nav_invoices", "menu:navigate", "invoices", false},
        {"menu_nav_expenses", "menu:navigate", "expenses", false},
        {"menu_nav_reports", "menu:navigate", "reports", false},
        {"menu_documentation", "menu:open_documentation", std::nullopt, true},
        {"menu_check_updates", "menu:check_updates", std::nullopt, true},
    };
    return rows;
}

// Compares whole ids, case included, and answers null for an id the table lacks; callers must
// check before using the row.
const MenuEventRow* find_menu_event(std::string_view id) {
    for (const auto& row : menu_event_rows())
        if (row.id == id) return &row;
    return nullptr;
}

std::string announcement(const MenuEventRow& row) {
    std::string text = "Emitting " + std::string(row.event) + " event";
    if (row.page) text += " with payload: " + std::string(*row.page);
    return text;
}

// A null main_window ends the call before the lookup, so even a known id then leaves just the one
// ERROR line. For "menu_nav_reports" the event sent is "menu:navigate" with the payload "reports".
void handle_menu_event(const app::AppHandle& app, std::string_view id, MenuEventTarget* main_window) {
    if (!main_window) {
        logger::log(app.log_dir(), "ERROR", "No main window found for menu event");
        return;
    }
    logger::log(app.log_dir(), "INFO", "Menu event received: " + std::string(id));
    const MenuEventRow* row = find_menu_event(id);
    if (!row) {
        logger::log(app.log_dir(), "WARN", "Unhandled menu event: " + std::string(id));
        return;
    }
    logger::log(app.log_dir(), "INFO", announcement(*row));
    const std::string event(row->event);
    // A row without a page sends JSON null, not an empty text.
    const types::OJson payload = row->page ? types::OJson(std::string(*row->page)) : types::OJson(nullptr);
    const ledgrin::Status emitted = main_window->emit(event, payload);
    // Rows with log_outcome false end here, so a failed emit of theirs leaves no line.
    if (!row->log_outcome) return;
    if (emitted.ok())
        logger::log(app.log_dir(), "INFO", "Successfully emitted " + event);
    else
        logger::log(app.log_dir(), "ERROR", "Failed to emit " + event + ": " + emitted.error());
}

}  // namespace shell
