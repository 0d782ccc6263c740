// A data folder with a real database for the expense tests: config.json
// points at it, `attachments` exists, and one company is stored.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/database.h"
#include "main/core/command_table.h"
#include "main/core/dispatcher.h"
#include "support/test_support.h"
#include "types/json.h"

namespace expense_test {

namespace fs = std::filesystem;
using types::Json;
using types::OJson;

// Default owner of every row the helpers build. SetUp stores this company, so company_id values
// that use it satisfy the foreign keys in kTables.
inline constexpr const char* kCompany = "00000000-0000-0000-0000-000000000001";

// The tables these commands touch, as the data store defines them.
inline constexpr const char* kTables = R"sql(
CREATE TABLE companies (id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL);
CREATE TABLE businesses (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    name TEXT NOT NULL);
CREATE TABLE expense_categories (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    is_vat_deductible BOOLEAN NOT NULL DEFAULT 1,
    is_active BOOLEAN NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (company_id, name));
CREATE TABLE expenses (
    id TEXT PRIMARY KEY NOT NULL,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    business_id TEXT REFERENCES businesses(id),
    date TEXT NOT NULL,
    description TEXT NOT NULL,
    amount INTEGER NOT NULL,
    vat_amount INTEGER NOT NULL,
    category TEXT NOT NULL,
    payment_method TEXT NOT NULL CHECK (payment_method IN ('bank_transfer', 'cash', 'card', 'other')),
    receipt_path TEXT,
    notes TEXT,
    paid_at TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE TABLE expense_lines (
    id TEXT PRIMARY KEY NOT NULL,
    expense_id TEXT NOT NULL REFERENCES expenses(id) ON DELETE CASCADE,
    description TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price INTEGER NOT NULL,
    vat_rate REAL NOT NULL,
    total INTEGER NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')));
)sql";

// Declaration order matters here: data is derived from t.root and the dispatcher is built on
// t.app, so t has to be constructed before both and destroyed after them.
struct ExpenseDb : ::testing::Test {
    testing_support::TestApp t;
    fs::path data = t.root / "data";
    shell::Dispatcher d{t.app, shell::command_table()};

    // The steps depend on each other: the folder comes before the files in it, the tables before
    // the app opens the file, and the opened database before the first sql call. A fatal assertion
    // here makes gtest skip the test body.
    void SetUp() override {
        fs::create_directories(data / "attachments");
        testing_support::write_text(t.config_dir() / "config.json",
                                    types::dump(OJson{{"data_path", data.string()}, {"initialized", true}}));
        {
            // The inner block ends this connection's life once the tables exist, so the app opens
            // the file afterwards without a second connection left over from setup.
            auto conn = db::Connection::open(data / "ledgrin.db");
            ASSERT_TRUE(conn.ok()) << conn.error();
            ASSERT_TRUE(conn->exec(kTables).ok());
        }
        auto opened = database::Database::open_file(data / "ledgrin.db");
        ASSERT_TRUE(opened.ok()) << opened.error();
        // From here on the commands and the fixture's own sql and count work on the same managed
        // database.
        t.app.database().replace(std::move(opened).value());
        sql("INSERT INTO companies (id, name) VALUES (?, 'Eigen bedrijf')", kCompany);
    }

    // Hands back the raw result without judging it; ok and error add the expectation.
    ledgrin::Result<OJson> call(const std::string& name, const Json& payload = Json::object()) {
        return testing_support::call(d, name, payload);
    }
    // A refused command is recorded as a failure but does not stop the test: the caller gets a
    // null value and carries on.
    OJson ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = call(name, payload);
        EXPECT_TRUE(r.ok()) << name << ": " << r.error();
        return r.ok() ? *r : OJson();
    }
    // The reverse of ok: success is the failure, and then the text is empty, so a comparison with
    // an expected message fails as well.
    std::string error(const std::string& name, const Json& payload) {
        auto r = call(name, payload);
        EXPECT_FALSE(r.ok()) << name << " succeeded";
        return r.ok() ? std::string() : r.error();
    }

    // Fixture writes and reads straight on the managed connection.
    template <class... Args>
    void sql(const std::string& text, const Args&... args) {
        // The lambda answers a Status so that a failed prepare can leave early through LEDGRIN_TRY
        // and reach the same assertion as a failed run. That assertion ends only sql itself, not
        // the test that called it.
        auto st = t.app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
            LEDGRIN_TRY(auto stmt, c.prepare(text));
            stmt.bind_all(args...);
            return stmt.run();
        });
        ASSERT_TRUE(st.ok()) << st.error();
    }
    // A failed query gives -1, which no COUNT(*) can return, so it cannot pass for an expected
    // number of rows.
    int64_t count(const std::string& query) {
        auto n = t.app.database().with_db([&](db::Connection& c) { return db::query_int(c, query); });
        EXPECT_TRUE(n.ok()) << n.error();
        return n.ok() ? *n : -1;
    }
};

}  // namespace expense_test
