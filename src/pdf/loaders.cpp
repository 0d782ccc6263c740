#include "pdf/loaders.h"

#include "commands/offertes/offertes.h"
#include "database/row_reader.h"
#include "util/clock.h"

namespace pdf {

using ledgrin::Err;
using ledgrin::Result;
namespace col = db::columns;

namespace {

constexpr const char* kCompanySql =
    "SELECT id, name, trade_name, legal_form, address, country, kvk_number, vat_number, iban, bic, "
    "default_payment_term, is_kor, logo_path, email, phone, date_format, currency, currency_symbol, "
    "decimal_separator, thousands_separator, primary_color, secondary_color, accent_color, invoice_template, "
    "COALESCE(hide_company_name_in_invoice, 0), invoice_font, logo_size, logo_alignment, created_at "
    "FROM companies WHERE id = ?";

constexpr const char* kBusinessSql =
    "SELECT id, company_id, name, trade_name, legal_form, address, country, vat_number, kvk_number, website, "
    "email, phone, payment_term, is_customer, is_supplier, notes, is_active, created_at FROM businesses WHERE id = ?";

constexpr const char* kInvoiceSql =
    "SELECT id, company_id, business_id, contact_id, invoice_number, invoice_date, due_date, status, subtotal, "
    "vat_total, total, paid_at, sent_at, notes, created_at FROM invoices WHERE id = ?";

constexpr const char* kCreditNoteSql =
    "SELECT id, company_id, business_id, contact_id, original_invoice_id, credit_note_number, credit_note_date, "
    "status, subtotal, vat_total, total, sent_at, notes, created_at FROM credit_notes WHERE id = ?";

constexpr const char* kContactSql =
    "SELECT id, business_id, gender, first_name, middle_name, last_name, role, email, phone, is_primary, "
    "receives_invoices, notes, created_at FROM business_contacts WHERE business_id = ? "
    "ORDER BY is_primary DESC, last_name, first_name";

// Prepares the statement, binds the one id and steps to its first row.
Result<db::Statement> single_row(db::Connection& conn, const std::string& sql, const std::string& id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    stmt.bind(1, id);
    LEDGRIN_TRY(const bool row, stmt.step());
    if (!row) return Err(db::kNoRows);
    return stmt;
}

// The documents read stored rows leniently: an optional field holding a value
// of another kind prints as absent instead of failing the document.
template <class R>
Result<R> read_document_row(const db::Statement& s) {
    return db::read_row<R>(s, db::Optionals::Lenient);
}

template <class Line>
Result<std::vector<Line>> load_lines(db::Connection& conn, const char* table, const char* parent_column,
                                     const std::string& parent_id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(std::string("SELECT id, ") + parent_column +
                                        ", description, quantity, unit_price, vat_rate, total, created_at FROM " +
                                        table + " WHERE " + parent_column + " = ? ORDER BY created_at"));
    stmt.bind(1, parent_id);
    return db::read_rows<Line>(stmt, db::Optionals::Lenient);
}

Result<types::Company> load_company(db::Connection& conn, const std::string& id) {
    LEDGRIN_TRY(auto stmt, single_row(conn, kCompanySql, id));
    return read_document_row<types::Company>(stmt);
}

Result<types::Business> load_business(db::Connection& conn, const std::string& id) {
    LEDGRIN_TRY(auto stmt, single_row(conn, kBusinessSql, id));
    return read_document_row<types::Business>(stmt);
}

bool is_blank(const std::string& text) { return !types::require_non_empty(text, "").ok(); }

}  // namespace

std::string contact_full_name(const types::BusinessContact& contact) {
    std::string name;
    for (const std::string* part : {&contact.first_name, contact.middle_name ? &*contact.middle_name : nullptr,
                                    &contact.last_name}) {
        if (!part || is_blank(*part)) continue;
        if (!name.empty()) name += ' ';
        name += *part;
    }
    return name;
}

std::optional<std::string> resolve_contact_name(db::Connection& conn, const std::optional<std::string>& contact_id) {
    if (!contact_id) return std::nullopt;
    auto stmt = single_row(conn, "SELECT first_name, middle_name, last_name FROM business_contacts WHERE id = ?",
                           *contact_id);
    if (!stmt.ok()) return std::nullopt;
    types::BusinessContact contact;
    auto first = col::text(*stmt, 0, "first_name");
    auto last = col::text(*stmt, 2, "last_name");
    if (!first.ok() || !last.ok()) return std::nullopt;
    contact.first_name = *first;
    contact.middle_name = col::lenient_text(*stmt, 1);
    contact.last_name = *last;
    std::string name = contact_full_name(contact);
    if (is_blank(name)) return std::nullopt;
    return name;
}

Result<std::vector<types::BusinessContact>> load_business_contacts(db::Connection& conn,
                                                                   const std::string& business_id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(kContactSql));
    stmt.bind(1, business_id);
    return db::read_rows<types::BusinessContact>(stmt, db::Optionals::Lenient);
}

Result<InvoiceRenderData> load_invoice_render_data(db::Connection& conn, const std::string& invoice_id) {
    InvoiceRenderData d;
    {
        LEDGRIN_TRY(auto stmt, single_row(conn, kInvoiceSql, invoice_id));
        LEDGRIN_TRY(d.invoice, read_document_row<types::Invoice>(stmt));
    }
    LEDGRIN_TRY(d.company, load_company(conn, d.invoice.company_id));
    LEDGRIN_TRY(d.business, load_business(conn, d.invoice.business_id));
    d.contact_name = resolve_contact_name(conn, d.invoice.contact_id);
    LEDGRIN_TRY(d.lines, load_lines<types::InvoiceLine>(conn, "invoice_lines", "invoice_id", invoice_id));
    return d;
}

Result<CreditNoteRenderData> load_credit_note_render_data(db::Connection& conn, const std::string& credit_note_id) {
    CreditNoteRenderData d;
    {
        LEDGRIN_TRY(auto stmt, single_row(conn, kCreditNoteSql, credit_note_id));
        LEDGRIN_TRY(d.credit_note, read_document_row<types::CreditNote>(stmt));
    }
    {
        LEDGRIN_TRY(auto stmt, single_row(conn, "SELECT invoice_number, invoice_date FROM invoices WHERE id = ?",
                                          d.credit_note.original_invoice_id));
        LEDGRIN_TRY(d.original_invoice_number, col::text(stmt, 0, "invoice_number"));
        LEDGRIN_TRY(d.original_invoice_date, col::text(stmt, 1, "invoice_date"));
    }
    LEDGRIN_TRY(d.company, load_company(conn, d.credit_note.company_id));
    LEDGRIN_TRY(d.business, load_business(conn, d.credit_note.business_id));
    d.contact_name = resolve_contact_name(conn, d.credit_note.contact_id);
    LEDGRIN_TRY(auto lines,
                load_lines<types::CreditNoteLine>(conn, "credit_note_lines", "credit_note_id", credit_note_id));
    d.lines = credit_note_lines_as_invoice_lines(lines);
    return d;
}

Result<OfferteRenderData> load_offerte_render_data(db::Connection& conn, const std::string& offerte_id) {
    OfferteRenderData d;
    {
        LEDGRIN_TRY(auto stmt, conn.prepare(std::string("SELECT ") + commands::offertes::kOfferteColumns +
                                            " FROM offertes WHERE id = ?2"));
        stmt.bind(1, util::local_date_today());
        stmt.bind(2, offerte_id);
        LEDGRIN_TRY(const bool row, stmt.step());
        if (!row) return Err(db::kNoRows);
        LEDGRIN_TRY(d.offerte, read_document_row<types::Offerte>(stmt));
    }
    LEDGRIN_TRY(d.company, load_company(conn, d.offerte.company_id));
    LEDGRIN_TRY(d.business, load_business(conn, d.offerte.business_id));
    d.contact_name = resolve_contact_name(conn, d.offerte.contact_id);
    LEDGRIN_TRY(d.lines, load_lines<types::OfferteLine>(conn, "offerte_lines", "offerte_id", offerte_id));
    return d;
}

}  // namespace pdf
