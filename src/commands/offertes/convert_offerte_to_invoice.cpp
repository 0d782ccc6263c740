/*
 * Converts an accepted quote by reading it, filling an invoice record from it, storing that with
 * copies of the lines, and writing the invoice's id back on the quote. One transaction spans all
 * of this, so a refusal at any step leaves neither an invoice nor a link. The quote's state is
 * tested twice: on the row as first read, which gives the fitting refusal, and again in the update
 * that sets the link.
 */
#include "commands/offertes/convert_offerte_to_invoice.h"

#include "commands/amount_checks.h"
#include "commands/document_checks.h"
#include "commands/invoices/invoice_lines.h"
#include "commands/invoices/invoice_numbering.h"
#include "commands/invoices/invoices.h"
#include "commands/invoices/status.h"
#include "commands/offertes/offerte_lines.h"
#include "commands/offertes/offertes.h"
#include "commands/offertes/status.h"
#include "database/row_reader.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// What the conversion needs from the quote. The invoice in it is only partly filled: its id,
// number, dates, status and creation time are set later.
struct Source {
    std::string status;
    types::OptText invoice_id;
    types::Invoice invoice;  // the parties, amounts and notes the invoice takes over
};

Result<Source> read_source(db::Connection& conn, const std::string& offerte_id) {
    auto stmt = db::single_row(conn, "SELECT status, company_id, business_id, contact_id, subtotal, vat_total, total, "
                                     "notes, invoice_id FROM offertes WHERE id = ?", offerte_id);
    if (!stmt.ok()) return Err(offertes::kOfferteNotFound);
    Source s;
    // The column indexes follow the order of the SELECT list above, so a change to that list has
    // to be carried through here.
    LEDGRIN_TRY(s.status, db::columns::text(*stmt, 0, "status"));
    LEDGRIN_TRY(s.invoice.company_id, db::columns::text(*stmt, 1, "company_id"));
    LEDGRIN_TRY(s.invoice.business_id, db::columns::text(*stmt, 2, "business_id"));
    LEDGRIN_TRY(s.invoice.contact_id, db::columns::opt_text(*stmt, 3, "contact_id"));
    LEDGRIN_TRY(s.invoice.subtotal, db::columns::int64(*stmt, 4, "subtotal"));
    LEDGRIN_TRY(s.invoice.vat_total, db::columns::int64(*stmt, 5, "vat_total"));
    LEDGRIN_TRY(s.invoice.total, db::columns::int64(*stmt, 6, "total"));
    LEDGRIN_TRY(s.invoice.notes, db::columns::opt_text(*stmt, 7, "notes"));
    LEDGRIN_TRY(s.invoice_id, db::columns::opt_text(*stmt, 8, "invoice_id"));
    return s;
}

// The quote's lines as the invoice's: the same values, new ids.
std::vector<types::InvoiceLine> as_invoice_lines(const std::vector<types::OfferteLine>& lines) {
    // Only the values are copied; the tie to the new invoice comes from the id handed to
    // insert_invoice_lines.
    std::vector<types::InvoiceLine> out;
    out.reserve(lines.size());
    for (const auto& line : lines)
        out.push_back({.description = line.description, .quantity = line.quantity, .unit_price = line.unit_price,
                       .vat_rate = line.vat_rate, .total = line.total});
    return out;
}

}  // namespace

Result<types::Invoice> convert_offerte_to_invoice(database::DatabaseState& state, const std::string& offerte_id,
                                                  const std::optional<std::string>& due_date) {
    return state.with_db([&](db::Connection& conn) -> Result<types::Invoice> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(Source source, read_source(conn, offerte_id));
        // The stored status is compared here, not the effective one for today's date that
        // delete_offerte goes by.
        if (source.status != OfferteStatus::kGeaccepteerd) return Err(kOnlyAccepted);
        if (source.invoice_id) return Err(kAlreadyConverted);
        const bool due_date_sent = due_date && !due_date->empty();
        if (due_date_sent) LEDGRIN_CHECK(require_real_date(*due_date, "Vervaldatum"));

        // One clock reading serves the invoice date, the computed due date and the timestamps, so
        // a conversion around midnight can't mix two days.
        const util::Moment now = util::moment_now();
        // Moved from, so source.invoice must not be read below this line.
        types::Invoice inv = std::move(source.invoice);
        inv.id = util::new_uuid_v4();
        LEDGRIN_TRY(inv.invoice_number, invoices::next_invoice_number(conn));
        inv.invoice_date = now.date;
        if (due_date_sent) {
            inv.due_date = *due_date;
        } else {
            LEDGRIN_TRY(int64_t days, invoices::payment_term_days(conn, inv.business_id, inv.company_id));
            // The term is counted in days from the invoice date: 14 days from 2026-01-20 gives
            // 2026-02-03. A term that leads outside the range of dates ends in kDueDateOutOfRange.
            LEDGRIN_TRY(inv.due_date, util::add_days(now.date, days, kDueDateOutOfRange));
        }
        inv.status = invoices::InvoiceStatus::kDraft;
        inv.created_at = now.timestamp;
        LEDGRIN_TRY(auto lines, offertes::lines_of(conn, offerte_id));
        // The invoice takes the quote's figures as they are stored; one kept
        // from before the bounds held would make an invoice no editor can save.
        LEDGRIN_CHECK(require_document_amounts(inv.subtotal, inv.vat_total, inv.total));
        // The last check before the first insert; it runs on the quote's lines before they are
        // turned into invoice lines.
        LEDGRIN_CHECK(check_sent_lines(line_values(lines)));
        // The invoice row goes in ahead of its lines and of the link on the quote, which both
        // refer to its id.
        LEDGRIN_CHECK(invoices::insert_invoice(conn, inv));
        LEDGRIN_CHECK(invoices::insert_invoice_lines(conn, inv.id, as_invoice_lines(lines)));

        // Takes only a quote that is still accepted and unlinked, so the
        // invoice above is kept only when this conversion is the one.
        LEDGRIN_TRY(auto link, conn.prepare("UPDATE offertes SET invoice_id = ?1, updated_at = ?2 WHERE id = ?3 "
                                            "AND invoice_id IS NULL AND status = 'geaccepteerd'"));
        LEDGRIN_CHECK(link.bind_all(inv.id, now.timestamp, offerte_id).run());
        // A count of 0 means that the conditions in the WHERE clause no longer held. Returning
        // before the commit drops the invoice and lines inserted above.
        if (conn.changes() != 1) return Err(kAlreadyConverted);
        LEDGRIN_CHECK(offertes::record_event(conn, offerte_id, "offerte_converted_to_invoice", std::nullopt, inv.id,
                                             now.timestamp));
        LEDGRIN_CHECK(tx.commit());
        return inv;
    });
}

}  // namespace commands::offertes
