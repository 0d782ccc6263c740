/*
 * Binds the shared line reader and writer to the invoice_lines table. Reading goes through the
 * database state; inserting uses the caller's connection, so that create_invoice_with_lines can
 * store the invoice row and its lines in one transaction.
 */
#include "commands/invoices/invoice_lines.h"

#include "commands/invoices/invoices.h"
#include "database/row_reader.h"
#include "database/row_writer.h"

namespace commands::invoices {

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
    return db::insert_lines(conn, "invoice_lines", invoice_id, lines);
}

}  // namespace commands::invoices
