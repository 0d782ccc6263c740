// `update_invoice`: the header and totals of an invoice that is not yet
// sent or paid.
#pragma once

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

inline constexpr const char* kInvoiceSentOrPaid = "Cannot edit invoice that has been sent or paid. Use a credit note instead.";

// Stores business, dates, totals and notes; number, status, stamps and lines
// stay as they are.
ledgrin::Status update_invoice(database::DatabaseState& state, const types::Invoice& invoice);

// Whether the stored status is 'sent' or 'paid', the two that freeze an
// invoice; no row answers db::kNoRows.
ledgrin::Result<bool> is_sent_or_paid(db::Connection& conn, const std::string& invoice_id);

}  // namespace commands::invoices
