// `get_invoice_notifications`: the sent invoices that fall due within a
// number of days, or are past due, and still have an amount outstanding
// after their sent credit notes. Days count from the local calendar date.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::invoices {

struct InvoiceNotification {
    std::string invoice_id{};
    std::string invoice_number{};
    std::string due_date{};
    int64_t days_until_due = 0;
    bool is_overdue = false;
    int64_t amount = 0;
};

// Ordered by due date. A negative look-ahead counts as 0. A due date that is
// not a plain YYYY-MM-DD date is left out of the list.
ledgrin::Result<std::vector<InvoiceNotification>> get_invoice_notifications(database::DatabaseState& state,
                                                                            int32_t days_before_due);

}  // namespace commands::invoices

template <>
struct types::RecordInfo<commands::invoices::InvoiceNotification> {
    using R = commands::invoices::InvoiceNotification;
    static constexpr const char* name = "InvoiceNotification";
    static constexpr bool write_only = true;
    static constexpr auto fields = std::make_tuple(
        field("invoice_id", &R::invoice_id), field("invoice_number", &R::invoice_number),
        field("due_date", &R::due_date), field("days_until_due", &R::days_until_due),
        field("is_overdue", &R::is_overdue), field("amount", &R::amount));
};
