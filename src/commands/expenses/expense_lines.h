// Reading an expense's lines, and the one way lines are written.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

// `get_expense_lines`: the lines in the order they were written.
ledgrin::Result<std::vector<types::ExpenseLine>> get_expense_lines(database::DatabaseState& state,
                                                                    const std::string& expense_id);

// Inserts the lines in order, each under a new id and its own reading of the
// clock, so that reading them back by creation time keeps their order. What
// the caller sent as id, parent id and creation time is not used.
ledgrin::Status insert_lines(db::Connection& conn, const std::string& expense_id,
                             const std::vector<types::ExpenseLine>& lines);

}  // namespace commands::expenses
