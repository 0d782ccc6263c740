// `update_invoice_lines`: replaces every line of an invoice that is not yet
// sent or paid. The invoice's totals are stored by update_invoice.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

inline constexpr const char* kLinesSentOrPaid = "Cannot edit lines of an invoice that has been sent or paid.";

// All or nothing: a failing line leaves the old lines in place.
ledgrin::Status update_invoice_lines(database::DatabaseState& state, const std::string& invoice_id,
                                     const std::vector<types::InvoiceLine>& lines);

// Deletes the invoice's lines and inserts these in their place. The caller
// holds the transaction and has run the edit guard and the line checks.
ledgrin::Status replace_invoice_lines(db::Connection& conn, const std::string& invoice_id,
                                      const std::vector<types::InvoiceLine>& lines);

}  // namespace commands::invoices
