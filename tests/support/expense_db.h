// A data folder with a real database (the base schema, opened as the program
// opens it) for the expense tests: config.json points at it, `attachments`
// exists, and one company is stored.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/database.h"
#include "database/schema.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "support/test_support.h"
#include "types/json.h"

namespace expense_test {

namespace fs = std::filesystem;
using types::Json;
using types::OJson;

// The company row SetUp stores carries this id, so a payload or query that needs an existing
// company can use it.
inline constexpr const char* kCompany = "00000000-0000-0000-0000-000000000001";


// Member order matters: `data` and `d` are both built from `t`, so `t` has to be declared first.
struct ExpenseDb : ::testing::Test {
    testing_support::TestApp t;
    fs::path data = t.root / "data";
    shell::Dispatcher d{t.app, shell::command_table()};

    // A failed ASSERT here leaves SetUp at once, and GoogleTest then skips the test body, so no
    // test runs on a half-built database.
    void SetUp() override {
        fs::create_directories(data / "attachments");
        // Written before Database::open below, which is handed only the config folder and so has
        // to learn the data path from there.
        testing_support::write_text(t.config_dir() / "config.json",
                                    types::dump(OJson{{"data_path", data.string()}, {"initialized", true}}));
        {
            // This connection lives in its own block, so it is gone before the same file is opened
            // as the managed database.
            auto conn = db::Connection::open(data / "ledgrin.db");
            ASSERT_TRUE(conn.ok()) << conn.error();
            ASSERT_TRUE(conn->exec(database::kSchemaSql).ok());
        }
        auto opened = database::Database::open(t.app.config_dir());
        ASSERT_TRUE(opened.ok()) << opened.error();
        t.app.database().replace(std::move(opened).value());
        // Has to follow replace(), because the insert runs on the managed connection.
        add_company(kCompany);
    }

    void add_company(const std::string& id) {
        sql("INSERT INTO companies (id, name, legal_form, address, country) "
            "VALUES (?, 'Bedrijf', 'sole_proprietor', 'Dorpsstraat 1', 'NL')",
            id);
    }

    ledgrin::Result<OJson> call(const std::string& name, const Json& payload = Json::object()) {
        return testing_support::call(d, name, payload);
    }
    OJson ok(const std::string& name, const Json& payload = Json::object()) {
        auto r = call(name, payload);
        EXPECT_TRUE(r.ok()) << name << ": " << r.error();
        // A failed call is reported but doesn't stop the test; the caller goes on with a
        // default-constructed value.
        return r.ok() ? *r : OJson();
    }
    std::string error(const std::string& name, const Json& payload) {
        auto r = call(name, payload);
        EXPECT_FALSE(r.ok()) << name << " succeeded";
        return r.ok() ? std::string() : r.error();
    }

    // Fixture writes and reads straight on the managed connection.
    template <class... Args>
    void sql(const std::string& text, const Args&... args) {
        // Arguments fill the `?` placeholders in order. A failed prepare leaves the lambda early
        // through LEDGRIN_TRY, so both prepare and run errors reach the one assertion below.
        auto st = t.app.database().with_db([&](db::Connection& c) -> ledgrin::Status {
            LEDGRIN_TRY(auto stmt, c.prepare(text));
            stmt.bind_all(args...);
            return stmt.run();
        });
        ASSERT_TRUE(st.ok()) << st.error();
    }
    int64_t count(const std::string& query) {
        auto n = t.app.database().with_db([&](db::Connection& c) { return db::query_int(c, query); });
        EXPECT_TRUE(n.ok()) << n.error();
        // No COUNT query can yield -1, so a failed query can't pass for a real count.
        return n.ok() ? *n : -1;
    }
};

}  // namespace expense_test
