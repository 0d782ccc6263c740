/*
 * Builds a database file on disk, writes the config.json that leads to it, and opens it through
 * the program's own Database::open into the app's managed state. The constructor does all of this,
 * so exec and query can be used straight after it; both go through that managed connection. Errors
 * are reported as non-fatal test failures, so a test carries on after one.
 */
#include "support/test_db.h"

#include <gtest/gtest.h>

#include "database/database.h"
#include "database/migrations.h"
#include "database/schema.h"

namespace testing_support {

TestDb::TestDb(TestApp& app) : t(app), data_dir(app.root / "data-folder") {
    std::filesystem::create_directories(data_dir / "attachments");
    {
        // Closed at the end of this block, before the program's own open of the same file.
        auto conn = db::Connection::open(db_file());
        EXPECT_TRUE(conn.ok());
        EXPECT_TRUE(conn->exec(database::kSchemaSql).ok());
        EXPECT_TRUE(conn->exec("INSERT INTO companies (id, name, legal_form, address, country) VALUES "
                               "('00000000-0000-0000-0000-000000000001', 'Testbedrijf', 'sole_proprietor', "
                               "'Straat 1, 1234 AB Plaats', 'NL')")
                        .ok());
        // Comes after the company insert, since each category is stored under that company's id.
        for (const auto& c : database::kDefaultCategories)
            EXPECT_TRUE(database::insert_default_category(*conn, kCompanyId, c).ok());
    }
    types::OJson config = {{"data_path", data_dir.string()}, {"initialized", true}};
    write_text(t.config_dir() / "config.json", types::dump(config));
    auto opened = database::Database::open(t.app.config_dir());
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    // After a failed open the app keeps the database state it had.
    if (opened.ok()) t.app.database().replace(std::move(opened).value());
}

void TestDb::exec(std::string_view sql) {
    auto r = t.app.database().with_db([&](db::Connection& c) { return c.exec(sql); });
    EXPECT_TRUE(r.ok()) << sql << ": " << (r.ok() ? "" : r.error());
}

Rows TestDb::query(std::string_view sql) {
    Rows out;
    auto r = t.app.database().with_db([&](db::Connection& c) {
        // The callback has to return a status, so the rows leave through the captured `out`.
        out = rows(c, sql);
        return ledgrin::Status(ledgrin::Unit{});
    });
    EXPECT_TRUE(r.ok());
    return out;
}

}  // namespace testing_support
