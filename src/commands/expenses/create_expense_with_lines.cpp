#include "commands/expenses/create_expense_with_lines.h"

#include "commands/amount_checks.h"
#include "commands/expenses/expense_lines.h"
#include "commands/expenses/expenses.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::expenses {

ledgrin::Result<types::Expense> create_expense_with_lines(database::DatabaseState& state,
                                                          const CreateExpenseRequest& request) {
    LEDGRIN_CHECK(expenses::check_expense(request.expense));
    LEDGRIN_CHECK(check_sent_lines(line_values(request.lines)));
    return state.with_db([&](db::Connection& conn) -> ledgrin::Result<types::Expense> {
        types::Expense stored = request.expense;
        stored.id = util::new_uuid_v4();
        stored.paid_at.reset();
        stored.created_at = util::rfc3339_utc_now();

        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO expenses (id, company_id, business_id, date, description, "
                                            "amount, vat_amount, category, payment_method, receipt_path, notes, "
                                            "paid_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        stmt.bind_all(stored.id, stored.company_id, stored.business_id, stored.date, stored.description,
                      stored.amount, stored.vat_amount, stored.category, stored.payment_method, stored.receipt_path,
                      stored.notes, stored.paid_at, stored.created_at);
        LEDGRIN_CHECK(stmt.run());
        LEDGRIN_CHECK(expenses::insert_lines(conn, stored.id, request.lines));
        LEDGRIN_CHECK(tx.commit());
        return stored;
    });
}

}  // namespace commands::expenses
