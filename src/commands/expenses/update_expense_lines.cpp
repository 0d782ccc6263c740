/*
 * Replaces the lines of an unpaid expense by deleting the stored ones and inserting the sent ones.
 * The command opens the transaction, applies the paid guard and the line checks, and then calls
 * the replacing step, which update_expense also uses inside its own transaction.
 */
#include "commands/expenses/update_expense_lines.h"

#include "commands/amount_checks.h"
#include "commands/expenses/expense_lines.h"
#include "commands/expenses/update_expense.h"
#include "database/row_writer.h"

namespace commands::expenses {

ledgrin::Status update_expense_lines(database::DatabaseState& state, const std::string& expense_id,
                                     const std::vector<types::ExpenseLine>& lines) {
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_CHECK(expenses::require_unpaid(conn, expense_id));
        LEDGRIN_CHECK(check_sent_lines(line_values(lines)));
        LEDGRIN_CHECK(replace_expense_lines(conn, expense_id, lines));
        return tx.commit();
    });
}

ledgrin::Status replace_expense_lines(db::Connection& conn, const std::string& expense_id,
                                      const std::vector<types::ExpenseLine>& lines) {
    // Deleting comes first: it selects by expense_id, so after the insert it would take the new
    // lines too.
    LEDGRIN_CHECK(db::delete_lines<types::ExpenseLine>(conn, "expense_lines", expense_id));
    return expenses::insert_lines(conn, expense_id, lines);
}

}  // namespace commands::expenses
