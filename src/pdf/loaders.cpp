#include "pdf/loaders.h"

#include <limits>

#include "commands/db_columns.h"
#include "commands/offertes/offertes.h"
#include "util/clock.h"

namespace pdf {

using ledgrin::Err;
using ledgrin::Result;
using types::OptText;
namespace col = commands::columns;

namespace {

// created_at stands before logo_size and logo_alignment: the reader maps by
// position.
constexpr const char* kCompanySql =
    "SELECT id, name, trade_name, legal_form, address, country, kvk_number, vat_number, iban, bic, "
    "default_payment_term, is_kor, logo_path, email, phone, date_format, currency, currency_symbol, "
    "decimal_separator, thousands_separator, primary_color, secondary_color, accent_color, invoice_template, "
    "COALESCE(hide_company_name_in_invoice, 0), invoice_font, created_at, logo_size, logo_alignment "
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

OptText lenient_text(const db::Statement& s, int c) {
    if (s.column_type(c) != SQLITE_TEXT) return std::nullopt;
    return s.text(c);
}

OptText lenient_non_empty_text(const db::Statement& s, int c) {
    OptText v = lenient_text(s, c);
    if (v && v->empty()) return std::nullopt;
    return v;
}

std::optional<int32_t> lenient_int32(const db::Statement& s, int c) {
    if (s.column_type(c) != SQLITE_INTEGER) return std::nullopt;
    const int64_t v = s.int64(c);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

bool lenient_flag(const db::Statement& s, int c) {
    return s.column_type(c) == SQLITE_INTEGER && s.int64(c) != 0;
}

// Prepares the statement, binds the one id and steps to its first row.
Result<db::Statement> single_row(db::Connection& conn, const std::string& sql, const std::string& id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    stmt.bind(1, id);
    LEDGRIN_TRY(const bool row, stmt.step());
    if (!row) return Err(kNoRows);
    return stmt;
}

Result<types::Company> map_company_row(const db::Statement& s) {
    types::Company c;
    LEDGRIN_TRY(c.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(c.name, col::text(s, 1, "name"));
    c.trade_name = lenient_text(s, 2);
    LEDGRIN_TRY(c.legal_form, col::text(s, 3, "legal_form"));
    LEDGRIN_TRY(c.address, col::text(s, 4, "address"));
    LEDGRIN_TRY(c.country, col::text(s, 5, "country"));
    c.kvk_number = lenient_text(s, 6);
    c.vat_number = lenient_text(s, 7);
    c.iban = lenient_text(s, 8);
    c.bic = lenient_text(s, 9);
    LEDGRIN_TRY(c.default_payment_term, col::int32(s, 10, "default_payment_term"));
    LEDGRIN_TRY(c.is_kor, col::boolean(s, 11, "is_kor"));
    c.logo_path = lenient_text(s, 12);
    c.email = lenient_text(s, 13);
    c.phone = lenient_text(s, 14);
    LEDGRIN_TRY(c.date_format, col::text(s, 15, "date_format"));
    LEDGRIN_TRY(c.currency, col::text(s, 16, "currency"));
    LEDGRIN_TRY(c.currency_symbol, col::text(s, 17, "currency_symbol"));
    LEDGRIN_TRY(c.decimal_separator, col::text(s, 18, "decimal_separator"));
    LEDGRIN_TRY(c.thousands_separator, col::text(s, 19, "thousands_separator"));
    c.primary_color = lenient_text(s, 20);
    c.secondary_color = lenient_text(s, 21);
    c.accent_color = lenient_text(s, 22);
    c.invoice_template = lenient_text(s, 23);
    c.hide_company_name_in_invoice = lenient_flag(s, 24);
    c.invoice_font = lenient_non_empty_text(s, 25);
    LEDGRIN_TRY(c.created_at, col::text(s, 26, "created_at"));
    c.logo_size = lenient_int32(s, 27);
    c.logo_alignment = lenient_non_empty_text(s, 28);
    return c;
}

Result<types::Business> map_business_row(const db::Statement& s) {
    types::Business b;
    LEDGRIN_TRY(b.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(b.company_id, col::text(s, 1, "company_id"));
    LEDGRIN_TRY(b.name, col::text(s, 2, "name"));
    b.trade_name = lenient_text(s, 3);
    b.legal_form = lenient_text(s, 4);
    b.address = lenient_text(s, 5);
    b.country = lenient_text(s, 6);
    b.vat_number = lenient_text(s, 7);
    b.kvk_number = lenient_text(s, 8);
    b.website = lenient_text(s, 9);
    b.email = lenient_text(s, 10);
    b.phone = lenient_text(s, 11);
    b.payment_term = lenient_int32(s, 12);
    LEDGRIN_TRY(b.is_customer, col::boolean(s, 13, "is_customer"));
    LEDGRIN_TRY(b.is_supplier, col::boolean(s, 14, "is_supplier"));
    b.notes = lenient_text(s, 15);
    LEDGRIN_TRY(b.is_active, col::boolean(s, 16, "is_active"));
    LEDGRIN_TRY(b.created_at, col::text(s, 17, "created_at"));
    return b;
}

Result<types::Invoice> map_invoice_row(const db::Statement& s) {
    types::Invoice i;
    LEDGRIN_TRY(i.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(i.company_id, col::text(s, 1, "company_id"));
    LEDGRIN_TRY(i.business_id, col::text(s, 2, "business_id"));
    i.contact_id = lenient_text(s, 3);
    LEDGRIN_TRY(i.invoice_number, col::text(s, 4, "invoice_number"));
    LEDGRIN_TRY(i.invoice_date, col::text(s, 5, "invoice_date"));
    LEDGRIN_TRY(i.due_date, col::text(s, 6, "due_date"));
    LEDGRIN_TRY(i.status, col::text(s, 7, "status"));
    LEDGRIN_TRY(i.subtotal, col::int64(s, 8, "subtotal"));
    LEDGRIN_TRY(i.vat_total, col::int64(s, 9, "vat_total"));
    LEDGRIN_TRY(i.total, col::int64(s, 10, "total"));
    i.paid_at = lenient_text(s, 11);
    i.sent_at = lenient_text(s, 12);
    i.notes = lenient_text(s, 13);
    LEDGRIN_TRY(i.created_at, col::text(s, 14, "created_at"));
    return i;
}

Result<types::CreditNote> map_credit_note_row(const db::Statement& s) {
    types::CreditNote n;
    LEDGRIN_TRY(n.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(n.company_id, col::text(s, 1, "company_id"));
    LEDGRIN_TRY(n.business_id, col::text(s, 2, "business_id"));
    n.contact_id = lenient_text(s, 3);
    LEDGRIN_TRY(n.original_invoice_id, col::text(s, 4, "original_invoice_id"));
    LEDGRIN_TRY(n.credit_note_number, col::text(s, 5, "credit_note_number"));
    LEDGRIN_TRY(n.credit_note_date, col::text(s, 6, "credit_note_date"));
    LEDGRIN_TRY(n.status, col::text(s, 7, "status"));
    LEDGRIN_TRY(n.subtotal, col::int64(s, 8, "subtotal"));
    LEDGRIN_TRY(n.vat_total, col::int64(s, 9, "vat_total"));
    LEDGRIN_TRY(n.total, col::int64(s, 10, "total"));
    n.sent_at = lenient_text(s, 11);
    n.notes = lenient_text(s, 12);
    LEDGRIN_TRY(n.created_at, col::text(s, 13, "created_at"));
    return n;
}

Result<types::Offerte> map_offerte_row(const db::Statement& s) {
    types::Offerte o;
    LEDGRIN_TRY(o.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(o.company_id, col::text(s, 1, "company_id"));
    LEDGRIN_TRY(o.business_id, col::text(s, 2, "business_id"));
    o.contact_id = lenient_text(s, 3);
    LEDGRIN_TRY(o.offerte_number, col::text(s, 4, "offerte_number"));
    LEDGRIN_TRY(o.offerte_date, col::text(s, 5, "offerte_date"));
    LEDGRIN_TRY(o.valid_until, col::text(s, 6, "valid_until"));
    LEDGRIN_TRY(o.status, col::text(s, 7, "status"));
    LEDGRIN_TRY(o.effective_status, col::text(s, 8, "effective_status"));
    o.subject = lenient_text(s, 9);
    o.intro_text = lenient_text(s, 10);
    o.outro_text = lenient_text(s, 11);
    LEDGRIN_TRY(o.subtotal, col::int64(s, 12, "subtotal"));
    LEDGRIN_TRY(o.vat_total, col::int64(s, 13, "vat_total"));
    LEDGRIN_TRY(o.total, col::int64(s, 14, "total"));
    o.invoice_id = lenient_text(s, 15);
    o.notes = lenient_text(s, 16);
    o.archived_at = lenient_text(s, 17);
    LEDGRIN_TRY(o.created_at, col::text(s, 18, "created_at"));
    LEDGRIN_TRY(o.updated_at, col::text(s, 19, "updated_at"));
    return o;
}

// The three line tables share one layout: id, parent id, description,
// quantity, unit price, VAT rate, total, created_at.
template <class Line>
Result<Line> map_line_row(const db::Statement& s, OptText Line::*parent) {
    Line l;
    l.id = lenient_text(s, 0);
    l.*parent = lenient_text(s, 1);
    LEDGRIN_TRY(l.description, col::text(s, 2, "description"));
    LEDGRIN_TRY(l.quantity, col::real(s, 3, "quantity"));
    LEDGRIN_TRY(l.unit_price, col::int64(s, 4, "unit_price"));
    LEDGRIN_TRY(l.vat_rate, col::real(s, 5, "vat_rate"));
    LEDGRIN_TRY(l.total, col::int64(s, 6, "total"));
    l.created_at = lenient_text(s, 7);
    return l;
}

template <class Line>
Result<std::vector<Line>> load_lines(db::Connection& conn, const char* table, const char* parent_column,
                                     OptText Line::*parent, const std::string& parent_id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(std::string("SELECT id, ") + parent_column +
                                        ", description, quantity, unit_price, vat_rate, total, created_at FROM " +
                                        table + " WHERE " + parent_column + " = ? ORDER BY created_at"));
    stmt.bind(1, parent_id);
    std::vector<Line> lines;
    for (;;) {
        LEDGRIN_TRY(const bool row, stmt.step());
        if (!row) break;
        LEDGRIN_TRY(auto line, map_line_row<Line>(stmt, parent));
        lines.push_back(std::move(line));
    }
    return lines;
}

Result<types::BusinessContact> map_contact_row(const db::Statement& s) {
    types::BusinessContact c;
    LEDGRIN_TRY(c.id, col::text(s, 0, "id"));
    LEDGRIN_TRY(c.business_id, col::text(s, 1, "business_id"));
    c.gender = lenient_text(s, 2);
    LEDGRIN_TRY(c.first_name, col::text(s, 3, "first_name"));
    c.middle_name = lenient_text(s, 4);
    LEDGRIN_TRY(c.last_name, col::text(s, 5, "last_name"));
    c.role = lenient_text(s, 6);
    c.email = lenient_text(s, 7);
    c.phone = lenient_text(s, 8);
    LEDGRIN_TRY(c.is_primary, col::boolean(s, 9, "is_primary"));
    LEDGRIN_TRY(c.receives_invoices, col::boolean(s, 10, "receives_invoices"));
    c.notes = lenient_text(s, 11);
    c.created_at = lenient_text(s, 12);
    return c;
}

Result<types::Company> load_company(db::Connection& conn, const std::string& id) {
    LEDGRIN_TRY(auto stmt, single_row(conn, kCompanySql, id));
    return map_company_row(stmt);
}

Result<types::Business> load_business(db::Connection& conn, const std::string& id) {
    LEDGRIN_TRY(auto stmt, single_row(conn, kBusinessSql, id));
    return map_business_row(stmt);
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
    contact.middle_name = lenient_text(*stmt, 1);
    contact.last_name = *last;
    std::string name = contact_full_name(contact);
    if (is_blank(name)) return std::nullopt;
    return name;
}

Result<std::vector<types::BusinessContact>> load_business_contacts(db::Connection& conn,
                                                                   const std::string& business_id) {
    LEDGRIN_TRY(auto stmt, conn.prepare(kContactSql));
    stmt.bind(1, business_id);
    std::vector<types::BusinessContact> contacts;
    for (;;) {
        LEDGRIN_TRY(const bool row, stmt.step());
        if (!row) break;
        LEDGRIN_TRY(auto contact, map_contact_row(stmt));
        contacts.push_back(std::move(contact));
    }
    return contacts;
}

Result<InvoiceRenderData> load_invoice_render_data(db::Connection& conn, const std::string& invoice_id) {
    InvoiceRenderData d;
    {
        LEDGRIN_TRY(auto stmt, single_row(conn, kInvoiceSql, invoice_id));
        LEDGRIN_TRY(d.invoice, map_invoice_row(stmt));
    }
    LEDGRIN_TRY(d.company, load_company(conn, d.invoice.company_id));
    LEDGRIN_TRY(d.business, load_business(conn, d.invoice.business_id));
    d.contact_name = resolve_contact_name(conn, d.invoice.contact_id);
    LEDGRIN_TRY(d.lines, load_lines<types::InvoiceLine>(conn, "invoice_lines", "invoice_id",
                                                        &types::InvoiceLine::invoice_id, invoice_id));
    return d;
}

Result<CreditNoteRenderData> load_credit_note_render_data(db::Connection& conn, const std::string& credit_note_id) {
    CreditNoteRenderData d;
    {
        LEDGRIN_TRY(auto stmt, single_row(conn, kCreditNoteSql, credit_note_id));
        LEDGRIN_TRY(d.credit_note, map_credit_note_row(stmt));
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
    LEDGRIN_TRY(auto lines, load_lines<types::CreditNoteLine>(conn, "credit_note_lines", "credit_note_id",
                                                              &types::CreditNoteLine::credit_note_id, credit_note_id));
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
        if (!row) return Err(kNoRows);
        LEDGRIN_TRY(d.offerte, map_offerte_row(stmt));
    }
    LEDGRIN_TRY(d.company, load_company(conn, d.offerte.company_id));
    LEDGRIN_TRY(d.business, load_business(conn, d.offerte.business_id));
    d.contact_name = resolve_contact_name(conn, d.offerte.contact_id);
    LEDGRIN_TRY(d.lines, load_lines<types::OfferteLine>(conn, "offerte_lines", "offerte_id",
                                                        &types::OfferteLine::offerte_id, offerte_id));
    return d;
}

}  // namespace pdf
