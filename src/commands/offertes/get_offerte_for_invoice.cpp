/*
 * Looks up which quote an invoice was converted from, by the link that the conversion leaves on
 * the quote.
 */
#include "commands/offertes/get_offerte_for_invoice.h"

#include "commands/offertes/offertes.h"
#include "database/row_reader.h"

namespace commands::offertes {

using ledgrin::Result;

Result<std::optional<OfferteOrigin>> get_offerte_for_invoice(database::DatabaseState& state,
                                                             const std::string& invoice_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::optional<OfferteOrigin>> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT id, offerte_number FROM offertes WHERE invoice_id = ? LIMIT 1"));
        stmt.bind(1, invoice_id);
        LEDGRIN_TRY(bool row, stmt.step());
        // An invoice that came from no quote is an ordinary case: the answer is a success with an
        // empty optional, and errors are left for a failing query or column read.
        if (!row) return std::optional<OfferteOrigin>{};
        OfferteOrigin origin;
        LEDGRIN_TRY(origin.offerte_id, db::columns::text(stmt, 0, "id"));
        LEDGRIN_TRY(origin.offerte_number, db::columns::text(stmt, 1, "offerte_number"));
        return std::optional<OfferteOrigin>(std::move(origin));
    });
}

}  // namespace commands::offertes
