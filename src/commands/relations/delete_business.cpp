#include "commands/relations/delete_business.h"

namespace commands::relations {

using ledgrin::Err;
using ledgrin::Ok;

namespace {

// Every row that would block the cascade, so the user gets our refusal
// rather than the engine's foreign-key message.
constexpr const char* kReferences =
    "SELECT EXISTS (SELECT 1 FROM invoices WHERE business_id = ?1)"
    " OR EXISTS (SELECT 1 FROM offertes WHERE business_id = ?1)"
    " OR EXISTS (SELECT 1 FROM expenses WHERE business_id = ?1)"
    " OR EXISTS (SELECT 1 FROM credit_notes WHERE business_id = ?1)"
    " OR EXISTS (SELECT 1 FROM invoices WHERE contact_id IN"
    " (SELECT id FROM business_contacts WHERE business_id = ?1))"
    " OR EXISTS (SELECT 1 FROM offertes WHERE contact_id IN"
    " (SELECT id FROM business_contacts WHERE business_id = ?1))"
    " OR EXISTS (SELECT 1 FROM credit_notes WHERE contact_id IN"
    " (SELECT id FROM business_contacts WHERE business_id = ?1))";

}  // namespace

ledgrin::Status delete_business(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        LEDGRIN_TRY(auto check, conn.prepare(kReferences));
        check.bind(1, id);
        LEDGRIN_TRY(const bool row, check.step());
        if (row && check.int64(0) != 0) return Err(kBusinessInUse);
        // The contact persons go with the relation through the cascade.
        LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM businesses WHERE id = ?1"));
        del.bind(1, id);
        LEDGRIN_CHECK(del.run());
        return Ok();
    });
}

}  // namespace commands::relations
