// `update_credit_note_lines`: replaces every line of a credit note that is
// not sent, with computed amounts within the invoice's remaining amount.
#pragma once

#include <string>
#include <vector>

#include "commands/amount_checks.h"
#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::credit_notes {

// The note's old total does not count against itself; every other note of
// the invoice, draft or sent, does. All or nothing.
ledgrin::Status update_credit_note_lines(database::DatabaseState& state, const std::string& credit_note_id,
                                         const std::vector<types::CreditNoteLine>& lines);

// The figures of lines that are to replace the note's own: the lines are
// valid, and their total with every other note of the invoice stays within
// the invoice's total. Writes nothing.
ledgrin::Result<DocumentFigures> check_replacement_lines(db::Connection& conn, const std::string& credit_note_id,
                                                         const std::string& invoice_id,
                                                         const std::vector<types::CreditNoteLine>& lines);

// Deletes the note's lines, inserts these with their computed totals and
// stores the note's amounts. The caller holds the transaction and has the
// figures from check_replacement_lines.
ledgrin::Status replace_credit_note_lines(db::Connection& conn, const std::string& credit_note_id,
                                          const std::vector<types::CreditNoteLine>& lines,
                                          const DocumentFigures& figures);

}  // namespace commands::credit_notes
