// What a chosen custom menu item does: the table from item id to the page
// event it becomes, its payload and the log lines written on the way.
// The window layer calls handle_menu_event on the main thread, with the
// window "main" as the target, or none when that window is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.h"
#include "types/json.h"
#include "util/result.h"

namespace shell {

struct MenuEventRow {
    std::string_view id;
    std::string_view event;
    std::optional<std::string_view> page;  // the payload of menu:navigate; null otherwise
    bool log_outcome = false;
};

const std::vector<MenuEventRow>& menu_event_rows();
const MenuEventRow* find_menu_event(std::string_view id);

// "Emitting <event> event", or "... with payload: <page>" for navigation.
std::string announcement(const MenuEventRow& row);

// The window "main" as far as menu events need it.
class MenuEventTarget {
public:
    virtual ~MenuEventTarget() = default;
    virtual ledgrin::Status emit(const std::string& event, const types::OJson& payload) = 0;
};

// main_window is null when there is no window "main".
void handle_menu_event(const app::AppHandle& app, std::string_view id, MenuEventTarget* main_window);

}  // namespace shell
