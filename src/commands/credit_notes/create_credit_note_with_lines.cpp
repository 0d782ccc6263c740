/*
 * Creates a draft credit note with its lines against an existing invoice. The request's own values
 * are checked first; then, in one transaction, the parties are copied from the invoice, the totals
 * are computed, and date and total are held against that invoice. Only after those checks is a
 * number drawn, and the header and its lines are inserted before the commit.
 */
#include "commands/credit_notes/create_credit_note_with_lines.h"

#include <charconv>

#include "commands/amount_checks.h"
#include "commands/credit_notes/credit_notes.h"
#include "commands/credit_notes/status.h"
#include "commands/document_checks.h"
#include "database/row_reader.h"
#include "database/row_writer.h"
#include "util/clock.h"
#include "util/numbers.h"
#include "util/uuid.h"

namespace commands::credit_notes {

using ledgrin::Err;
using ledgrin::Result;

namespace {

// Who the credit note concerns, taken from the invoice and not from the request, so the two
// documents cannot name different parties.
struct InvoiceParties {
    std::string company_id;
    std::string business_id;
    types::OptText contact_id;
};

// Every failure here gives the same kInvoiceNotFound, whether the query fails or a column cannot
// be read. A missing contact is no failure, as contact_id is optional.
Result<InvoiceParties> read_parties(db::Connection& conn, const std::string& invoice_id) {
    auto stmt =
        db::single_row(conn, "SELECT company_id, business_id, contact_id FROM invoices WHERE id = ?", invoice_id);
    if (!stmt.ok()) return Err(credit_notes::kInvoiceNotFound);
    auto company = db::columns::text(*stmt, 0, "company_id");
    auto business = db::columns::text(*stmt, 1, "business_id");
    auto contact = db::columns::opt_text(*stmt, 2, "contact_id");
    if (!company.ok() || !business.ok() || !contact.ok()) return Err(credit_notes::kInvoiceNotFound);
    return InvoiceParties{*company, *business, *contact};
}

// Advances the company's counter for the year inside the database, then
// reads it back: two creations can never receive the same number.
Result<std::string> next_credit_note_number(db::Connection& conn, const std::string& company_id, int year) {
    // The first credit note of a company in a year inserts 1; later ones add 1 to the stored
    // value. A last_number of 7 for 2031 becomes 8, which gives CN-2031-0008. The upsert needs a
    // unique key on (company_id, year).
    LEDGRIN_TRY(auto bump, conn.prepare(
        "INSERT INTO credit_note_sequences (company_id, year, last_number) VALUES (?, ?, 1) "
        "ON CONFLICT (company_id, year) DO UPDATE SET last_number = last_number + 1"));
    LEDGRIN_CHECK(bump.bind_all(company_id, year).run());
    LEDGRIN_TRY(auto read, db::single_row(conn, "SELECT last_number FROM credit_note_sequences "
                                                "WHERE company_id = ? AND year = ?", company_id, year));
    LEDGRIN_TRY(int64_t counter, db::columns::int64(read, 0, "last_number"));
    return "CN-" + util::zero_padded(year, 4) + "-" + util::zero_padded(counter, 4);
}

}  // namespace

Result<types::CreditNote> create_credit_note_with_lines(database::DatabaseState& state,
                                                        const CreateCreditNoteRequest& request) {
    return state.with_db([&](db::Connection& conn) -> Result<types::CreditNote> {
        // These two checks need only the request, so they run before a transaction is opened.
        LEDGRIN_CHECK(credit_notes::validate_credit_note_lines(request.lines));
        LEDGRIN_CHECK(require_real_date(request.credit_note_date, "Creditnotadatum"));
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(auto parties, read_parties(conn, request.original_invoice_id));
        // The totals the page sent with the lines are not used. One line of 1.5 × 333 cents at 21%
        // gives 499.5, rounded to 500, plus 105 VAT, so amounts.total is 605.
        LEDGRIN_TRY(auto amounts, document_figures(line_values(request.lines)));
        LEDGRIN_CHECK(credit_notes::ensure_credit_note_date_not_before_invoice(conn, request.original_invoice_id,
                                                                               request.credit_note_date));
        LEDGRIN_CHECK(credit_notes::ensure_credit_within_invoice_total(conn, request.original_invoice_id,
                                                                       std::nullopt, amounts.total));
        // One reading of the clock gives both the number's year and created_at.
        const util::TimePoint now = util::now();
        // The year is that of the local clock, not of credit_note_date, while created_at is in
        // UTC. At 00:30 on 1 January in a UTC+1 zone the number carries the new year and
        // created_at still shows 31 December.
        const std::string year_text = util::format_local(now, "%Y");
        int year = 0;
        std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
        types::CreditNote cn{
            .id = util::new_uuid_v4(),
            .company_id = parties.company_id,
            .business_id = parties.business_id,
            .contact_id = parties.contact_id,
            .original_invoice_id = request.original_invoice_id,
            .credit_note_number = {},
            .credit_note_date = request.credit_note_date,
            .status = CreditNoteStatus::kDraft,
            .subtotal = amounts.subtotal,
            .vat_total = amounts.vat_total,
            .total = amounts.total,
            .sent_at = std::nullopt,
            .notes = request.notes,
            .created_at = util::rfc3339_utc(now),
        };
        LEDGRIN_TRY(cn.credit_note_number, next_credit_note_number(conn, cn.company_id, year));
        LEDGRIN_CHECK(db::insert_row(conn, "credit_notes", cn));
        // line_totals holds one entry per request line in the same order, so the two lists must be
        // passed on unsorted and unfiltered.
        LEDGRIN_CHECK(credit_notes::insert_credit_note_lines(conn, cn.id, request.lines, amounts.line_totals));
        // The counter's step is committed together with the note and its lines, so a creation that
        // fails earlier does not commit a used number.
        LEDGRIN_CHECK(tx.commit());
        return cn;
    });
}

}  // namespace commands::credit_notes
