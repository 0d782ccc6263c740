// A small RAII layer over the SQLite C API: connection, prepared statement
// with bound parameters, and a transaction guard that rolls back unless
// committed. Errors carry SQLite's own message text, except those that come
// from the data folder itself (folder_failure).
//
// Thread safety: none of these objects may be used from two threads at once;
// callers serialise access through database::DatabaseState.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace db {

using ledgrin::Result;
using ledgrin::Status;

class Statement;

class Connection {
public:
    // Opens read-write, creating a missing file, without URI file names,
    // with extended result codes and a 5 s busy timeout.
    static Result<Connection> open(const std::filesystem::path& file);
    // An in-memory database, for tests.
    static Result<Connection> open_memory();

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs one or more statements without parameters.
    Status exec(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);

    std::string last_error() const;
    int64_t changes() const;
    sqlite3* raw() const { return db_; }

private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQLite. Binding fails only on a
    // programming error, which step() then reports.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
    Statement& bind(int index, std::nullopt_t);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        if (value) return bind(index, *value);
        return bind(index, std::nullopt);
    }

    // Binds every argument in order, starting at parameter 1.
    template <class... Args>
    Statement& bind_all(const Args&... args) {
        int i = 0;
        (bind(++i, args), ...);
        return *this;
    }

    // Advances: true when a row is available, false when done.
    Result<bool> step();
    // Runs a statement that yields no rows to completion.
    Status run();
    Status reset();

    bool is_null(int col) const;
    std::string text(int col) const;
    // The same text without a copy; valid until the next step or reset.
    std::string_view text_view(int col) const;
    std::optional<std::string> opt_text(int col) const;
    int64_t int64(int col) const;
    std::optional<int64_t> opt_int64(int col) const;
    int32_t int32(int col) const;
    std::optional<int32_t> opt_int32(int col) const;
    double real(int col) const;
    bool boolean(int col) const;
    int column_type(int col) const;
    int column_count() const;

private:
    friend class Connection;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    std::optional<std::string> bind_error_;
};

// BEGIN IMMEDIATE on construction (see begin()); ROLLBACK in the destructor
// unless commit() succeeded. A failed COMMIT is rolled back as well, so no
// transaction is ever left open on the shared connection.
class Transaction {
public:
    static Result<Transaction> begin(Connection& conn);
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();
    Status commit();

private:
    explicit Transaction(Connection* conn) : conn_(conn) {}
    void rollback();
    Connection* conn_;
};

// Why a failure with this SQLite result code lies with the data folder of the
// database file rather than with the data (the folder gone, read-only or out
// of reach), as a Dutch clause that names the folder; none for any other
// failure, which keeps SQLite's own text. The errors of these classes read so.
std::optional<std::string> folder_failure(int code, const std::filesystem::path& file);

// Convenience: prepare, bind, and collect the single integer of the first row.
Result<int64_t> query_int(Connection& conn, std::string_view sql);

}  // namespace db
