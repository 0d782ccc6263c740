// Reading a database back in tests: rows as texts, and a table's columns.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.h"

namespace testing_support {

using Rows = std::vector<std::vector<std::string>>;

// Every column as text; NULL reads as "NULL".
inline Rows rows(db::Connection& conn, std::string_view sql) {
    Rows out;
    auto stmt = conn.prepare(sql);
    // EXPECT is used because ASSERT returns without a value and so needs a void function. The
    // early return below does the stopping.
    EXPECT_TRUE(stmt.ok()) << sql << ": " << (stmt.ok() ? "" : stmt.error());
    if (!stmt.ok()) return out;
    const int n = stmt->column_count();
    for (;;) {
        auto row = stmt->step();
        EXPECT_TRUE(row.ok()) << sql << ": " << (row.ok() ? "" : row.error());
        // Ends at the last row or at a failed step; after a failure the rows read so far are still
        // returned.
        if (!row.ok() || !*row) break;
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i) r.push_back(stmt->is_null(i) ? "NULL" : stmt->text(i));
        out.push_back(std::move(r));
    }
    return out;
}

// Opens a connection of its own for one query and closes it on return. A failed open is noted and
// gives no rows.
inline Rows rows(const std::filesystem::path& file, std::string_view sql) {
    auto conn = db::Connection::open(file);
    EXPECT_TRUE(conn.ok());
    if (!conn.ok()) return {};
    return rows(*conn, sql);
}

// The first column of every row.
inline std::vector<std::string> column(const std::filesystem::path& file, std::string_view sql) {
    std::vector<std::string> out;
    for (auto& r : rows(file, sql)) out.push_back(r.at(0));
    return out;
}

// Ordering by cid gives the columns in table order.
inline std::vector<std::string> column_names(const std::filesystem::path& file, const std::string& table) {
    return column(file, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

// ASSERT leaves only this helper, so the calling test goes on after a failure.
inline void exec_sql(const std::filesystem::path& file, std::string_view sql) {
    auto conn = db::Connection::open(file);
    ASSERT_TRUE(conn.ok());
    auto st = conn->exec(sql);
    ASSERT_TRUE(st.ok()) << st.error();
}

}  // namespace testing_support
