// The one reader of stored rows. A record is read through its RecordInfo:
// the selected columns are its fields, in field order and under the same
// names. A value of another kind than the field's (NULL in a required field
// included), or an integer that does not fit the field's width, becomes an
// error text instead of a silently converted value, so a damaged row fails
// its command rather than showing made-up data. A field marked lenient on its
// descriptor reads such a value as absent instead.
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

namespace db {

// The answer when a query that must find a row finds none.
inline constexpr const char* kNoRows = "Query returned no rows";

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

}  // namespace columns

// How the optional fields of a record are read.
enum class Optionals {
    AsStored,  // NULL is absent; a value of another kind fails the row
    Required,  // the rows always hold them: NULL fails the row too
    Lenient,   // anything but a value of the field's kind is absent
};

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
                 using M = std::decay_t<decltype(rec.*(f.member))>;
                 const int i = col++;
                 if (fault) return;
                 bool lenient = f.column_read != types::ColumnRead::Checked;
                 if constexpr (types::is_optional<M>::value) {
                     if (optionals == Optionals::Lenient) lenient = true;
                     if (optionals == Optionals::Required) {
                         auto v = columns::read<typename M::value_type>(row, i, f.name);
                         if (v.ok())
                             rec.*(f.member) = std::move(v).value();
                         else
                             fault = v.error();
                         return;
                     }
                 }
                 auto v = columns::read<M>(row, i, f.name);
                 if (v.ok())
                     rec.*(f.member) = std::move(v).value();
                 else if (lenient)
                     rec.*(f.member) = M{};
                 else
                     fault = v.error();
                 if constexpr (std::is_same_v<M, std::optional<std::string>>) {
                     const auto& got = rec.*(f.member);
                     if (f.column_read == types::ColumnRead::LenientNonBlank && got && got->empty())
                         rec.*(f.member) = std::nullopt;
                 }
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

}  // namespace db
