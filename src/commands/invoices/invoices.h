// The invoice list with its computed overdue status, storing a new invoice,
// and deleting one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

// Stores the invoice row as it is, for every command that makes an invoice;
// the caller holds the transaction.
ledgrin::Status insert_invoice(db::Connection& conn, const types::Invoice& invoice);

// `get_invoices`: every invoice, newest invoice date first. A stored 'sent'
// invoice whose due date lies before today (local calendar) is listed as
// 'overdue'; the stored value stays 'sent'. With `invoice_id`, that invoice
// alone (or none), so an editor reads its one invoice again without the list.
// Answered as the JSON text of the list of types::Invoice records.
ledgrin::Result<types::JsonText> get_invoices(database::DatabaseState& state,
                                              const std::optional<std::string>& invoice_id);

// `delete_invoice`: only a draft or a cancelled invoice; the quote it came
// from is unlinked so it can be converted again. All or nothing.
ledgrin::Status delete_invoice(database::DatabaseState& state, const std::string& id);

}  // namespace commands::invoices
