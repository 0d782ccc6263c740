// `create_invoice_with_lines`: a new invoice with its lines under the next
// invoice number. The editor computes every amount; they are stored as sent.
#pragma once

#include <tuple>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::invoices {

struct CreateInvoiceRequest {
    types::Invoice invoice{};
    std::vector<types::InvoiceLine> lines{};
};

// Stores the invoice (new id, next number, sent_at empty, created now) and
// its lines in one transaction, and answers the invoice as stored.
ledgrin::Result<types::Invoice> create_invoice_with_lines(database::DatabaseState& state,
                                                          const CreateInvoiceRequest& request);

}  // namespace commands::invoices

template <>
struct types::RecordInfo<commands::invoices::CreateInvoiceRequest> {
    using R = commands::invoices::CreateInvoiceRequest;
    static constexpr const char* name = "CreateInvoiceRequest";
    static constexpr auto fields = std::make_tuple(field("invoice", &R::invoice), field("lines", &R::lines));
};
