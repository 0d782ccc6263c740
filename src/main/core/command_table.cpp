#include "main/core/command_table.h"

#include "commands/dashboard.h"
#include "commands/offerte_dashboard.h"
#include "commands/onboarding.h"
#include "commands/reports.h"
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
        command("get_dashboard_stats", Mode::Sync, &commands::dashboard::get_dashboard_stats, Db{},
                Req<std::string>{"companyId"}),
        command("get_offerte_dashboard_stats", Mode::Sync, &commands::offertes::get_offerte_dashboard_stats, Db{}),
        command("get_monthly_revenue", Mode::Sync, &commands::reports::get_monthly_revenue, Db{},
                Req<int32_t>{"year"}, Opt<int32_t>{"quarter"}, Opt<int32_t>{"month"}),
        command("get_monthly_expenses", Mode::Sync, &commands::reports::get_monthly_expenses, Db{},
                Req<int32_t>{"year"}),
        command("get_expenses_by_category", Mode::Sync, &commands::reports::get_expenses_by_category, Db{},
                Req<int32_t>{"year"}, Opt<int32_t>{"quarter"}, Opt<int32_t>{"month"}),
        command("get_available_years", Mode::Sync, &commands::reports::get_available_years, Db{}),
        command("get_available_months", Mode::Sync, &commands::reports::get_available_months, Db{},
                Req<int32_t>{"year"}),
        command("get_available_quarters", Mode::Sync, &commands::reports::get_available_quarters, Db{},
                Req<int32_t>{"year"}),

        // Update check and telemetry.
    };
}

}  // namespace shell
