// `update_invoice`: the header and totals of an invoice that is not yet
// sent or paid, and with them its lines when the editor changed those.
#pragma once

#include <optional>
#include <vector>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

inline constexpr const char* kInvoiceSentOrPaid = "Cannot edit invoice that has been sent or paid. Use a credit note instead.";

// Stores business, dates, totals and notes; number, status and stamps stay as
// they are. Given lines replace the stored ones in the same transaction, so
// the totals never stand over other lines than their own; without them the
// lines stay as they are.
ledgrin::Status update_invoice(database::DatabaseState& state, const types::Invoice& invoice,
                               const std::optional<std::vector<types::InvoiceLine>>& lines = std::nullopt);

// Whether the stored status is 'sent' or 'paid', the two that freeze an
// invoice; no row answers kInvoiceGone.
ledgrin::Result<bool> is_sent_or_paid(db::Connection& conn, const std::string& invoice_id);

}  // namespace commands::invoices
