// The status values of an invoice as stored and answered; the page names the
// same ones in `InvoiceStatusValue` (ui/src/lib/types.ts). "overdue" is only
// ever computed.
#pragma once

namespace commands::invoices {

struct InvoiceStatus {
    static constexpr const char* kDraft = "draft";
    static constexpr const char* kSent = "sent";
    static constexpr const char* kPaid = "paid";
    static constexpr const char* kOverdue = "overdue";
    static constexpr const char* kCancelled = "cancelled";
};

}  // namespace commands::invoices
