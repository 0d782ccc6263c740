// `update_expense_lines`: replaces all lines of an unpaid expense.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

// The old lines go and the sent ones are written under new ids and times,
// all or nothing; the expense's amounts are not touched.
ledgrin::Status update_expense_lines(database::DatabaseState& state, const std::string& expense_id,
                                     const std::vector<types::ExpenseLine>& lines);

// Deletes the expense's lines and inserts these in their place. The caller
// holds the transaction and has run the paid guard and the line checks.
ledgrin::Status replace_expense_lines(db::Connection& conn, const std::string& expense_id,
                                      const std::vector<types::ExpenseLine>& lines);

}  // namespace commands::expenses
