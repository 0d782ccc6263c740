#include "commands/expenses/update_expense_lines.h"

#include "commands/amount_checks.h"
#include "commands/expenses/expense_lines.h"
#include "commands/expenses/update_expense.h"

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
    LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM expense_lines WHERE expense_id = ?"));
    del.bind(1, expense_id);
    LEDGRIN_CHECK(del.run());
    return expenses::insert_lines(conn, expense_id, lines);
}

}  // namespace commands::expenses
