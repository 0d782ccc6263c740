/*
 * Replaces the lines of a credit note in two steps that update_credit_note uses as well:
 * check_replacement_lines computes and checks the new amounts, then replace_credit_note_lines
 * writes them. The DocumentFigures from the first step carry the totals into the second.
 */
#include "commands/credit_notes/update_credit_note_lines.h"

#include "commands/credit_notes/credit_notes.h"
#include "database/row_writer.h"

namespace commands::credit_notes {

using ledgrin::Result;
using ledgrin::Status;

Status update_credit_note_lines(database::DatabaseState& state, const std::string& credit_note_id,
                                const std::vector<types::CreditNoteLine>& lines) {
    return state.with_db([&](db::Connection& conn) -> Status {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        LEDGRIN_TRY(std::string invoice_id,
                    credit_notes::editable_note_invoice(
                        conn, credit_note_id, "De regels van een verzonden creditnota kunnen niet meer worden bewerkt."));
        LEDGRIN_TRY(auto figures, check_replacement_lines(conn, credit_note_id, invoice_id, lines));
        LEDGRIN_CHECK(replace_credit_note_lines(conn, credit_note_id, lines, figures));
        return tx.commit();
    });
}

Result<DocumentFigures> check_replacement_lines(db::Connection& conn, const std::string& credit_note_id,
                                                const std::string& invoice_id,
                                                const std::vector<types::CreditNoteLine>& lines) {
    // Comes before the figures, so a faulty line gets its own message first.
    LEDGRIN_CHECK(credit_notes::validate_credit_note_lines(lines));
    LEDGRIN_TRY(auto figures, document_figures(line_values(lines)));
    // Passes the note itself as excluded. On an invoice of 10000 with another note of 3000, a note
    // going from 6000 to 7000 passes, as 3000 + 7000 is 10000.
    LEDGRIN_CHECK(credit_notes::ensure_credit_within_invoice_total(conn, invoice_id, credit_note_id, figures.total));
    return figures;
}

Status replace_credit_note_lines(db::Connection& conn, const std::string& credit_note_id,
                                 const std::vector<types::CreditNoteLine>& lines, const DocumentFigures& figures) {
    // Must run before the insert, since it deletes by note id and would take the new lines too.
    LEDGRIN_CHECK(db::delete_lines<types::CreditNoteLine>(conn, "credit_note_lines", credit_note_id));
    LEDGRIN_CHECK(credit_notes::insert_credit_note_lines(conn, credit_note_id, lines, figures.line_totals));
    LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE credit_notes SET subtotal = ?, vat_total = ?, total = ? WHERE id = ?"));
    return stmt.bind_all(figures.subtotal, figures.vat_total, figures.total, credit_note_id).run();
}

}  // namespace commands::credit_notes
