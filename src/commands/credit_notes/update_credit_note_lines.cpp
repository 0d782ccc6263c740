#include "commands/credit_notes/update_credit_note_lines.h"

#include "commands/amount_checks.h"
#include "commands/credit_notes/credit_notes.h"
#include "commands/credit_notes/status.h"
#include "database/row_reader.h"
#include "database/row_writer.h"

namespace commands::credit_notes {

using ledgrin::Err;
using ledgrin::Status;

Status update_credit_note_lines(database::DatabaseState& state, const std::string& credit_note_id,
                                const std::vector<types::CreditNoteLine>& lines) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(std::string status, credit_notes::stored_status(conn, credit_note_id));
        if (status == CreditNoteStatus::kSent) return Err("De regels van een verzonden creditnota kunnen niet meer worden bewerkt.");
        LEDGRIN_CHECK(credit_notes::validate_credit_note_lines(lines));
        LEDGRIN_TRY(auto amounts, document_figures(line_values(lines)));
        std::string invoice_id;
        {
            LEDGRIN_TRY(auto stmt, db::single_row(conn, "SELECT original_invoice_id FROM credit_notes WHERE id = ?",
                                                  credit_note_id));
            LEDGRIN_TRY(invoice_id, db::columns::text(stmt, 0, "original_invoice_id"));
        }
        LEDGRIN_CHECK(
            credit_notes::ensure_credit_within_invoice_total(conn, invoice_id, credit_note_id, amounts.total));
        LEDGRIN_CHECK(db::delete_lines<types::CreditNoteLine>(conn, "credit_note_lines", credit_note_id));
        LEDGRIN_CHECK(credit_notes::insert_credit_note_lines(conn, credit_note_id, lines, amounts.line_totals));
        LEDGRIN_TRY(auto upd, conn.prepare("UPDATE credit_notes SET subtotal = ?, vat_total = ?, total = ? WHERE id = ?"));
        LEDGRIN_CHECK(upd.bind_all(amounts.subtotal, amounts.vat_total, amounts.total, credit_note_id).run());
        return tx.commit();
    });
}

}  // namespace commands::credit_notes
