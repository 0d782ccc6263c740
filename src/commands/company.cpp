/*
 * Reads and updates the company record, the settings row that holds identity, number formatting
 * and invoice design. Both directions depend on position: read_company takes the columns in the
 * order of kSelect, and update_company binds its values in the order of the placeholders in
 * kUpdate. Core columns are read strictly and fail the whole read, while a few design settings
 * fall back to absent or false. On the way back most optional texts pass through null_if_empty, so
 * an empty field and a missing one end up the same in the table.
 */
#include "commands/company.h"

#include <limits>

#include "commands/db_columns.h"

namespace commands::company {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using types::OptText;

namespace {

// created_at stands before logo_size and logo_alignment here; the row is read
// by position.
constexpr const char* kSelect =
    "SELECT id, name, trade_name, legal_form, address, country, kvk_number, vat_number, iban, bic, "
    "default_payment_term, is_kor, logo_path, email, phone, date_format, currency, currency_symbol, "
    "decimal_separator, thousands_separator, primary_color, secondary_color, accent_color, invoice_template, "
    "hide_company_name_in_invoice, invoice_font, created_at, logo_size, logo_alignment FROM companies LIMIT 1";

// ?1 to ?27 are the new values and ?28 selects the row, matching the argument order of bind_all in
// update_company. A column added in the middle shifts every later number and must shift the
// arguments too. created_at is not in the list, so an update leaves it as it was.
constexpr const char* kUpdate =
    "UPDATE companies SET name = ?1, trade_name = ?2, legal_form = ?3, address = ?4, country = ?5, "
    "kvk_number = ?6, vat_number = ?7, iban = ?8, bic = ?9, default_payment_term = ?10, is_kor = ?11, "
    "logo_path = ?12, email = ?13, phone = ?14, date_format = ?15, currency = ?16, currency_symbol = ?17, "
    "decimal_separator = ?18, thousands_separator = ?19, primary_color = ?20, secondary_color = ?21, "
    "accent_color = ?22, invoice_template = ?23, hide_company_name_in_invoice = ?24, invoice_font = ?25, "
    "logo_size = ?26, logo_alignment = ?27 WHERE id = ?28";

// The design settings were added to the table later and are written by
// several versions of the page; an odd value there must not lock the user
// out of the settings screen, so they read as absent or false instead.
OptText lenient_text(const db::Statement& row, int col) {
    // The type is tested before the value is fetched, because SQLite converts on request: a stored
    // number 12 would otherwise come back as the text "12" instead of reading as absent.
    if (row.column_type(col) != SQLITE_TEXT) return std::nullopt;
    std::string v = row.text(col);
    // This undoes what update_company does with invoice_font, which is stored as an empty text
    // when absent.
    if (v.empty()) return std::nullopt;
    return v;
}

// Only a non-zero integer is true. NULL, a real or a text such as "true" reads as false.
bool lenient_flag(const db::Statement& row, int col) {
    return row.column_type(col) == SQLITE_INTEGER && row.int64(col) != 0;
}

// The range is tested on the 64-bit value before the cast: 2147483648 reads as absent rather than
// turning into a negative size.
std::optional<int32_t> lenient_int32(const db::Statement& row, int col) {
    if (row.column_type(col) != SQLITE_INTEGER) return std::nullopt;
    const int64_t v = row.int64(col);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(v);
}

// The numbers are positions in kSelect, counted from 0, and the names are passed along with them.
// Moving a column in the query without changing its number here would put one field's value into
// another.
Result<types::Company> read_company(const db::Statement& row) {
    namespace c = commands::columns;
    types::Company co;
    LEDGRIN_TRY(co.id, c::text(row, 0, "id"));
    LEDGRIN_TRY(co.name, c::text(row, 1, "name"));
    LEDGRIN_TRY(co.trade_name, c::opt_text(row, 2, "trade_name"));
    LEDGRIN_TRY(co.legal_form, c::text(row, 3, "legal_form"));
    LEDGRIN_TRY(co.address, c::text(row, 4, "address"));
    LEDGRIN_TRY(co.country, c::text(row, 5, "country"));
    LEDGRIN_TRY(co.kvk_number, c::opt_text(row, 6, "kvk_number"));
    LEDGRIN_TRY(co.vat_number, c::opt_text(row, 7, "vat_number"));
    LEDGRIN_TRY(co.iban, c::opt_text(row, 8, "iban"));
    LEDGRIN_TRY(co.bic, c::opt_text(row, 9, "bic"));
    LEDGRIN_TRY(co.default_payment_term, c::int32(row, 10, "default_payment_term"));
    LEDGRIN_TRY(co.is_kor, c::boolean(row, 11, "is_kor"));
    LEDGRIN_TRY(co.logo_path, c::opt_text(row, 12, "logo_path"));
    LEDGRIN_TRY(co.email, c::opt_text(row, 13, "email"));
    LEDGRIN_TRY(co.phone, c::opt_text(row, 14, "phone"));
    LEDGRIN_TRY(co.date_format, c::text(row, 15, "date_format"));
    LEDGRIN_TRY(co.currency, c::text(row, 16, "currency"));
    LEDGRIN_TRY(co.currency_symbol, c::text(row, 17, "currency_symbol"));
    LEDGRIN_TRY(co.decimal_separator, c::text(row, 18, "decimal_separator"));
    LEDGRIN_TRY(co.thousands_separator, c::text(row, 19, "thousands_separator"));
    LEDGRIN_TRY(co.primary_color, c::opt_text(row, 20, "primary_color"));
    LEDGRIN_TRY(co.secondary_color, c::opt_text(row, 21, "secondary_color"));
    LEDGRIN_TRY(co.accent_color, c::opt_text(row, 22, "accent_color"));
    LEDGRIN_TRY(co.invoice_template, c::opt_text(row, 23, "invoice_template"));
    // Columns 24, 25, 27 and 28 are read without LEDGRIN_TRY, since the lenient readers have no
    // failure to report.
    co.hide_company_name_in_invoice = lenient_flag(row, 24);
    co.invoice_font = lenient_text(row, 25);
    // created_at sits at 26, between invoice_font at 25 and logo_size at 27, as in kSelect.
    LEDGRIN_TRY(co.created_at, c::text(row, 26, "created_at"));
    co.logo_size = lenient_int32(row, 27);
    co.logo_alignment = lenient_text(row, 28);
    return co;
}

// With one sign for both, every amount typed later would be read ten to a
// hundred times too large ("1,50" becomes 150).
constexpr const char* kEqualSeparators =
    "Het decimaalscheidingsteken en het duizendtalscheidingsteken mogen niet gelijk zijn.";

// Absent and empty optional texts are both stored as NULL.
OptText null_if_empty(const OptText& v) {
    // Only a text of length zero becomes NULL; a single space is stored as it is.
    if (!v || v->empty()) return std::nullopt;
    return v;
}

}  // namespace

Result<types::Company> get_company(database::DatabaseState& state) {
    return state.with_db([](db::Connection& conn) -> Result<types::Company> {
        LEDGRIN_TRY(auto stmt, conn.prepare(kSelect));
        LEDGRIN_TRY(const bool row, stmt.step());
        // An empty table is an error and not a blank company, so the caller can tell a missing
        // record from one with empty fields.
        if (!row) return Err("Query returned no rows");
        return read_company(stmt);
    });
}

// The separators are compared before the database is touched, so a refused update changes nothing.
// Two empty separators are equal as well and are refused too.
ledgrin::Status update_company(database::DatabaseState& state, const types::Company& co) {
    if (co.decimal_separator == co.thousands_separator) return Err(kEqualSeparators);
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto stmt, conn.prepare(kUpdate));
        // invoice_font is never NULL: absent means the standard font, stored
        // as an empty text.
        stmt.bind_all(co.name, null_if_empty(co.trade_name), co.legal_form, co.address, co.country,
                      null_if_empty(co.kvk_number), null_if_empty(co.vat_number), null_if_empty(co.iban),
                      null_if_empty(co.bic), co.default_payment_term, co.is_kor, null_if_empty(co.logo_path),
                      null_if_empty(co.email), null_if_empty(co.phone), co.date_format, co.currency,
                      co.currency_symbol, co.decimal_separator, co.thousands_separator,
                      null_if_empty(co.primary_color), null_if_empty(co.secondary_color),
                      null_if_empty(co.accent_color), null_if_empty(co.invoice_template),
                      co.hide_company_name_in_invoice, co.invoice_font.value_or(std::string()), co.logo_size,
                      null_if_empty(co.logo_alignment), co.id);
        LEDGRIN_CHECK(stmt.run());
        return Ok();
    });
}

}  // namespace commands::company
