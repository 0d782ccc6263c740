#include "commands/credit_notes/update_credit_note.h"

#include "commands/credit_notes/credit_notes.h"
#include "commands/credit_notes/status.h"
#include "commands/document_checks.h"
#include "database/row_reader.h"

namespace commands::credit_notes {

using ledgrin::Err;
using ledgrin::Status;

Status update_credit_note(database::DatabaseState& state, const UpdateCreditNoteRequest& request) {
    return state.with_db([&](db::Connection& conn) -> Status {
        std::string status;
        std::string invoice_id;
        {
            auto stmt =
                db::single_row(conn, "SELECT status, original_invoice_id FROM credit_notes WHERE id = ?", request.id);
            if (!stmt.ok()) return Err(credit_notes::kNotFound);
            auto s = db::columns::text(*stmt, 0, "status");
            auto inv = db::columns::text(*stmt, 1, "original_invoice_id");
            if (!s.ok() || !inv.ok()) return Err(credit_notes::kNotFound);
            status = *s;
            invoice_id = *inv;
        }
        if (status == CreditNoteStatus::kSent) return Err("Een verzonden creditnota kan niet meer worden bewerkt.");
        LEDGRIN_CHECK(require_real_date(request.credit_note_date, "Creditnotadatum"));
        LEDGRIN_CHECK(
            credit_notes::ensure_credit_note_date_not_before_invoice(conn, invoice_id, request.credit_note_date));
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE credit_notes SET credit_note_date = ?, notes = ? WHERE id = ?"));
        return stmt.bind_all(request.credit_note_date, request.notes, request.id).run();
    });
}

}  // namespace commands::credit_notes
