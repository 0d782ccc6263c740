#include "commands/invoices/invoices.h"

#include <sqlite3.h>

#include "commands/invoices/status.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace commands::invoices {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

constexpr const char* kNotFound = "Factuur niet gevonden.";
constexpr const char* kOnlyDraftsDeletable =
    "Alleen concept-facturen kunnen worden verwijderd. Verzonden of betaalde facturen moeten worden geannuleerd of "
    "gecrediteerd.";

}  // namespace

Result<types::Invoice> read_invoice(const db::Statement& s) { return db::read_row<types::Invoice>(s); }

Result<std::vector<types::Invoice>> get_invoices(database::DatabaseState& state) {
    return state.with_db([](db::Connection& conn) -> Result<std::vector<types::Invoice>> {
        LEDGRIN_TRY(auto stmt, conn.prepare(
            "SELECT id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, "
            "CASE WHEN status = 'sent' AND date(due_date) < date(?) THEN 'overdue' ELSE status END, "
            "subtotal, vat_total, total, paid_at, sent_at, notes, created_at "
            "FROM invoices ORDER BY invoice_date DESC"));
        stmt.bind(1, util::local_date_today());
        std::vector<types::Invoice> out;
        for (;;) {
            LEDGRIN_TRY(bool row, stmt.step());
            if (!row) break;
            LEDGRIN_TRY(auto inv, read_invoice(stmt));
            out.push_back(std::move(inv));
        }
        return out;
    });
}

Status delete_invoice(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        {
            auto stmt = conn.prepare("SELECT status FROM invoices WHERE id = ?");
            if (!stmt.ok()) return Err(kNotFound);
            stmt->bind(1, id);
            auto row = stmt->step();
            if (!row.ok() || !*row) return Err(kNotFound);
            auto status = db::columns::text(*stmt, 0, "status");
            if (!status.ok()) return Err(kNotFound);
            if (*status != InvoiceStatus::kDraft && *status != InvoiceStatus::kCancelled)
                return Err(kOnlyDraftsDeletable);
        }
        LEDGRIN_TRY(auto unlink, conn.prepare("UPDATE offertes SET invoice_id = NULL WHERE invoice_id = ?"));
        LEDGRIN_CHECK(unlink.bind(1, id).run());
        // A credit note still referring to the invoice fails this delete; the
        // transaction then puts the quote link back.
        LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM invoices WHERE id = ?"));
        LEDGRIN_CHECK(del.bind(1, id).run());
        return tx.commit();
    });
}

}  // namespace commands::invoices
