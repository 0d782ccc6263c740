/*
 * Reads and writes the two default quote texts as columns of the company row, where intro_text and
 * outro_text map to default_offerte_intro and default_offerte_outro.
 */
#include "commands/offertes/offerte_defaults.h"

#include "commands/gone_records.h"
#include "commands/offertes/offertes.h"
#include "database/row_reader.h"

namespace commands::offertes {

using ledgrin::Err;
using ledgrin::Result;
using ledgrin::Status;

Result<OfferteDefaults> get_offerte_defaults(database::DatabaseState& state) {
    return state.with_db([&](db::Connection& conn) -> Result<OfferteDefaults> {
        LEDGRIN_TRY(auto stmt,
                    db::single_row(conn, "SELECT default_offerte_intro, default_offerte_outro FROM companies LIMIT 1"));
        OfferteDefaults out;
        // The indexes 0 and 1 follow the order of the SELECT list, so a column added in front
        // shifts them.
        LEDGRIN_TRY(out.intro_text, db::columns::opt_text(stmt, 0, "default_offerte_intro"));
        LEDGRIN_TRY(out.outro_text, db::columns::opt_text(stmt, 1, "default_offerte_outro"));
        return out;
    });
}

Status update_offerte_defaults(database::DatabaseState& state, const std::optional<std::string>& intro_text,
                               const std::optional<std::string>& outro_text) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto stmt,
                    conn.prepare("UPDATE companies SET default_offerte_intro = ?1, default_offerte_outro = ?2"));
        // An UPDATE that matches no row still succeeds in SQLite; update_stored turns that case
        // into kCompanyGone.
        return update_stored(conn, stmt.bind_all(intro_text, outro_text), kCompanyGone);
    });
}

}  // namespace commands::offertes
