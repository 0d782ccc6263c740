/*
 * Reads the company profile and writes it back as a whole. update_company first checks the payment
 * term and the separators, which needs no database, then runs a single UPDATE, and after its
 * success tells data_folder that the logo is in use. Many optional texts pass through
 * null_if_empty on the way, so that an unset value has one stored form; invoice_font is the
 * exception.
 */
#include "commands/relations/company.h"

#include "commands/data_folder/unsaved_copies.h"
#include "commands/document_checks.h"
#include "commands/gone_records.h"
#include "database/row_reader.h"

namespace commands::relations {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using types::OptText;

namespace {

// The numbers follow the order of the arguments to bind_all in update_company, with the id last as
// ?28; a column put in between means renumbering the text and moving the arguments alike.
constexpr const char* kUpdate =
    "UPDATE companies SET name = ?1, trade_name = ?2, legal_form = ?3, address = ?4, country = ?5, "
    "kvk_number = ?6, vat_number = ?7, iban = ?8, bic = ?9, default_payment_term = ?10, is_kor = ?11, "
    "logo_path = ?12, email = ?13, phone = ?14, date_format = ?15, currency = ?16, currency_symbol = ?17, "
    "decimal_separator = ?18, thousands_separator = ?19, primary_color = ?20, secondary_color = ?21, "
    "accent_color = ?22, invoice_template = ?23, hide_company_name_in_invoice = ?24, invoice_font = ?25, "
    "logo_size = ?26, logo_alignment = ?27 WHERE id = ?28";

// With one sign for both, every amount typed later would be read ten to a
// hundred times too large ("1,50" becomes 150).
constexpr const char* kEqualSeparators =
    "Het decimaalscheidingsteken en het duizendtalscheidingsteken mogen niet gelijk zijn.";

// Absent and empty optional texts are both stored as NULL.
OptText null_if_empty(const OptText& v) {
    // Empty means zero characters: a text of spaces is kept as it is.
    if (!v || v->empty()) return std::nullopt;
    return v;
}

}  // namespace

Result<types::Company> get_company(database::DatabaseState& state) {
    return state.with_db([](db::Connection& conn) -> Result<types::Company> {
        return db::read_single<types::Company>(
            conn, db::Optionals::AsStored, "SELECT " + db::column_list<types::Company>() + " FROM companies LIMIT 1");
    });
}

ledgrin::Status update_company(const app::AppHandle& app, database::DatabaseState& state, const types::Company& co) {
    LEDGRIN_CHECK(require_payment_term(co.default_payment_term));
    // Both separators set to '.' are refused here, before any write; '.' and ',' pass in either
    // order.
    if (co.decimal_separator == co.thousands_separator) return Err(kEqualSeparators);
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        // Fields bound without null_if_empty, such as address and currency, are stored as sent, an
        // empty text included.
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
        // An unknown id must be refused before keep_stored_copy runs, or a failed save would
        // already have changed the note for its logo.
        LEDGRIN_CHECK(update_stored(conn, stmt, kCompanyGone));
        data_folder::keep_stored_copy(app, co.logo_path);
        return Ok();
    });
}

}  // namespace commands::relations
