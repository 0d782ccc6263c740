#include "commands/relations/create_business.h"

#include <string>

#include "commands/relations/businesses.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::relations {

using ledgrin::Result;

Result<types::Business> create_business(database::DatabaseState& state, const types::Business& business) {
    LEDGRIN_TRY(std::string name, types::require_non_empty(business.name, relations::kNameLabel));
    return state.with_db([&](db::Connection& conn) -> Result<types::Business> {
        types::Business stored = business;
        stored.id = util::new_uuid_v4();
        stored.name = std::move(name);
        stored.created_at = util::rfc3339_utc_now();
        LEDGRIN_TRY(auto stmt, conn.prepare(std::string("INSERT INTO businesses (") + relations::kColumns +
                                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                                            "?14, ?15, ?16, ?17, ?18)"));
        stmt.bind_all(stored.id, stored.company_id, stored.name, stored.trade_name, stored.legal_form,
                      stored.address, stored.country, stored.vat_number, stored.kvk_number, stored.website,
                      stored.email, stored.phone, stored.payment_term, stored.is_customer, stored.is_supplier,
                      stored.notes, stored.is_active, stored.created_at);
        LEDGRIN_CHECK(stmt.run());
        return stored;
    });
}

}  // namespace commands::relations
