// `update_invoice_status`: any status the table admits, from any status. The
// first change to 'sent' or 'paid' stamps sent_at or paid_at; nothing clears
// a stamp.
#pragma once

#include <string>

#include "database/database.h"
#include "util/result.h"

namespace commands::invoices {

// An invoice no longer stored is refused with kInvoiceGone; a status outside
// the table's list is refused by the table's check.
ledgrin::Status update_invoice_status(database::DatabaseState& state, const std::string& invoice_id,
                                      const std::string& status);

}  // namespace commands::invoices
