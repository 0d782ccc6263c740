/*
 * Keeps a company's expense categories as rows that are switched on and off through is_active and
 * not deleted. Deleting clears the flag, creating first looks for an inactive row of the same name
 * to bring back, and updating also rewrites the expenses that hold the category as text. Creating
 * and updating each run in one transaction, and an error returns before its commit.
 */
#include "commands/expenses/expense_categories.h"

#include <optional>
#include <string_view>

#include "commands/gone_records.h"
#include "database/migrations.h"
#include "database/row_reader.h"
#include "database/row_writer.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::expenses {

using ledgrin::Err;
using ledgrin::Result;

Result<std::vector<types::ExpenseCategory>> get_expense_categories(database::DatabaseState& state,
                                                                   const std::string& company_id,
                                                                   std::optional<bool> include_inactive) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<types::ExpenseCategory>> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<types::ExpenseCategory>() +
                                            " FROM expense_categories "
                                            "WHERE company_id = ? AND (is_active = 1 OR ?) ORDER BY name ASC"));
        // The second value switches the filter off: with true the OR holds for every row of the
        // company, with false only active rows pass. Leaving the option out counts as false.
        stmt.bind_all(company_id, include_inactive.value_or(false));
        return db::read_rows<types::ExpenseCategory>(stmt);
    });
}

namespace {

// The parts of an inactive row that survive when it is brought back.
struct Namesake {
    std::string id;
    std::string created_at;
};

// The company's inactive category of exactly this name; a failing lookup
// counts as none (the insert that follows reports any real fault).
std::optional<Namesake> inactive_namesake(db::Connection& conn, const types::ExpenseCategory& c) {
    auto stmt = conn.prepare("SELECT id, created_at FROM expense_categories "
                             "WHERE company_id = ? AND name = ? AND is_active = 0 LIMIT 1");
    if (!stmt.ok()) return std::nullopt;
    stmt->bind_all(c.company_id, c.name);
    auto row = stmt->step();
    if (!row.ok() || !*row) return std::nullopt;
    return Namesake{stmt->text(0), stmt->text(1)};
}

// Whether an active category of the company has this name; a failing count
// counts as none.
bool active_namesake_exists(db::Connection& conn, const types::ExpenseCategory& c) {
    auto stmt = conn.prepare("SELECT COUNT(*) FROM expense_categories "
                             "WHERE company_id = ? AND name = ? AND is_active = 1");
    if (!stmt.ok()) return false;
    stmt->bind_all(c.company_id, c.name);
    auto row = stmt->step();
    // COUNT(*) gives a row even when nothing matches, so the number in it decides and not the
    // presence of a row.
    return row.ok() && *row && stmt->int64(0) > 0;
}

// The fixed category key an expense may hold in place of this name: that of
// the default category of the name, if one is.
std::optional<std::string> fixed_key_named(std::string_view name) {
    // Matches the exact name only; a category the company made up itself usually has no key.
    for (const auto& category : database::kDefaultCategories)
        if (category.name == name) return std::string(category.key);
    return std::nullopt;
}

}  // namespace

Result<types::ExpenseCategory> create_expense_category(database::DatabaseState& state,
                                                       const types::ExpenseCategory& category) {
    return state.with_db([&](db::Connection& conn) -> Result<types::ExpenseCategory> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Starts as a copy of the request; the branches below replace what the stored row
        // determines.
        types::ExpenseCategory out = category;
        if (auto found = inactive_namesake(conn, category)) {
            LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expense_categories SET description = ?, "
                                                "is_vat_deductible = ?, is_active = 1 WHERE id = ?"));
            // The name needs no writing, since the row was found by exactly that name.
            stmt.bind_all(category.description, category.is_vat_deductible, found->id);
            LEDGRIN_CHECK(stmt.run());
            // The answer must carry the stored row's id and creation time, not the ones sent, or a
            // later update by id would miss the row.
            out.id = found->id;
            out.is_active = true;
            out.created_at = found->created_at;
        } else {
            if (active_namesake_exists(conn, category))
                return Err("Een categorie met de naam '" + category.name + "' bestaat al.");
            // A new row gets its own id and time, whatever the request holds.
            out.id = util::new_uuid_v4();
            out.created_at = util::rfc3339_utc_now();
            LEDGRIN_CHECK(db::insert_row(conn, "expense_categories", out));
        }
        LEDGRIN_CHECK(tx.commit());
        return out;
    });
}

Result<types::ExpenseCategory> update_expense_category(database::DatabaseState& state,
                                                       const types::ExpenseCategory& category) {
    return state.with_db([&](db::Connection& conn) -> Result<types::ExpenseCategory> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Expenses hold their category by name, or by the fixed key whose
        // Dutch name it is: a rename takes the company's expenses of either
        // along, so they keep the category's VAT rule.
        LEDGRIN_TRY(auto old, conn.prepare("SELECT name FROM expense_categories WHERE id = ?"));
        old.bind(1, category.id);
        LEDGRIN_TRY(const bool found, old.step());
        if (!found) return Err(kCategoryGone);
        // Read before the category row is changed below; afterwards the old name would be gone and
        // its expenses could not be found.
        LEDGRIN_TRY(const std::string old_name, db::columns::text(old, 0, "name"));
        // The company is looked up from the stored category and not taken from the request, so a
        // wrong company_id sent along cannot rename another company's expenses.
        LEDGRIN_TRY(auto carry, conn.prepare("UPDATE expenses SET category = ? WHERE category IN (?, ?) "
                                             "AND company_id = (SELECT company_id FROM expense_categories "
                                             "WHERE id = ?)"));
        // Say a default category has key K and name N: renaming N to M moves expenses holding
        // either N or K to M. Without such a key only the name can match. The statement also runs
        // when the name stays the same, and then expenses holding K come to hold N.
        carry.bind_all(category.name, old_name, fixed_key_named(old_name), category.id);
        LEDGRIN_CHECK(carry.run());
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expense_categories SET name = ?, description = ?, "
                                            "is_vat_deductible = ?, is_active = ? WHERE id = ?"));
        stmt.bind_all(category.name, category.description, category.is_vat_deductible, category.is_active,
                      category.id);
        LEDGRIN_CHECK(stmt.run());
        // Expenses and category change together here; a failure in between leaves both as they
        // were.
        LEDGRIN_CHECK(tx.commit());
        return category;
    });
}

ledgrin::Status delete_expense_category(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        // Expenses are not touched and keep the category's text, which is why the row has to stay.
        // An id that matches no row changes nothing and is no SQL error.
        LEDGRIN_TRY(auto stmt, conn.prepare("UPDATE expense_categories SET is_active = 0 WHERE id = ?"));
        stmt.bind(1, id);
        return stmt.run();
    });
}

}  // namespace commands::expenses
