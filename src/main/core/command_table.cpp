#include "main/core/command_table.h"

#include "commands/telemetry.h"
#include "commands/updater.h"
#include "database/database.h"
#include "main/core/params.h"

namespace shell {

namespace {

ledgrin::Status reinitialize(const app::AppHandle& app, database::DatabaseState& state) {
    return database::reinitialize_database(app, state);
}

}  // namespace

std::vector<CommandEntry> command_table() {
    return {
        // Data store, data folder and attachments.
        command("reinitialize_database", Mode::Sync, &reinitialize, App{}, Db{}),

        // Company profile, relations and contact persons.

        // Invoices and credit notes.

        // Quotes.

        // Expenses.

        // PDF documents.

        // Reports and dashboard.

        // Update check and telemetry.
        command_off_main("check_for_update", &commands::updater::check_for_update),
        command("telemetry_get_opt_out", Mode::Sync, &commands::telemetry::telemetry_get_opt_out, Tel{}),
        command("telemetry_set_opt_out", Mode::Sync, &commands::telemetry::telemetry_set_opt_out, Tel{},
                Req<bool>{"optOut"}),
        command("telemetry_record_screen_view", Mode::Sync, &commands::telemetry::telemetry_record_screen_view,
                Tel{}, Req<std::string>{"screen"}),
        command("telemetry_record_feature", Mode::Sync, &commands::telemetry::telemetry_record_feature, Tel{},
                Req<std::string>{"name"}, Opt<Json>{"meta"}),
        command("telemetry_record_crash", Mode::Sync, &commands::telemetry::telemetry_record_crash, Tel{},
                Req<std::string>{"message"}),
        command("telemetry_record_update_check", Mode::Sync, &commands::telemetry::telemetry_record_update_check,
                Tel{}, Req<Json>{"meta"}),
    };
}

}  // namespace shell
