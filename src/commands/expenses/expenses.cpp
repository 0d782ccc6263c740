/*
 * Lists expenses, stamps one as paid, deletes one together with its receipt file, and checks the
 * values of an expense before it is stored. The database work runs inside state.with_db on the
 * connection it hands over. Deletion has two stages: the row goes in a transaction that also
 * yields the receipt path, and the file follows only after the commit, so a failed delete leaves
 * the file alone.
 */
#include "commands/expenses/expenses.h"

#include <optional>
#include <system_error>

#include "app/attachment_paths.h"
#include "commands/amount_checks.h"
#include "commands/document_checks.h"
#include "commands/gone_records.h"
#include "database/database.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::expenses {

namespace fs = std::filesystem;
using ledgrin::Ok;
using ledgrin::Result;

Result<std::vector<types::Expense>> get_expenses(database::DatabaseState& state,
                                                 const std::optional<std::string>& expense_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::Expense>> {
        // The placeholder exists only when an id was given, so the condition here and the one
        // around the bind below must stay the same.
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::Expense>() + " FROM expenses" +
                                            (expense_id ? " WHERE id = ?1" : "") + " ORDER BY date DESC"));
        if (expense_id) stmt.bind(1, *expense_id);
        return db::read_rows<types::Expense>(stmt);
    });
}

// A single UPDATE is atomic by itself, so no transaction is opened; whether the expense still
// exists shows from the number of rows changed.
ledgrin::Status mark_expense_as_paid(database::DatabaseState& state, const std::string& expense_id) {
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expenses SET paid_at = ? WHERE id = ?"));
        stmt.bind_all(util::rfc3339_utc_now(), expense_id);
        return update_stored(conn, stmt, kExpenseGone);
    });
}

namespace {

// Removes the receipt when its path is a safe one; every failure is silent.
void remove_receipt(const fs::path& data_folder, const std::string& receipt_path) {
    auto target = app::resolve_attachment(data_folder, receipt_path);
    if (!target.ok()) return;
    // The error_code overloads keep these calls from throwing. The folder test matters because
    // fs::remove would also delete an empty folder.
    std::error_code ec;
    // Never a folder: a receipt is a file (or a link, which goes by itself).
    if (fs::is_directory(fs::symlink_status(*target, ec))) return;
    fs::remove(*target, ec);
}

}  // namespace

ledgrin::Status delete_expense(const app::AppHandle& app, database::DatabaseState& state, const std::string& id) {
    auto receipt = state.with_db([&](db::Connection& conn) -> Result<std::optional<std::string>> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        std::optional<std::string> path;
        // A receipt that cannot be read counts as none; the row still goes.
        if (auto select = conn.prepare("SELECT receipt_path FROM expenses WHERE id = ?"); select.ok()) {
            select->bind(1, id);
            if (auto row = select->step(); row.ok() && *row) path = select->opt_text(0);
        }
        LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM expenses WHERE id = ?"));
        del.bind(1, id);
        // An id that matches no row is no error for DELETE: the path stays empty and the command
        // answers Ok.
        LEDGRIN_CHECK(del.run());
        LEDGRIN_CHECK(tx.commit());
        return path;
    });
    if (!receipt.ok()) return std::move(receipt).take_error();
    if (!*receipt) return Ok();
    // The deletion is already committed here, so this error concerns the file step alone and does
    // not mean the expense was kept.
    if (!app.config_dir()) return ledgrin::Err(database::kNoConfigDir);
    auto folder = app::find_data_folder(app);
    if (folder.ok()) remove_receipt(*folder, **receipt);
    return Ok();
}

// The first check that fails decides the answer; the Dutch labels tell the shared checks which
// field is meant. An expense without a receipt skips the path check.
ledgrin::Status check_expense(const types::Expense& expense) {
    LEDGRIN_CHECK(require_real_date(expense.date, "Datum"));
    LEDGRIN_CHECK(require_amount(expense.amount, "Bedrag"));
    LEDGRIN_CHECK(require_amount(expense.vat_amount, "Btw-bedrag"));
    if (expense.receipt_path) LEDGRIN_CHECK(app::check_stored_path(*expense.receipt_path));
    return Ok();
}

}  // namespace commands::expenses
