/*
 * Checks an expense and its lines before touching the database, then stores them in one
 * transaction, so neither is kept without the other.
 */
#include "commands/expenses/create_expense_with_lines.h"

#include "commands/amount_checks.h"
#include "commands/data_folder/unsaved_copies.h"
#include "commands/expenses/expense_lines.h"
#include "commands/expenses/expenses.h"
#include "database/row_writer.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::expenses {

ledgrin::Result<types::Expense> create_expense_with_lines(const app::AppHandle& app, database::DatabaseState& state,
                                                          const CreateExpenseRequest& request) {
    LEDGRIN_CHECK(expenses::check_expense(request.expense));
    LEDGRIN_CHECK(check_sent_lines(line_values(request.lines)));
    return state.with_db([&](db::Connection& conn) -> ledgrin::Result<types::Expense> {
        types::Expense stored = request.expense;
        stored.id = util::new_uuid_v4();
        // The id, payment date and creation time sent along are all replaced or dropped.
        stored.paid_at.reset();
        stored.created_at = util::rfc3339_utc_now();

        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_CHECK(db::insert_row(conn, "expenses", stored));
        // Uses the new id, so the lines belong to the row just inserted.
        LEDGRIN_CHECK(expenses::insert_lines(conn, stored.id, request.lines));
        LEDGRIN_CHECK(tx.commit());
        // Comes after the commit: if storing fails, the receipt stays noted as an unsaved copy.
        data_folder::keep_stored_copy(app, stored.receipt_path);
        return stored;
    });
}

}  // namespace commands::expenses
