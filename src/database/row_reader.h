// The one reader of stored rows. A record is read through its RecordInfo:
// the selected columns are its fields, in field order and under the same
// names. A value of another kind than the field's (NULL in a required field
// included), or an integer that does not fit the field's width, becomes an
// error text instead of a silently converted value, so a damaged row fails
// its command rather than showing made-up data. A field marked lenient on its
// descriptor reads such a value as absent instead.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "database/sqlite.h"
#include "types/json.h"
#include "util/result.h"

namespace db {

// The answer when a query that must find a row finds none.
inline constexpr const char* kNoRows = "Query returned no rows";

// Prepares the query, binds the arguments in order from parameter 1 and steps
// to its first row, which the caller then reads; no row answers kNoRows.
template <class... Args>
ledgrin::Result<db::Statement> single_row(db::Connection& conn, std::string_view sql, const Args&... args) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    stmt.bind_all(args...);
    LEDGRIN_TRY(const bool row, stmt.step());
    if (!row) return ledgrin::Err(kNoRows);
    return stmt;
}

namespace columns {

ledgrin::Result<std::string> text(const db::Statement& row, int col, const char* name);
ledgrin::Result<std::optional<std::string>> opt_text(const db::Statement& row, int col, const char* name);
ledgrin::Result<int64_t> int64(const db::Statement& row, int col, const char* name);
ledgrin::Result<std::optional<int64_t>> opt_int64(const db::Statement& row, int col, const char* name);
ledgrin::Result<int32_t> int32(const db::Statement& row, int col, const char* name);
ledgrin::Result<std::optional<int32_t>> opt_int32(const db::Statement& row, int col, const char* name);
ledgrin::Result<double> real(const db::Statement& row, int col, const char* name);
// Booleans are stored as integers; any non-zero integer is true.
ledgrin::Result<bool> boolean(const db::Statement& row, int col, const char* name);

template <class T>
ledgrin::Result<T> read(const db::Statement& row, int col, const char* name) {
    if constexpr (std::is_same_v<T, std::string>) return text(row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return opt_text(row, col, name);
    else if constexpr (std::is_same_v<T, int64_t>) return int64(row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return opt_int64(row, col, name);
    else if constexpr (std::is_same_v<T, int32_t>) return int32(row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<int32_t>>) return opt_int32(row, col, name);
    else if constexpr (std::is_same_v<T, double>) return real(row, col, name);
    else if constexpr (std::is_same_v<T, bool>) return boolean(row, col, name);
    else static_assert(sizeof(T) == 0, "no column reader for this type");
}

// A text column read leniently: anything but text is absent.
std::optional<std::string> lenient_text(const db::Statement& row, int col);

// Each writes its column as JSON, as the reader of the same type reads it, or
// answers that reader's error text.
ledgrin::Status write_text(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_opt_text(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_int64(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_opt_int64(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_int32(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_opt_int32(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_real(std::string& out, const db::Statement& row, int col, const char* name);
ledgrin::Status write_boolean(std::string& out, const db::Statement& row, int col, const char* name);

template <class T>
ledgrin::Status write(std::string& out, const db::Statement& row, int col, const char* name) {
    if constexpr (std::is_same_v<T, std::string>) return write_text(out, row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>) return write_opt_text(out, row, col, name);
    else if constexpr (std::is_same_v<T, int64_t>) return write_int64(out, row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<int64_t>>) return write_opt_int64(out, row, col, name);
    else if constexpr (std::is_same_v<T, int32_t>) return write_int32(out, row, col, name);
    else if constexpr (std::is_same_v<T, std::optional<int32_t>>) return write_opt_int32(out, row, col, name);
    else if constexpr (std::is_same_v<T, double>) return write_real(out, row, col, name);
    else if constexpr (std::is_same_v<T, bool>) return write_boolean(out, row, col, name);
    else static_assert(sizeof(T) == 0, "no column writer for this type");
}

}  // namespace columns

// How the optional fields of a record are read.
enum class Optionals {
    AsStored,  // NULL is absent; a value of another kind fails the row
    Required,  // the rows always hold them: NULL fails the row too
    Lenient,   // anything but a value of the field's kind is absent
};

namespace detail {

// Reads column `col` into one field of a record, as read_row does; answers
// the fault that fails the row, if any.
template <class F, class M>
std::optional<std::string> read_field(const db::Statement& row, int col, const F& f, Optionals optionals, M& into) {
    bool lenient = f.column_read != types::ColumnRead::Checked;
    if constexpr (types::is_optional<M>::value) {
        if (optionals == Optionals::Lenient) lenient = true;
        if (optionals == Optionals::Required) {
            auto v = columns::read<typename M::value_type>(row, col, f.name);
            if (!v.ok()) return v.error();
            into = std::move(v).value();
            return std::nullopt;
        }
    }
    auto v = columns::read<M>(row, col, f.name);
    if (v.ok())
        into = std::move(v).value();
    else if (lenient)
        into = M{};
    else
        return v.error();
    if constexpr (std::is_same_v<M, std::optional<std::string>>) {
        if (f.column_read == types::ColumnRead::LenientNonBlank && into && into->empty()) into = std::nullopt;
    }
    return std::nullopt;
}

}  // namespace detail

// A field selected as an expression instead of its stored column.
struct ComputedColumn {
    std::string_view field;
    std::string_view sql;
};

// The select list of a record: its fields in field order, each its column of
// the same name, or `<sql> AS <name>` for a field computed when read (marked
// on its descriptor, or given here, which wins).
template <class R>
std::string column_list(std::initializer_list<ComputedColumn> computed = {}) {
    std::string out;
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 std::string_view sql = f.computed_sql ? f.computed_sql : "";
                 for (const auto& c : computed)
                     if (c.field == f.name) sql = c.sql;
                 if (!out.empty()) out += ", ";
                 if (!sql.empty()) {
                     out += sql;
                     out += " AS ";
                 }
                 out += f.name;
             }()),
             ...);
        },
        types::RecordInfo<R>::fields);
    return out;
}

// Maps the current row to the record. The first column that does not fit
// fails the whole row.
template <class R>
ledgrin::Result<R> read_row(const db::Statement& row, Optionals optionals = Optionals::AsStored) {
    R rec{};
    std::optional<std::string> fault;
    int col = 0;
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 const int i = col++;
                 if (!fault) fault = detail::read_field(row, i, f, optionals, rec.*(f.member));
             }()),
             ...);
        },
        types::RecordInfo<R>::fields);
    if (fault) return ledgrin::Err(*fault);
    return rec;
}

// Every remaining row of the statement, each read as read_row does.
template <class R>
ledgrin::Result<std::vector<R>> read_rows(db::Statement& stmt, Optionals optionals = Optionals::AsStored) {
    std::vector<R> out;
    for (;;) {
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) break;
        LEDGRIN_TRY(R rec, read_row<R>(stmt, optionals));
        out.push_back(std::move(rec));
    }
    return out;
}

// The row that `sql` selects with the record's column_list, read as
// read_row does; no row answers kNoRows.
template <class R, class... Args>
ledgrin::Result<R> read_single(db::Connection& conn, Optionals optionals, std::string_view sql, const Args&... args) {
    LEDGRIN_TRY(auto stmt, single_row(conn, sql, args...));
    return read_row<R>(stmt, optionals);
}

// The lines of one document, from `table`, in the one order the editors list
// them and the documents print them: as written, and lines written within one
// clock tick by their rowid. A line record holds its parent's id second.
template <class Line>
ledgrin::Result<std::vector<Line>> read_lines(db::Connection& conn, std::string_view table,
                                              const std::string& parent_id, Optionals optionals) {
    const char* parent = std::get<1>(types::RecordInfo<Line>::fields).name;
    LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + column_list<Line>() + " FROM " + std::string(table) + " WHERE " +
                                        parent + " = ? ORDER BY created_at, rowid"));
    stmt.bind(1, parent_id);
    return read_rows<Line>(stmt, optionals);
}

// Every remaining row of the statement as the JSON text of a list of R: the
// text write_json gives for the records read_rows reads (stored optionals),
// with the same faults, but without records in between, so a long list
// answer costs one pass over its rows.
template <class R>
ledgrin::Result<types::JsonText> json_rows(db::Statement& stmt) {
    std::string out = "[";
    for (bool first = true;; first = false) {
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) break;
        if (!first) out += ',';
        std::optional<std::string> fault;
        int col = 0;
        char sep = '{';
        std::apply(
            [&](const auto&... f) {
                (([&] {
                     using M = std::decay_t<decltype(std::declval<R&>().*(f.member))>;
                     const int i = col++;
                     if (fault) return;
                     out += sep;
                     sep = ',';
                     out += '"';
                     out += f.name;
                     out += "\":";
                     if (f.column_read == types::ColumnRead::Checked) {
                         auto written = columns::write<M>(out, stmt, i, f.name);
                         if (!written.ok()) fault = written.error();
                         return;
                     }
                     M value{};
                     fault = detail::read_field(stmt, i, f, Optionals::AsStored, value);
                     types::write_json(out, value);
                 }()),
                 ...);
            },
            types::RecordInfo<R>::fields);
        if (fault) return ledgrin::Err(*fault);
        out += '}';
    }
    out += ']';
    return types::JsonText(std::move(out));
}

}  // namespace db
