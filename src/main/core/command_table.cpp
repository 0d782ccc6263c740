#include "main/core/command_table.h"

#include "commands/onboarding.h"
#include "commands/use_existing_database.h"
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
        command("check_onboarding", Mode::Async, &commands::onboarding::check_onboarding, App{}),
        command("initialize_onboarding", Mode::Async, &commands::onboarding::initialize_onboarding, App{},
                Req<std::string>{"dataPath"}, Req<commands::onboarding::OnboardingCompany>{"company"}),
        command("use_existing_database", Mode::Async, &commands::use_existing_database::use_existing_database, App{},
                Req<std::string>{"dataPath"}),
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
