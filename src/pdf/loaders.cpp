/*
 * Collects from the database what one printed invoice, credit note or offerte needs. Each load
 * function reads the document's own row first, because the ids in it lead to the company, the
 * business and the contact, and then reads the lines by the document's id. A missing company or
 * business makes the load fail, while a contact that can't be found just leaves the name out.
 */
#include "pdf/loaders.h"

#include "database/row_reader.h"
#include "util/clock.h"

namespace pdf {

using ledgrin::Result;
namespace col = db::columns;

namespace {

// The documents read stored rows leniently: an optional field holding a value
// of another kind prints as absent instead of failing the document.
constexpr db::Optionals kLenient = db::Optionals::Lenient;

// The table name becomes part of the SQL text, so it has to be a constant from the code; the id is
// bound as a value. R supplies the column list and must belong to that table.
template <class R>
Result<R> load_by_id(db::Connection& conn, const char* table, const std::string& id) {
    return db::read_single<R>(conn, kLenient,
                              "SELECT " + db::column_list<R>() + " FROM " + table + " WHERE id = ?", id);
}

// Blank means whatever require_non_empty rejects; its message is not used, hence the empty one.
bool is_blank(const std::string& text) { return !types::require_non_empty(text, "").ok(); }

}  // namespace

std::string contact_full_name(const types::BusinessContact& contact) {
    std::string name;
    // An absent middle name becomes a null pointer and is skipped like a blank part, so no double
    // space appears: "Ann" and "Lee" give "Ann Lee". When every part is blank the result is empty,
    // which callers have to expect.
    for (const std::string* part : {&contact.first_name, contact.middle_name ? &*contact.middle_name : nullptr,
                                    &contact.last_name}) {
        if (!part || is_blank(*part)) continue;
        if (!name.empty()) name += ' ';
        name += *part;
    }
    return name;
}

// Every failure, from a missing row to an unreadable name, ends as no name instead of an error, so
// a deleted contact doesn't stop a document from printing.
std::optional<std::string> resolve_contact_name(db::Connection& conn, const std::optional<std::string>& contact_id) {
    if (!contact_id) return std::nullopt;
    auto stmt = db::single_row(conn, "SELECT first_name, middle_name, last_name FROM business_contacts WHERE id = ?",
                               *contact_id);
    if (!stmt.ok()) return std::nullopt;
    types::BusinessContact contact;
    // The numbers follow the column order of the query above. First and last name must be readable
    // as text; the middle name is read leniently and may be absent.
    auto first = col::text(*stmt, 0, "first_name");
    auto last = col::text(*stmt, 2, "last_name");
    if (!first.ok() || !last.ok()) return std::nullopt;
    contact.first_name = *first;
    contact.middle_name = col::lenient_text(*stmt, 1);
    contact.last_name = *last;
    std::string name = contact_full_name(contact);
    // Turns an empty name into an absent one, so callers have one case to test.
    if (is_blank(name)) return std::nullopt;
    return name;
}

Result<std::vector<types::BusinessContact>> load_business_contacts(db::Connection& conn,
                                                                   const std::string& business_id) {
    // The descending order puts primary contacts first; the others follow by last name, then first
    // name.
    LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::BusinessContact>() +
                                        " FROM business_contacts WHERE business_id = ? "
                                        "ORDER BY is_primary DESC, last_name, first_name"));
    stmt.bind(1, business_id);
    return db::read_rows<types::BusinessContact>(stmt, kLenient);
}

Result<InvoiceRenderData> load_invoice_render_data(db::Connection& conn, const std::string& invoice_id) {
    InvoiceRenderData d;
    LEDGRIN_TRY(d.invoice, load_by_id<types::Invoice>(conn, "invoices", invoice_id));
    LEDGRIN_TRY(d.company, load_by_id<types::Company>(conn, "companies", d.invoice.company_id));
    LEDGRIN_TRY(d.business, load_by_id<types::Business>(conn, "businesses", d.invoice.business_id));
    d.contact_name = resolve_contact_name(conn, d.invoice.contact_id);
    LEDGRIN_TRY(d.lines, db::read_lines<types::InvoiceLine>(conn, "invoice_lines", invoice_id, kLenient));
    return d;
}

Result<CreditNoteRenderData> load_credit_note_render_data(db::Connection& conn, const std::string& credit_note_id) {
    CreditNoteRenderData d;
    LEDGRIN_TRY(d.credit_note, load_by_id<types::CreditNote>(conn, "credit_notes", credit_note_id));
    {
        // The original invoice must exist, as its number and date are taken from here. The braces
        // end the statement's life before the next queries run.
        LEDGRIN_TRY(auto stmt, db::single_row(conn, "SELECT invoice_number, invoice_date FROM invoices WHERE id = ?",
                                              d.credit_note.original_invoice_id));
        LEDGRIN_TRY(d.original_invoice_number, col::text(stmt, 0, "invoice_number"));
        LEDGRIN_TRY(d.original_invoice_date, col::text(stmt, 1, "invoice_date"));
    }
    LEDGRIN_TRY(d.company, load_by_id<types::Company>(conn, "companies", d.credit_note.company_id));
    LEDGRIN_TRY(d.business, load_by_id<types::Business>(conn, "businesses", d.credit_note.business_id));
    d.contact_name = resolve_contact_name(conn, d.credit_note.contact_id);
    LEDGRIN_TRY(auto lines,
                db::read_lines<types::CreditNoteLine>(conn, "credit_note_lines", credit_note_id, kLenient));
    // Converted to invoice lines, so that code working on the lines of either document deals with
    // one type.
    d.lines = credit_note_lines_as_invoice_lines(lines);
    return d;
}

Result<OfferteRenderData> load_offerte_render_data(db::Connection& conn, const std::string& offerte_id) {
    OfferteRenderData d;
    // Today's date is bound first and the id second, hence ?2; swapping them would look for an
    // offerte whose id is a date. The extra value is also why load_by_id, which binds the id
    // alone, doesn't serve here.
    LEDGRIN_TRY(d.offerte, db::read_single<types::Offerte>(
                               conn, kLenient, "SELECT " + db::column_list<types::Offerte>() +
                               " FROM offertes WHERE id = ?2", util::local_date_today(), offerte_id));
    LEDGRIN_TRY(d.company, load_by_id<types::Company>(conn, "companies", d.offerte.company_id));
    LEDGRIN_TRY(d.business, load_by_id<types::Business>(conn, "businesses", d.offerte.business_id));
    d.contact_name = resolve_contact_name(conn, d.offerte.contact_id);
    LEDGRIN_TRY(d.lines, db::read_lines<types::OfferteLine>(conn, "offerte_lines", offerte_id, kLenient));
    return d;
}

}  // namespace pdf
