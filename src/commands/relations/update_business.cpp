/*
 * Overwrites the editable columns of one relation with a single UPDATE keyed on its id, after the
 * same name and payment term checks that creating a relation makes.
 */
#include "commands/relations/update_business.h"

#include <string>

#include "commands/document_checks.h"
#include "commands/gone_records.h"
#include "commands/relations/businesses.h"

namespace commands::relations {

ledgrin::Status update_business(database::DatabaseState& state, const types::Business& b) {
    LEDGRIN_TRY(const std::string name, types::require_non_empty(b.name, relations::kNameLabel));
    LEDGRIN_CHECK(require_payment_term(b.payment_term));
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        // The numbers follow the argument order of bind_all below: ?1 is the checked name, ?15 the
        // id in the WHERE clause. A column added in one list needs the same position in the other,
        // or values land in the wrong columns.
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE businesses SET name = ?1, trade_name = ?2, legal_form = ?3, "
                                            "address = ?4, country = ?5, vat_number = ?6, kvk_number = ?7, "
                                            "website = ?8, email = ?9, phone = ?10, payment_term = ?11, "
                                            "is_customer = ?12, is_supplier = ?13, notes = ?14 WHERE id = ?15"));
        stmt.bind_all(name, b.trade_name, b.legal_form, b.address, b.country, b.vat_number, b.kvk_number, b.website,
                      b.email, b.phone, b.payment_term, b.is_customer, b.is_supplier, b.notes, b.id);
        return update_stored(conn, stmt, kBusinessGone);
    });
}

}  // namespace commands::relations
