// `update_expense`: changes an unpaid expense's fields, and with them its
// lines when the editor changed those.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

inline constexpr const char* kPaidExpense = "Een betaalde uitgave kan niet worden bewerkt.";

// Refuses an expense no longer stored (kExpenseGone) or one that has been
// paid (a paid_at of any text, the empty one included, counts as paid).
ledgrin::Status require_unpaid(db::Connection& conn, const std::string& expense_id);

// Writes business_id, date, category, description, amount, vat_amount,
// payment_method, receipt_path and notes; company_id, paid_at and created_at
// stay as they are. Given lines replace the stored ones in the same
// transaction, so the amounts never stand over other lines than their own;
// without them the lines stay as they are. A stored receipt the edit drops or
// replaces is noted as a copy no record may name (data_folder/unsaved_copies.h);
// the file itself stays until delete_attachment or the clean-up removes it.
ledgrin::Status update_expense(const app::AppHandle& app, database::DatabaseState& state,
                               const types::Expense& expense,
                               const std::optional<std::vector<types::ExpenseLine>>& lines = std::nullopt);

}  // namespace commands::expenses
