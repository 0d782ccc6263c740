// The invoice list with its computed overdue status, deleting an invoice,
// and the row readers the invoice and credit-note commands share.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {


// `get_invoices`: every invoice, newest invoice date first. A stored 'sent'
// invoice whose due date lies before today (local calendar) is listed as
// 'overdue'; the stored value stays 'sent'.
ledgrin::Result<std::vector<types::Invoice>> get_invoices(database::DatabaseState& state);

// `delete_invoice`: only a draft or a cancelled invoice; the quote it came
// from is unlinked so it can be converted again. All or nothing.
ledgrin::Status delete_invoice(database::DatabaseState& state, const std::string& id);

// Reads the invoice columns in record order, starting at column 0.
ledgrin::Result<types::Invoice> read_invoice(const db::Statement& s);

}  // namespace commands::invoices
