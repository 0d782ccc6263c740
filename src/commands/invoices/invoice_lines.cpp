#include "commands/invoices/invoice_lines.h"

#include "commands/invoices/invoices.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::invoices {

using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

Result<std::vector<types::InvoiceLine>> get_invoice_lines(database::DatabaseState& state,
                                                          const std::string& invoice_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::InvoiceLine>> {
        return db::read_lines<types::InvoiceLine>(conn, "invoice_lines", invoice_id, db::Optionals::Required);
    });
}

Status insert_invoice_lines(db::Connection& conn, const std::string& invoice_id,
                            const std::vector<types::InvoiceLine>& lines) {
    if (lines.empty()) return Ok();
    LEDGRIN_TRY(auto stmt, conn.prepare(
        "INSERT INTO invoice_lines (id, invoice_id, description, quantity, unit_price, vat_rate, total, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const auto& line : lines) {
        LEDGRIN_CHECK(stmt.reset());
        stmt.bind_all(util::new_uuid_v4(), invoice_id, line.description, line.quantity, line.unit_price,
                      line.vat_rate, line.total, util::rfc3339_utc_now());
        LEDGRIN_CHECK(stmt.run());
    }
    return Ok();
}

}  // namespace commands::invoices
