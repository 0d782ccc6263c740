/*
 * Reads single columns of the current row, looking at the stored type before fetching the value.
 * Without that check SQLite would convert quietly: text "abc" fetched as an integer gives 0. The
 * 32-bit and boolean readers build on int64, so they share its type check and its error text.
 */
#include "database/row_reader.h"

#include <charconv>
#include <limits>

namespace db {
namespace columns {

using ledgrin::Err;
using ledgrin::Result;

namespace {

const char* kind_of(int type) {
    switch (type) {
        case SQLITE_NULL: return "NULL";
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        default: return "a blob";
    }
}

// Yields texts such as "column total holds text, expected a number"; the value itself is left out.
ledgrin::Error mismatch(const db::Statement& row, int col, const char* name, const char* expected) {
    return Err(std::string("column ") + name + " holds " + kind_of(row.column_type(col)) + ", expected " + expected);
}

std::string decimal(int64_t v) {
    // Room enough: the longest int64_t takes 20 characters with its sign. to_chars writes no
    // terminator, hence the end pointer.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

}  // namespace

Result<std::string> text(const db::Statement& row, int col, const char* name) {
    if (row.column_type(col) != SQLITE_TEXT) return mismatch(row, col, name, "text");
    return row.text(col);
}

Result<std::optional<std::string>> opt_text(const db::Statement& row, int col, const char* name) {
    if (row.is_null(col)) return std::optional<std::string>();
    if (row.column_type(col) != SQLITE_TEXT) return mismatch(row, col, name, "text or NULL");
    return std::optional<std::string>(row.text(col));
}

Result<int64_t> int64(const db::Statement& row, int col, const char* name) {
    if (row.column_type(col) != SQLITE_INTEGER) return mismatch(row, col, name, "an integer");
    return row.int64(col);
}

Result<std::optional<int64_t>> opt_int64(const db::Statement& row, int col, const char* name) {
    // NULL is settled first, because int64 would refuse it.
    if (row.is_null(col)) return std::optional<int64_t>();
    LEDGRIN_TRY(int64_t v, int64(row, col, name));
    return std::optional<int64_t>(v);
}

Result<int32_t> int32(const db::Statement& row, int col, const char* name) {
    LEDGRIN_TRY(int64_t v, int64(row, col, name));
    // Tested before the cast, which would otherwise change the value: 2147483648 is refused,
    // 2147483647 passes.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return Err(std::string("column ") + name + " holds " + decimal(v) +
                   ", out of range for a 32-bit integer");
    return static_cast<int32_t>(v);
}

Result<std::optional<int32_t>> opt_int32(const db::Statement& row, int col, const char* name) {
    if (row.is_null(col)) return std::optional<int32_t>();
    LEDGRIN_TRY(int32_t v, int32(row, col, name));
    return std::optional<int32_t>(v);
}

Result<double> real(const db::Statement& row, int col, const char* name) {
    const int type = row.column_type(col);
    // Integers pass too, since SQLite may hold a whole number such as 5 as an integer; it comes
    // back as 5.0.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return mismatch(row, col, name, "a number");
    return row.real(col);
}

Result<bool> boolean(const db::Statement& row, int col, const char* name) {
    LEDGRIN_TRY(int64_t v, int64(row, col, name));
    return v != 0;
}

// Gives no reason for an absent value: NULL, a number and a blob all look alike to the caller.
std::optional<std::string> lenient_text(const db::Statement& row, int col) {
    if (row.column_type(col) != SQLITE_TEXT) return std::nullopt;
    return row.text(col);
}

}  // namespace columns

}  // namespace db
