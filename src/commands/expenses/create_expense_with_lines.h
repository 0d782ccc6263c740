// `create_expense_with_lines`: a new expense with its lines, in one go.
#pragma once

#include <tuple>
#include <vector>

#include "app/app_handle.h"
#include "database/database.h"
#include "types/records.h"

namespace commands::expenses {

struct CreateExpenseRequest {
    types::Expense expense{};
    std::vector<types::ExpenseLine> lines{};
};

// Stores the expense under a new id, unpaid, with the current time, and its
// lines under new ids; all or nothing. Answers the expense as stored. Its
// receipt is the expense's now and leaves the note of unsaved copies.
ledgrin::Result<types::Expense> create_expense_with_lines(const app::AppHandle& app, database::DatabaseState& state,
                                                          const CreateExpenseRequest& request);

}  // namespace commands::expenses

template <>
struct types::RecordInfo<commands::expenses::CreateExpenseRequest> {
    using R = commands::expenses::CreateExpenseRequest;
    static constexpr const char* name = "CreateExpenseRequest";
    static constexpr auto fields = std::make_tuple(field("expense", &R::expense), field("lines", &R::lines));
};
