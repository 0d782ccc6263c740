/*
 * Exercises the expense category commands against a test database, from creating and listing to
 * renaming, removing and reviving. Removing only marks a row inactive, so its name stays taken
 * within the company and creating that name again brings the old row back. Expenses refer to a
 * category by its text and not by its id, which is why a rename has to move them too. The tests go
 * through the commands and then count rows directly, to see that a refused change left nothing
 * behind.
 */
#include <gtest/gtest.h>

#include "support/expense_db.h"

using namespace expense_test;

namespace {

// Builds a complete payload for the default company, in which the overrides replace or add single
// fields. The id and the creation time are empty, as for a category that has not been stored yet.
Json category_json(const std::string& name, Json overrides = Json::object()) {
    Json c = {{"id", ""},
              {"company_id", kCompany},
              {"name", name},
              {"description", "omschrijving"},
              {"is_vat_deductible", true},
              {"is_active", true},
              {"created_at", ""}};
    for (auto& [k, v] : overrides.items()) c[k] = v;
    return c;
}

struct Categories : ExpenseDb {
    OJson create(const std::string& name, Json overrides = Json::object()) {
        return ok("create_expense_category", {{"category", category_json(name, overrides)}});
    }
    // Keeps the order in which the command returned the rows, so the tests can check the sorting
    // as well.
    std::vector<std::string> names(const std::string& company = kCompany) {
        std::vector<std::string> out;
        for (auto& c : ok("get_expense_categories", {{"companyId", company}})) out.push_back(c["name"]);
        return out;
    }
};

TEST_F(Categories, ListShowsActiveCategoriesOfOneCompanyInByteOrder) {
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(names("nobody").empty());
    add_company("c2");
    // Byte order puts capitals before small letters, and É after both, because its first UTF-8
    // byte lies above the ASCII range.
    for (const char* name : {"reiskosten", "Zakelijk", "Auto", "Éten", "Bank"}) create(name);
    // This row, the other company's row and the deleted one must each stay out of the default
    // company's list, for three different reasons.
    create("Weg", {{"is_active", false}});
    create("Ander bedrijf", {{"company_id", "c2"}});
    ok("delete_expense_category", {{"id", create("Verwijderd")["id"]}});
    EXPECT_EQ(names(), (std::vector<std::string>{"Auto", "Bank", "Zakelijk", "reiskosten", "Éten"}));
    EXPECT_EQ(names("c2"), (std::vector<std::string>{"Ander bedrijf"}));
}

TEST_F(Categories, CreateRefusesOnlyAnExactActiveNamesakeOfTheSameCompany) {
    add_company("c2");
    auto first = create("Reiskosten");
    EXPECT_EQ(first["name"], "Reiskosten");
    EXPECT_TRUE(first["is_active"].get<bool>());
    EXPECT_NE(first["id"], "");
    EXPECT_NE(first["created_at"], "");

    EXPECT_EQ(error("create_expense_category", {{"category", category_json("Reiskosten")}}),
              "Een categorie met de naam 'Reiskosten' bestaat al.");
    // Names are compared as they stand: another case or an outer space makes a different name.
    for (const char* name : {"reiskosten", " Reiskosten", "Reiskosten "}) create(name);
    create("Reiskosten", {{"company_id", "c2"}});
    // The first category, its three variants and the namesake in the other company make five; the
    // refused one added no row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 5);
}

TEST_F(Categories, CreatingAnInactiveNameBringsThatRowBack) {
    // Inserted directly, so that the id and the creation time are known values that the command
    // cannot have produced.
    sql("INSERT INTO expense_categories (id, company_id, name, description, is_vat_deductible, is_active, created_at) "
        "VALUES ('old', ?, 'Telefoon', 'oud', 1, 0, '2024-01-01 08:00:00')",
        kCompany);
    // Name and company find the old row. Its id and creation time are kept and the sent id is
    // ignored, while description and deductibility come from the payload. The row becomes active
    // even though the payload says inactive.
    auto back = create("Telefoon", {{"id", "ignored"}, {"description", nullptr}, {"is_vat_deductible", false},
                                    {"is_active", false}});
    EXPECT_EQ(back["id"], "old");
    EXPECT_TRUE(back["is_active"].get<bool>());
    EXPECT_FALSE(back["is_vat_deductible"].get<bool>());
    EXPECT_TRUE(back["description"].is_null());
    EXPECT_EQ(back["created_at"], "2024-01-01 08:00:00");

    auto list = ok("get_expense_categories", {{"companyId", kCompany}});
    ASSERT_EQ(list.size(), 1u);
    // The answer of the create must equal what the list then reads back, field by field and in the
    // same order.
    EXPECT_EQ(types::dump(list[0]), types::dump(back));
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 1);
}

TEST_F(Categories, UpdateAndDeleteToggleActivityAndKeepNamesUnique) {
    auto a = create("Kantoor");
    auto b = create("Software");
    EXPECT_TRUE(ok("delete_expense_category", {{"id", b["id"]}}).is_null());
    // Deleting twice, or deleting an id that does not exist, succeeds quietly with null.
    EXPECT_TRUE(ok("delete_expense_category", {{"id", b["id"]}}).is_null());
    EXPECT_TRUE(ok("delete_expense_category", {{"id", "nowhere"}}).is_null());
    EXPECT_EQ(names(), (std::vector<std::string>{"Kantoor"}));

    // Renaming onto the inactive "Software" breaks the company's uniqueness.
    Json renamed = category_json("Software", {{"id", a["id"]}});
    EXPECT_NE(error("update_expense_category", {{"category", renamed}}).find("UNIQUE constraint failed"),
              std::string::npos);
    // The failed rename must leave both rows as they were: the active one keeps its name and the
    // inactive one stays inactive.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name = 'Kantoor' AND is_active = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name = 'Software' AND is_active = 0"), 1);

    // An update can make a removed category active again. The company and creation time sent along
    // come back in the answer, yet the row still belongs to its own company, since the list for
    // that company shows it.
    Json revived = category_json("Software", {{"id", b["id"]}, {"company_id", "anything"}, {"created_at", "x"}});
    auto answered = ok("update_expense_category", {{"category", revived}});
    EXPECT_EQ(answered["company_id"], "anything");
    EXPECT_EQ(answered["created_at"], "x");
    EXPECT_EQ(names(), (std::vector<std::string>{"Kantoor", "Software"}));

    Json ghost = category_json("Spook", {{"id", "nowhere"}});
    EXPECT_EQ(error("update_expense_category", {{"category", ghost}}), "Deze categorie bestaat niet meer.");
    // An update with an unknown id is refused and does not create a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 2);
}

TEST_F(Categories, ARenameTakesTheCompanysExpensesAlongAndRemovedCategoriesStayReadable) {
    add_company("c2");
    auto lunches = create("Lunches", {{"is_vat_deductible", false}});
    // The same name in a second company shows that a rename stays within the company of the
    // renamed category.
    create("Lunches", {{"company_id", "c2"}});
    auto kantoor = create("Kantoor");
    // Writes the expense straight into the table, so its category text can be anything, including
    // a fixed key instead of a name.
    auto add_expense = [&](const std::string& id, const std::string& company, const std::string& category) {
        sql("INSERT INTO expenses (id, company_id, date, description, amount, vat_amount, category, payment_method) "
            "VALUES (?, ?, '2026-03-01', 'bon', 1000, 90, ?, 'card')",
            id, company, category);
    };
    add_expense("e1", kCompany, "Lunches");
    add_expense("e2", kCompany, "Lunches");
    add_expense("e3", "c2", "Lunches");
    add_expense("e4", kCompany, "Kantoor");
    auto expenses_where = [&](const std::string& where) {
        return count("SELECT COUNT(*) FROM expenses WHERE " + where);
    };

    ok("update_expense_category", {{"category", category_json("Lunch", {{"id", lunches["id"]},
                                                                         {"is_vat_deductible", false}})}});
    // Both expenses of this company moved to the new name, while the other company's expense and
    // the one under Kantoor kept theirs.
    EXPECT_EQ(expenses_where("category = 'Lunch' AND company_id = '" + std::string(kCompany) + "'"), 2);
    EXPECT_EQ(expenses_where("category = 'Lunches' AND company_id = 'c2'"), 1);
    EXPECT_EQ(expenses_where("category = 'Kantoor'"), 1);

    // An expense may hold the fixed key of a default category's name: it
    // goes along with that category, and only with that one.
    auto reis = create("Reiskosten", {{"is_vat_deductible", false}});
    // These two hold keys, not names. Renaming Reiskosten must carry "travel" along and leave
    // "office" alone.
    add_expense("e5", kCompany, "travel");
    add_expense("e6", kCompany, "office");
    ok("update_expense_category", {{"category", category_json("Reizen", {{"id", reis["id"]},
                                                                          {"is_vat_deductible", false}})}});
    EXPECT_EQ(expenses_where("id = 'e5' AND category = 'Reizen'"), 1);
    EXPECT_EQ(expenses_where("id = 'e6' AND category = 'office'"), 1);

    // A refused rename moves no expense either.
    EXPECT_NE(error("update_expense_category", {{"category", category_json("Lunch", {{"id", kantoor["id"]}})}})
                  .find("UNIQUE constraint failed"),
              std::string::npos);
    // The name is already taken by the active Lunch, so the expense counts on both sides stay at
    // one and two.
    EXPECT_EQ(expenses_where("category = 'Kantoor'"), 1);
    EXPECT_EQ(expenses_where("category = 'Lunch'"), 2);

    // A removed category leaves the list of choices but not the figures.
    ok("delete_expense_category", {{"id", lunches["id"]}});
    EXPECT_EQ(names(), (std::vector<std::string>{"Kantoor", "Reizen"}));
    // With inactive ones included, the removed category is still returned with its name and
    // deductibility, so older expenses can be matched to it.
    auto all = ok("get_expense_categories", {{"companyId", kCompany}, {"includeInactive", true}});
    ASSERT_EQ(all.size(), 3u);
    // Sorted by name the three are Kantoor, Lunch and Reizen, so the removed one is at index 1.
    EXPECT_EQ(all[1]["name"], "Lunch");
    EXPECT_FALSE(all[1]["is_active"].get<bool>());
    EXPECT_FALSE(all[1]["is_vat_deductible"].get<bool>());
    // An explicit false gives the two active categories, the same number as the list without the
    // key.
    EXPECT_EQ(ok("get_expense_categories", {{"companyId", kCompany}, {"includeInactive", false}}).size(), 2u);
}

}  // namespace
