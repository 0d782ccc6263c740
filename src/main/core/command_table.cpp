#include "main/core/command_table.h"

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
    };
}

}  // namespace shell
