/*
 * Reads and inserts invoice lines with hand-written SQL, mapping columns by position. Reading
 * takes its connection from the database state and collects the rows into a list; inserting reuses
 * one prepared statement on the caller's connection. The two meet in created_at, which is stamped
 * during insertion and sorted on when reading.
 */
#include "commands/db_columns.h"
#include "commands/invoice_lines.h"

#include "commands/invoices.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::invoice_lines {

using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

Result<std::vector<types::InvoiceLine>> get_invoice_lines(database::DatabaseState& state,
                                                          const std::string& invoice_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::InvoiceLine>> {
        // rowid breaks ties between lines written within one clock tick.
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "SELECT id, invoice_id, description, quantity, unit_price, vat_rate, total, created_at "
            "FROM invoice_lines WHERE invoice_id = ? ORDER BY created_at, rowid"));
        stmt.bind(1, invoice_id);
        std::vector<types::InvoiceLine> out;
        for (;;) {
            // A failing step or column read ends the call with its error, and the lines collected
            // so far are dropped.
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) break;
            types::InvoiceLine line;
            // The indexes follow the SELECT list above, so a column added or moved there must be
            // moved here as well.
            LEDGRIN_TRY(line.id, columns::text(stmt, 0, "id"));
            LEDGRIN_TRY(line.invoice_id, columns::text(stmt, 1, "invoice_id"));
            LEDGRIN_TRY(line.description, columns::text(stmt, 2, "description"));
            LEDGRIN_TRY(line.quantity, columns::real(stmt, 3, "quantity"));
            LEDGRIN_TRY(line.unit_price, columns::int64(stmt, 4, "unit_price"));
            LEDGRIN_TRY(line.vat_rate, columns::real(stmt, 5, "vat_rate"));
            LEDGRIN_TRY(line.total, columns::int64(stmt, 6, "total"));
            LEDGRIN_TRY(line.created_at, columns::text(stmt, 7, "created_at"));
            out.push_back(std::move(line));
        }
        return out;
    });
}

// Opens no transaction: when the third of five lines fails, the first two stay inserted unless the
// caller rolls back. An empty list returns before any SQL is prepared.
Status insert_invoice_lines(db::Connection& conn, const std::string& invoice_id,
                            const std::vector<types::InvoiceLine>& lines) {
    if (lines.empty()) return Ok();
    LEDGRIN_TRY(auto stmt, conn.prepare(
        "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& line : lines) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset, so
        // this comes before the bind in every round.
        LEDGRIN_CHECK(stmt.reset());
        stmt.bind_all(util::new_uuid_v4(), invoice_id, line.description, line.quantity, line.unit_price,
                      line.vat_rate, line.total, util::rfc3339_utc_now());
        LEDGRIN_CHECK(stmt.run());
    }
    return Ok();
}

}  // namespace commands::invoice_lines
