/*
 * Stores a new status for a credit note with one UPDATE, and a sending time along with it when the
 * note becomes sent.
 */
#include "commands/credit_notes/update_credit_note_status.h"

#include "commands/credit_notes/status.h"
#include "commands/gone_records.h"
#include "util/clock.h"

namespace commands::credit_notes {

using ledgrin::Status;

Status update_credit_note_status(database::DatabaseState& state, const std::string& credit_note_id,
                                 const std::string& status) {
    return state.with_db([&](db::Connection& conn) -> Status {
        if (status == CreditNoteStatus::kSent) {
            // The current time is bound on each sending, but COALESCE stores it only while sent_at
            // is NULL.
            LEDGRIN_TRY(auto stmt,
                        conn.prepare("UPDATE credit_notes SET status = ?, sent_at = COALESCE(sent_at, ?) WHERE id = ?"));
            return update_stored(conn, stmt.bind_all(status, util::rfc3339_utc_now(), credit_note_id),
                                 kCreditNoteGone);
        }
        // Leaves sent_at out, so a reopened note keeps its time.
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE credit_notes SET status = ? WHERE id = ?"));
        return update_stored(conn, stmt.bind_all(status, credit_note_id), kCreditNoteGone);
    });
}

}  // namespace commands::credit_notes
