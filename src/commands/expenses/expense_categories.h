// The company's expense categories: listed while active, never removed —
// deleting deactivates, and creating an inactive category's name again
// brings that row back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

// `get_expense_categories`: the company's active categories by name, in
// byte order; with `include_inactive` the removed ones too, for the figures
// of expenses booked in them.
ledgrin::Result<std::vector<types::ExpenseCategory>> get_expense_categories(
    database::DatabaseState& state, const std::string& company_id, std::optional<bool> include_inactive);

// `create_expense_category`: reactivates the company's inactive namesake
// (same id and creation time, new description and VAT flag), refuses the
// name of an active one, and otherwise inserts a new row. Names compare
// exactly, letter case and spaces included.
ledgrin::Result<types::ExpenseCategory> create_expense_category(database::DatabaseState& state,
                                                                const types::ExpenseCategory& category);

// `update_expense_category`: writes name, description and both flags by id
// and answers the category as sent; a new name carries over to the company's
// expenses stored under the old one, in the same transaction. A category no
// longer stored is refused with kCategoryGone.
ledgrin::Result<types::ExpenseCategory> update_expense_category(database::DatabaseState& state,
                                                                const types::ExpenseCategory& category);

// `delete_expense_category`: marks the category inactive.
ledgrin::Status delete_expense_category(database::DatabaseState& state, const std::string& id);

}  // namespace commands::expenses
