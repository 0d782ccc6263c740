// The one writer of new rows, the counterpart of database/row_reader.h. A
// record is inserted through its RecordInfo: each stored field under the
// column of its name, in field order, its value a bound parameter, so no
// column list of an insert is written out by hand. A field computed when
// read has no column and is left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "database/sqlite.h"
#include "types/json.h"
#include "util/clock.h"
#include "util/result.h"
#include "util/uuid.h"

namespace db {

// "?1, ?2, …, ?<count>".
inline std::string placeholder_list(std::size_t count) {
    std::string out;
    for (std::size_t i = 1; i <= count; ++i) {
        if (i > 1) out += ", ";
        out += '?';
        out += std::to_string(i);
    }
    return out;
}

// "INSERT INTO <table> (<stored columns>) VALUES (?1, …)".
template <class R>
std::string insert_sql(std::string_view table) {
    std::string columns;
    std::size_t count = 0;
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 if (f.computed_sql) return;
                 if (count++ > 0) columns += ", ";
                 columns += f.name;
             }()),
             ...);
        },
        types::RecordInfo<R>::fields);
    return "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + placeholder_list(count) + ")";
}

// Binds the stored fields of the record from parameter 1, in the order of
// insert_sql.
template <class R>
db::Statement& bind_row(db::Statement& stmt, const R& rec) {
    int index = 0;
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 if (!f.computed_sql) stmt.bind(++index, rec.*(f.member));
             }()),
             ...);
        },
        types::RecordInfo<R>::fields);
    return stmt;
}

// Stores one record as it is.
template <class R>
ledgrin::Status insert_row(db::Connection& conn, std::string_view table, const R& rec) {
    LEDGRIN_TRY(auto stmt, conn.prepare(insert_sql<R>(table)));
    return bind_row(stmt, rec).run();
}

// Deletes the stored lines of one document: the rows whose parent column (a
// line record holds its parent's id second) is `parent_id`. The caller holds
// the transaction.
template <class Line>
ledgrin::Status delete_lines(db::Connection& conn, std::string_view table, const std::string& parent_id) {
    const char* parent = std::get<1>(types::RecordInfo<Line>::fields).name;
    LEDGRIN_TRY(auto stmt, conn.prepare("DELETE FROM " + std::string(table) + " WHERE " + parent + " = ?1"));
    stmt.bind(1, parent_id);
    return stmt.run();
}

// Stores the lines of one document in list order under `parent_id`, each with
// a new id and the clock read anew just before its insert, so read_lines
// gives them back in the order given; the other fields are stored as they
// are. A line record holds its parent's id second. The caller holds the
// transaction.
template <class Line>
ledgrin::Status insert_lines(db::Connection& conn, std::string_view table, const std::string& parent_id,
                             const std::vector<Line>& lines) {
    if (lines.empty()) return ledgrin::Ok();
    LEDGRIN_TRY(auto stmt, conn.prepare(insert_sql<Line>(table)));
    auto parent = std::get<1>(types::RecordInfo<Line>::fields).member;
    for (const Line& line : lines) {
        Line row = line;
        row.id = util::new_uuid_v4();
        row.*parent = parent_id;
        row.created_at = util::rfc3339_utc_now();
        LEDGRIN_CHECK(stmt.reset());
        LEDGRIN_CHECK(bind_row(stmt, row).run());
    }
    return ledgrin::Ok();
}

}  // namespace db
