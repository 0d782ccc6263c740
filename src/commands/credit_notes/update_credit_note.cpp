/*
 * Saves a credit note's date and notes, and its lines when given, in one transaction. The checks
 * all come before the first UPDATE, and an early return skips the commit. The line work is shared
 * with update_credit_note_lines.
 */
#include "commands/credit_notes/update_credit_note.h"

#include "commands/credit_notes/credit_notes.h"
#include "commands/credit_notes/update_credit_note_lines.h"
#include "commands/document_checks.h"

namespace commands::credit_notes {

using ledgrin::Status;

Status update_credit_note(database::DatabaseState& state, const UpdateCreditNoteRequest& request,
                          const std::optional<std::vector<types::CreditNoteLine>>& lines) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(std::string invoice_id,
                    credit_notes::editable_note_invoice(conn, request.id,
                                                        "Een verzonden creditnota kan niet meer worden bewerkt."));
        // Must precede the next check, which compares dates as text.
        LEDGRIN_CHECK(require_real_date(request.credit_note_date, "Creditnotadatum"));
        LEDGRIN_CHECK(
            credit_notes::ensure_credit_note_date_not_before_invoice(conn, invoice_id, request.credit_note_date));
        DocumentFigures figures;
        // An absent list leaves the lines alone, while a present but empty one is refused by the
        // line check. `figures` is filled and used only when `lines` is present.
        if (lines) {
            LEDGRIN_TRY(figures, check_replacement_lines(conn, request.id, invoice_id, *lines));
        }
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE credit_notes SET credit_note_date = ?, notes = ? WHERE id = ?"));
        LEDGRIN_CHECK(stmt.bind_all(request.credit_note_date, request.notes, request.id).run());
        if (lines) LEDGRIN_CHECK(replace_credit_note_lines(conn, request.id, *lines, figures));
        return tx.commit();
    });
}

}  // namespace commands::credit_notes
