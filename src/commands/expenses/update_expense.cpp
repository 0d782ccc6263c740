#include "commands/expenses/update_expense.h"

#include "app/attachment_paths.h"
#include "commands/amount_checks.h"
#include "commands/data_folder/unsaved_copies.h"
#include "commands/expenses/expenses.h"
#include "commands/expenses/update_expense_lines.h"
#include "commands/gone_records.h"
#include "database/row_reader.h"

namespace commands::expenses {

using ledgrin::Err;
using ledgrin::Ok;

ledgrin::Status require_unpaid(db::Connection& conn, const std::string& expense_id) {
    LEDGRIN_TRY(auto stmt, stored_row(conn, kExpenseGone, "SELECT paid_at FROM expenses WHERE id = ?", expense_id));
    if (!stmt.is_null(0)) return Err(kPaidExpense);
    return Ok();
}

namespace {

// The receipt an edit drops or replaces is noted as a copy no record may name
// before the edit is stored: the page removes it once the save has answered,
// and should the end of the program come first, the clean-up then does. Noted
// and the edit not stored, the record still names it, and it stays.
void note_dropped_receipt(const app::AppHandle& app, db::Connection& conn, const types::Expense& expense) {
    auto stmt = db::single_row(conn, "SELECT receipt_path FROM expenses WHERE id = ?", expense.id);
    if (!stmt.ok()) return;
    const auto stored = stmt->opt_text(0);
    if (!stored || stored == expense.receipt_path) return;
    if (auto folder = app::find_data_folder(app); folder.ok())
        data_folder::note_unsaved_copy(app, *folder, *stored);
}

}  // namespace

ledgrin::Status update_expense(const app::AppHandle& app, database::DatabaseState& state,
                               const types::Expense& expense,
                               const std::optional<std::vector<types::ExpenseLine>>& lines) {
    LEDGRIN_CHECK(expenses::check_expense(expense));
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_CHECK(require_unpaid(conn, expense.id));
        if (lines) LEDGRIN_CHECK(check_sent_lines(line_values(*lines)));
        note_dropped_receipt(app, conn, expense);
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expenses SET business_id = ?, date = ?, category = ?, "
                                            "description = ?, amount = ?, vat_amount = ?, payment_method = ?, "
                                            "receipt_path = ?, notes = ? WHERE id = ?"));
        stmt.bind_all(expense.business_id, expense.date, expense.category, expense.description, expense.amount,
                      expense.vat_amount, expense.payment_method, expense.receipt_path, expense.notes, expense.id);
        LEDGRIN_CHECK(stmt.run());
        if (lines) LEDGRIN_CHECK(replace_expense_lines(conn, expense.id, *lines));
        LEDGRIN_CHECK(tx.commit());
        data_folder::keep_stored_copy(app, expense.receipt_path);
        return Ok();
    });
}

}  // namespace commands::expenses
