/*
 * Binds the shared line reader and writer to the expense_lines table. Reading obtains its
 * connection through the database state, while inserting runs on a connection the caller already
 * holds, so it can be one step of a larger transaction.
 */
#include "commands/expenses/expense_lines.h"

#include "database/row_reader.h"
#include "database/row_writer.h"

namespace commands::expenses {

using ledgrin::Result;

Result<std::vector<types::ExpenseLine>> get_expense_lines(database::DatabaseState& state,
                                                          const std::string& expense_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::ExpenseLine>> {
        return db::read_lines<types::ExpenseLine>(conn, "expense_lines", expense_id, db::Optionals::Required);
    });
}

ledgrin::Status insert_lines(db::Connection& conn, const std::string& expense_id,
                             const std::vector<types::ExpenseLine>& lines) {
    return db::insert_lines(conn, "expense_lines", expense_id, lines);
}

}  // namespace commands::expenses
