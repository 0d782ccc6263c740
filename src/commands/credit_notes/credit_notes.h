// Credit notes: the list, the lines of one note, deletion, the status
// change, and the checks and amount rules that creation and the edits share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::credit_notes {

inline constexpr const char* kNotFound = "Creditnota niet gevonden.";
inline constexpr const char* kInvoiceNotFound = "Oorspronkelijke factuur niet gevonden.";

// `get_credit_notes`: every credit note, newest date first.
ledgrin::Result<std::vector<types::CreditNote>> get_credit_notes(database::DatabaseState& state);
// `get_credit_note_lines`: in the order they were written; unknown id, empty list.
ledgrin::Result<std::vector<types::CreditNoteLine>> get_credit_note_lines(database::DatabaseState& state,
                                                                         const std::string& credit_note_id);
// `delete_credit_note`: drafts only; the number is not handed back.
ledgrin::Status delete_credit_note(database::DatabaseState& state, const std::string& id);

// The lines are complete, each comes to more than zero, and each VAT rate
// lies between 0 and 100. The first fault of the first faulty line decides.
// Their amounts come from commands::document_figures, which bounds them too.
ledgrin::Status validate_credit_note_lines(const std::vector<types::CreditNoteLine>& lines);

// All credit notes of the invoice, drafts included, leaving out `excluded`,
// plus `new_total` may not exceed the invoice total.
ledgrin::Status ensure_credit_within_invoice_total(db::Connection& conn, const std::string& invoice_id,
                                                   const std::optional<std::string>& excluded, int64_t new_total);

// A credit note is never dated before the invoice it corrects.
ledgrin::Status ensure_credit_note_date_not_before_invoice(db::Connection& conn, const std::string& invoice_id,
                                                           const std::string& credit_note_date);

// The stored status of a credit note; any failure answers kNotFound.
ledgrin::Result<std::string> stored_status(db::Connection& conn, const std::string& credit_note_id);

// The invoice that a credit note open to edits corrects: any failure to read
// the note answers kNotFound, a sent note `sent_refusal`.
ledgrin::Result<std::string> editable_note_invoice(db::Connection& conn, const std::string& credit_note_id,
                                                   const char* sent_refusal);

// Inserts the lines in order with new ids, the computed totals and the clock
// read anew per line. The caller holds the transaction.
ledgrin::Status insert_credit_note_lines(db::Connection& conn, const std::string& credit_note_id,
                                         const std::vector<types::CreditNoteLine>& lines,
                                         const std::vector<int64_t>& line_totals);

// "€ 1234,56", "€ 0,05", "€ -1,50".
std::string format_euro(int64_t cents);

}  // namespace commands::credit_notes
