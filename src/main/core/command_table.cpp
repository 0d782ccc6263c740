#include "main/core/command_table.h"

#include "commands/create_expense_with_lines.h"
#include "commands/expense_categories.h"
#include "commands/expense_lines.h"
#include "commands/expenses.h"
#include "commands/onboarding.h"
#include "commands/update_expense.h"
#include "commands/update_expense_lines.h"
#include "commands/use_existing_database.h"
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
        command("get_expenses", Mode::Sync, &commands::expenses::get_expenses, Db{}),
        command("get_expense_lines", Mode::Sync, &commands::expense_lines::get_expense_lines, Db{},
                Req<std::string>{"expenseId"}),
        command("create_expense_with_lines", Mode::Sync,
                &commands::create_expense_with_lines::create_expense_with_lines, Db{},
                Req<commands::create_expense_with_lines::CreateExpenseRequest>{"request"}),
        command("update_expense", Mode::Sync, &commands::update_expense::update_expense, Db{},
                Req<types::Expense>{"expense"}),
        command("update_expense_lines", Mode::Sync, &commands::update_expense_lines::update_expense_lines, Db{},
                Req<std::string>{"expenseId"}, Req<std::vector<types::ExpenseLine>>{"lines"}),
        command("mark_expense_as_paid", Mode::Sync, &commands::expenses::mark_expense_as_paid, Db{},
                Req<std::string>{"expenseId"}),
        command("delete_expense", Mode::Async, &commands::expenses::delete_expense, App{}, Db{},
                Req<std::string>{"id"}),
        command("get_expense_categories", Mode::Sync, &commands::expense_categories::get_expense_categories, Db{},
                Req<std::string>{"companyId"}),
        command("create_expense_category", Mode::Sync, &commands::expense_categories::create_expense_category,
                Db{}, Req<types::ExpenseCategory>{"category"}),
        command("update_expense_category", Mode::Sync, &commands::expense_categories::update_expense_category,
                Db{}, Req<types::ExpenseCategory>{"category"}),
        command("delete_expense_category", Mode::Sync, &commands::expense_categories::delete_expense_category,
                Db{}, Req<std::string>{"id"}),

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
