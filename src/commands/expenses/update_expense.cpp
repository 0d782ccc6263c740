#include "commands/expenses/update_expense.h"

#include "commands/amount_checks.h"
#include "commands/expenses/expenses.h"
#include "commands/expenses/update_expense_lines.h"
#include "database/row_reader.h"

namespace commands::expenses {

using ledgrin::Err;
using ledgrin::Ok;

ledgrin::Status require_unpaid(db::Connection& conn, const std::string& expense_id) {
    LEDGRIN_TRY(auto stmt, db::single_row(conn, "SELECT paid_at FROM expenses WHERE id = ?", expense_id));
    if (!stmt.is_null(0)) return Err(kPaidExpense);
    return Ok();
}

ledgrin::Status update_expense(database::DatabaseState& state, const types::Expense& expense,
                               const std::optional<std::vector<types::ExpenseLine>>& lines) {
    LEDGRIN_CHECK(expenses::check_expense(expense));
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_CHECK(require_unpaid(conn, expense.id));
        if (lines) LEDGRIN_CHECK(check_sent_lines(line_values(*lines)));
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expenses SET business_id = ?, date = ?, category = ?, "
                                            "description = ?, amount = ?, vat_amount = ?, payment_method = ?, "
                                            "receipt_path = ?, notes = ? WHERE id = ?"));
        stmt.bind_all(expense.business_id, expense.date, expense.category, expense.description, expense.amount,
                      expense.vat_amount, expense.payment_method, expense.receipt_path, expense.notes, expense.id);
        LEDGRIN_CHECK(stmt.run());
        if (lines) LEDGRIN_CHECK(replace_expense_lines(conn, expense.id, *lines));
        return tx.commit();
    });
}

}  // namespace commands::expenses
