// Checked reading of result columns. A value of another kind than the one
// asked for (NULL included), or an integer that does not fit the asked width,
// becomes an error text instead of a silently converted value, so a damaged
// row fails its command rather than showing made-up data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "database/sqlite.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::columns {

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

// Maps a row whose columns are the record's fields, in field order and under
// the same names. The first column that does not fit fails the whole row.
template <class R>
ledgrin::Result<R> read_row(const db::Statement& row) {
    R rec{};
    std::optional<std::string> fault;
    int col = 0;
    std::apply(
        [&](const auto&... f) {
            (([&] {
                 using M = std::decay_t<decltype(rec.*(f.member))>;
                 const int i = col++;
                 if (fault) return;
                 auto v = read<M>(row, i, f.name);
                 if (v.ok())
                     rec.*(f.member) = std::move(v).value();
                 else
                     fault = v.error();
             }()),
             ...);
        },
        types::RecordInfo<R>::fields);
    if (fault) return ledgrin::Err(*fault);
    return rec;
}

// Every row of a document's lines, selected as "id, <parent>, description,
// quantity, unit_price, vat_rate, total, created_at". Each of these columns is
// required, although the line records keep id, parent and created_at optional
// (lines arrive from the page without them).
template <class Line>
ledgrin::Result<std::vector<Line>> line_rows(db::Statement& stmt, std::optional<std::string> Line::*parent,
                                             const char* parent_name) {
    std::vector<Line> out;
    for (;;) {
        LEDGRIN_TRY(bool row, stmt.step());
        if (!row) break;
        Line line;
        LEDGRIN_TRY(line.id, text(stmt, 0, "id"));
        LEDGRIN_TRY(line.*parent, text(stmt, 1, parent_name));
        LEDGRIN_TRY(line.description, text(stmt, 2, "description"));
        LEDGRIN_TRY(line.quantity, real(stmt, 3, "quantity"));
        LEDGRIN_TRY(line.unit_price, int64(stmt, 4, "unit_price"));
        LEDGRIN_TRY(line.vat_rate, real(stmt, 5, "vat_rate"));
        LEDGRIN_TRY(line.total, int64(stmt, 6, "total"));
        LEDGRIN_TRY(line.created_at, text(stmt, 7, "created_at"));
        out.push_back(std::move(line));
    }
    return out;
}

// ---- rows straight to JSON text ---------------------------------------------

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

// Every remaining row of `stmt` as a JSON list of R, whose fields are the
// columns in order: the text write_json gives for the rows read with
// read_row<R>, checked the same way, with no records in between (a long list
// answer costs one pass over the rows).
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
                     auto written = write<M>(out, stmt, i, f.name);
                     if (!written.ok()) fault = written.error();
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

}  // namespace commands::columns
