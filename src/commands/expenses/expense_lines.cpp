#include "commands/expenses/expense_lines.h"

#include "database/row_reader.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::expenses {

using ledgrin::Ok;
using ledgrin::Result;

Result<std::vector<types::ExpenseLine>> get_expense_lines(database::DatabaseState& state,
                                                          const std::string& expense_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::ExpenseLine>> {
        return db::read_lines<types::ExpenseLine>(conn, "expense_lines", expense_id, db::Optionals::Required);
    });
}

ledgrin::Status insert_lines(db::Connection& conn, const std::string& expense_id,
                             const std::vector<types::ExpenseLine>& lines) {
    for (const auto& line : lines) {
        LEDGRIN_TRY(auto stmt, conn.prepare("INSERT INTO expense_lines (id, expense_id, description, quantity, "
                                            "unit_price, vat_rate, total, created_at) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        stmt.bind_all(util::new_uuid_v4(), expense_id, line.description, line.quantity, line.unit_price,
                      line.vat_rate, line.total, util::rfc3339_utc_now());
        LEDGRIN_CHECK(stmt.run());
    }
    return Ok();
}

}  // namespace commands::expenses
