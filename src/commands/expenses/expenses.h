// The expense list, payment, deletion with the receipt file, and the checks
// every stored expense passes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

// `get_expenses`: every expense of every company, newest date first; with
// `expense_id`, that expense alone (or none), for an editor reading it again.
ledgrin::Result<std::vector<types::Expense>> get_expenses(database::DatabaseState& state,
                                                          const std::optional<std::string>& expense_id);

// `mark_expense_as_paid`: stamps paid_at with the current time; an expense
// no longer stored is refused with kExpenseGone, a paid one gets the newer
// time.
ledgrin::Status mark_expense_as_paid(database::DatabaseState& state, const std::string& expense_id);

// `delete_expense`: deletes the expense with its lines, then (without the
// database lock) removes its receipt file when that lies inside the data
// folder's attachments. Only a configuration folder that cannot be named is
// reported; any other failure of the file step leaves the file in place.
ledgrin::Status delete_expense(const app::AppHandle& app, database::DatabaseState& state, const std::string& id);

// What create and update refuse before writing: a date that is no real
// "YYYY-MM-DD" date, an amount or VAT amount beyond the bounds of
// commands::require_amount, and a receipt path outside the attachments folder.
ledgrin::Status check_expense(const types::Expense& expense);

}  // namespace commands::expenses
