#include "commands/gone_records.h"

namespace commands {

ledgrin::Status update_stored(db::Connection& conn, db::Statement& update, const char* gone) {
    LEDGRIN_CHECK(update.run());
    // SQLite counts a matched row even when its values stay equal, so zero means no row matched.
    // Read the count before another statement runs.
    if (conn.changes() == 0) return ledgrin::Err(gone);
    return ledgrin::Ok();
}

}  // namespace commands
