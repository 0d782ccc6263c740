/*
 * Checks the name and payment term first, then inserts a completed copy of the sent relation
 * inside with_db, so refused input never reaches the database.
 */
#include "commands/relations/create_business.h"

#include <string>

#include "commands/document_checks.h"
#include "commands/relations/businesses.h"
#include "database/row_writer.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::relations {

using ledgrin::Result;

Result<types::Business> create_business(database::DatabaseState& state, const types::Business& business) {
    LEDGRIN_TRY(std::string name, types::require_non_empty(business.name, relations::kNameLabel));
    LEDGRIN_CHECK(require_payment_term(business.payment_term));
    return state.with_db([&](db::Connection& conn) -> Result<types::Business> {
        types::Business stored = business;
        stored.id = util::new_uuid_v4();
        // `name` is captured by reference and moved from here, so later code must read
        // `stored.name` instead.
        stored.name = std::move(name);
        stored.created_at = util::rfc3339_utc_now();
        LEDGRIN_CHECK(db::insert_row(conn, "businesses", stored));
        return stored;
    });
}

}  // namespace commands::relations
