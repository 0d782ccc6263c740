/*
 * Runs menu choices through the handler with a recording window in place of the real one, then
 * compares the emitted events and the log lines with what is expected. The other half checks the
 * menu's layout against a written-out copy and the translation of shortcut texts for GTK. The
 * halves meet in the ids: each custom menu entry needs a row in the event table, and the table may
 * hold no more rows than the menu has ids. The handler tests need the logger started first,
 * because the log is half of what they check.
 */
#include <gtest/gtest.h>

#include <set>

#include "logger/logger.h"
#include "shell/app_menu.h"
#include "shell/menu_events.h"
#include "support/test_support.h"

using namespace shell;

namespace {

// The window "main" as the menu handler sees it: records what it is asked
// to emit, and fails when told to.
struct FakeWindow : MenuEventTarget {
    std::vector<std::pair<std::string, std::string>> emitted;  // event, payload as JSON text
    // While this is empty, emitting succeeds; once set, its text becomes the error of each later
    // emit.
    std::optional<std::string> failure;
    ledgrin::Status emit(const std::string& event, const types::OJson& payload) override {
        // Recorded before the failure is considered, so refused attempts are counted too.
        emitted.emplace_back(event, types::dump(payload));
        if (failure) return ledgrin::Err(*failure);
        return ledgrin::Ok();
    }
};

// The log's lines without their time stamps.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        // Only the first bracketed part is removed, which keeps the level: "[time] [INFO] text"
        // becomes "[INFO] text".
        out.push_back(line.substr(line.find("] ") + 2));
        start = end + 1;
    }
    return out;
}

struct MenuEventTest : ::testing::Test {
    testing_support::TestApp t;
    FakeWindow window;
    // The logger has to write into this test's own log directory before the first menu event. If
    // that fails, the fatal assertion keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(logger::init_logger(t.app.log_dir()).ok()); }
    std::vector<std::string> log() const { return lines(t.log_text()); }
};

}  // namespace

// All events go through one window and one log, and the totals are compared at the end, so the
// order and the absence of extra lines are checked along with the contents.
TEST_F(MenuEventTest, EveryItemEmitsItsEventAndPayloadWithItsLogLines) {
    struct Case {
        const char* id;
        const char* event;
        const char* payload;
        const char* announcement;
        bool outcome;
    };
    // The payload is JSON text, so a page name carries its own quotes and "null" means no payload,
    // whereas the announcement shows the name bare. The last field says whether the row also logs
    // its outcome, which makes three log lines instead of two.
    const std::vector<Case> cases = {
        {"menu_settings", "menu:navigate", "\"settings\"", "Emitting menu:navigate event with payload: settings", false},
        {"menu_new_invoice", "menu:new_invoice", "null", "Emitting menu:new_invoice event", false},
        {"menu_new_offerte", "menu:new_offerte", "null", "Emitting menu:new_offerte event", false},
        {"menu_new_expense", "menu:new_expense", "null", "Emitting menu:new_expense event", false},
        {"menu_new_business", "menu:new_business", "null", "Emitting menu:new_business event", false},
        {"menu_new_database", "menu:new_database", "null", "Emitting menu:new_database event", true},
        {"menu_open_database", "menu:open_database", "null", "Emitting menu:open_database event", true},
        {"menu_refresh", "menu:refresh", "null", "Emitting menu:refresh event", false},
        {"menu_focus_search", "menu:focus_search", "null", "Emitting menu:focus_search event", false},
        {"menu_toggle_theme", "menu:toggle_theme", "null", "Emitting menu:toggle_theme event", true},
        {"menu_nav_dashboard", "menu:navigate", "\"dashboard\"", "Emitting menu:navigate event with payload: dashboard", false},
        {"menu_nav_businesses", "menu:navigate", "\"businesses\"", "Emitting menu:navigate event with payload: businesses", false},
        {"menu_nav_offertes", "menu:navigate", "\"offertes\"", "Emitting menu:navigate event with payload: offertes", false},
        {"menu_nav_invoices", "menu:navigate", "\"invoices\"", "Emitting menu:navigate event with payload: invoices", false},
        {"menu_nav_expenses", "menu:navigate", "\"expenses\"", "Emitting menu:navigate event with payload: expenses", false},
        {"menu_nav_reports", "menu:navigate", "\"reports\"", "Emitting menu:navigate event with payload: reports", false},
        {"menu_documentation", "menu:open_documentation", "null", "Emitting menu:open_documentation event", true},
        {"menu_check_updates", "menu:check_updates", "null", "Emitting menu:check_updates event", true},
    };
    std::vector<std::string> expected_log;
    std::vector<std::pair<std::string, std::string>> expected_emits;
    for (const auto& c : cases) {
        handle_menu_event(t.app, c.id, &window);
        expected_log.push_back(std::string("[INFO] Menu event received: ") + c.id);
        expected_log.push_back(std::string("[INFO] ") + c.announcement);
        if (c.outcome) expected_log.push_back(std::string("[INFO] Successfully emitted ") + c.event);
        expected_emits.emplace_back(c.event, c.payload);
    }
    EXPECT_EQ(log(), expected_log);
    EXPECT_EQ(window.emitted, expected_emits);
    // A row added to the event table without a case here makes the counts differ, so new items
    // cannot go untested.
    EXPECT_EQ(menu_event_rows().size(), cases.size());

    std::set<std::string_view> events;
    for (const auto& row : menu_event_rows()) events.insert(row.event);
    // Seven of the eighteen rows share menu:navigate and differ only in payload; the other eleven
    // have an event of their own, which makes twelve.
    EXPECT_EQ(events.size(), 12u);
}

// Both emits fail, but only menu_new_database reports it. For menu_refresh the log ends at the
// announcement, so a failure there leaves no trace in it.
TEST_F(MenuEventTest, FailedEmissionIsLoggedOnlyForTheRowsThatLogTheirOutcome) {
    window.failure = "the page is not loaded";
    handle_menu_event(t.app, "menu_new_database", &window);
    handle_menu_event(t.app, "menu_refresh", &window);
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "[INFO] Menu event received: menu_new_database",
                         "[INFO] Emitting menu:new_database event",
                         "[ERROR] Failed to emit menu:new_database: the page is not loaded",
                         "[INFO] Menu event received: menu_refresh",
                         "[INFO] Emitting menu:refresh event",
                     }));
    EXPECT_EQ(window.emitted.size(), 2u);
}

// The window is checked before anything else: even the "received" line is absent.
TEST_F(MenuEventTest, WithoutMainWindowOnlyTheErrorIsLogged) {
    handle_menu_event(t.app, "menu_new_database", nullptr);
    EXPECT_EQ(log(), (std::vector<std::string>{"[ERROR] No main window found for menu event"}));
}

// Here the "received" line does appear, because a window exists and the id is looked up only after
// that line is logged.
TEST_F(MenuEventTest, UnknownIdIsReceivedThenWarnedAndEmitsNothing) {
    handle_menu_event(t.app, "menu_about", &window);
    EXPECT_EQ(log(), (std::vector<std::string>{"[INFO] Menu event received: menu_about",
                                               "[WARN] Unhandled menu event: menu_about"}));
    EXPECT_TRUE(window.emitted.empty());
}

TEST(AppMenu, MenusLabelsAndAcceleratorsInOrder) {
    // One line per entry: "label|id|accelerator", "-" for a separator,
    // "std:N" for a standard item (with its label when it has one).
    auto describe = [](const MenuEntry& e) -> std::string {
        switch (e.kind) {
            case MenuEntry::Kind::Separator: return "-";
            case MenuEntry::Kind::Standard:
                return "std:" + std::to_string(static_cast<int>(e.standard)) + (e.label.empty() ? "" : ":" + std::string(e.label));
            // Custom entries leave the switch and are described by the return after it.
            case MenuEntry::Kind::Custom: break;
        }
        return std::string(e.label) + "|" + std::string(e.id) + "|" + std::string(e.accelerator);
    };
    // Builds the same text as describe, but from the enumerator, so the expected lists hold no
    // enum values and survive a reordering of StandardItem.
    auto std_item = [](StandardItem item, std::string label = "") {
        return "std:" + std::to_string(static_cast<int>(item)) + (label.empty() ? "" : ":" + label);
    };
    // Vectors are compared in sequence, so moving an entry or a separator fails just like a
    // changed label. An entry without a shortcut ends in a bare "|".
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"Ledgrin",
         {std_item(StandardItem::About, "Ledgrin"), "-", "Instellingen\u2026|menu_settings|CmdOrCtrl+,", "-",
          std_item(StandardItem::Quit)}},
        {"Bestand",
         {"Nieuwe factuur|menu_new_invoice|CmdOrCtrl+Shift+I", "Nieuwe offerte|menu_new_offerte|CmdOrCtrl+Shift+O",
          "Nieuwe uitgave|menu_new_expense|CmdOrCtrl+Shift+E", "Nieuwe relatie|menu_new_business|CmdOrCtrl+Shift+B", "-",
          "Nieuwe database\u2026|menu_new_database|", "Database openen\u2026|menu_open_database|", "-",
          "Ververs|menu_refresh|CmdOrCtrl+R"}},
        {"Wijzig",
         {std_item(StandardItem::Undo), std_item(StandardItem::Redo), "-", std_item(StandardItem::Cut),
          std_item(StandardItem::Copy), std_item(StandardItem::Paste), std_item(StandardItem::SelectAll), "-",
          "Zoeken\u2026|menu_focus_search|CmdOrCtrl+F"}},
        {"Weergave", {"Toggle donkere modus|menu_toggle_theme|CmdOrCtrl+Shift+D", "-", std_item(StandardItem::FullScreen)}},
        {"Navigatie",
         {"Dashboard|menu_nav_dashboard|CmdOrCtrl+1", "Relaties|menu_nav_businesses|CmdOrCtrl+2",
          "Offertes|menu_nav_offertes|CmdOrCtrl+3", "Facturen|menu_nav_invoices|CmdOrCtrl+4",
          "Uitgaven|menu_nav_expenses|CmdOrCtrl+5", "Rapporten|menu_nav_reports|CmdOrCtrl+6"}},
        {"Venster", {std_item(StandardItem::Minimize), "-", std_item(StandardItem::CloseWindow)}},
        {"Help",
         {"Documentatie|menu_documentation|", "Controleer op updates\u2026|menu_check_updates|", "-",
          std_item(StandardItem::About, "Ledgrin")}},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> actual;
    std::set<std::string_view> ids;
    for (const auto& menu : app_menu()) {
        std::vector<std::string> entries;
        for (const auto& e : menu.entries) {
            entries.push_back(describe(e));
            if (e.kind == MenuEntry::Kind::Custom) {
                ids.insert(e.id);
                // An entry without a matching row would still appear in the menu, but choosing it
                // would only log an "Unhandled menu event" warning.
                EXPECT_NE(find_menu_event(e.id), nullptr) << e.id;
                EXPECT_EQ(std::string(e.label).find("..."), std::string::npos) << e.label;
            }
        }
        actual.emplace_back(std::string(menu.title), entries);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(ids.size(), menu_event_rows().size());  // every row is reachable from the menu
}

TEST(AppMenu, AcceleratorTextsBecomeToolkitAccelerators) {
    // CmdOrCtrl becomes <Primary>, letters go to lower case and the comma gets its key name, while
    // digits and F11 stay as they are. A text without a key, with an unknown modifier such as
    // Hyper, or with a key the translation does not handle, such as Space, gives an empty result
    // rather than a partial one.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"CmdOrCtrl+Shift+I", "<Primary><Shift>i"},
        {"CmdOrCtrl+,", "<Primary>comma"},
        {"CmdOrCtrl+1", "<Primary>1"},
        {"CmdOrCtrl+R", "<Primary>r"},
        {"Shift+F11", "<Shift>F11"},
        {"", ""},
        {"CmdOrCtrl+", ""},
        {"Hyper+X", ""},
        {"CmdOrCtrl+Shift+Space", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(gtk_accelerator(in), out) << in;
    // An empty translation looks the same as having no shortcut, so a mistyped one could vanish
    // unnoticed. Each shortcut really used in the menu therefore has to translate to something;
    // entries without one are skipped.
    for (const auto& menu : app_menu()) {
        for (const auto& e : menu.entries) {
            if (!e.accelerator.empty()) {
                EXPECT_FALSE(gtk_accelerator(e.accelerator).empty()) << e.accelerator;
            }
        }
    }
}
