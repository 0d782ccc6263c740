/*
 * Wraps SQLite handles in objects that own them and turns result codes into Result and Status
 * values. A Connection prepares Statements; values are bound, step or run executes, and columns
 * are read after a step that gave true. A failed bind is kept in the Statement until step reports
 * it, so bind calls can be chained. SQLite failures get their text from message_of, which puts a
 * full disk or an unusable data folder before SQLite's own wording.
 */
#include "database/sqlite.h"

#include <cerrno>
#include <utility>

#include "util/files.h"

namespace db {

using ledgrin::Err;
using ledgrin::Ok;

std::optional<std::string> folder_failure(int code, const std::filesystem::path& file) {
    // The low byte of an extended code is its primary code: SQLITE_READONLY_DBMOVED is 1032, and
    // 1032 & 0xff gives 8, SQLITE_READONLY.
    const int primary = code & 0xff;
    if (file.empty() || (primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN)) return std::nullopt;
    std::error_code ec;
    // A moved or removed folder takes the open file with it: SQLite then calls
    // the file read-only, which would send the user looking for the wrong cause.
    if (code == SQLITE_READONLY_DBMOVED || !std::filesystem::exists(std::filesystem::status(file, ec)))
        return util::folder_reason(ENOENT, file.parent_path());
    // A journal that can't be made beside the file is a folder that takes no
    // writes; a file that can't be opened is one the folder keeps from us.
    return util::folder_reason(primary == SQLITE_READONLY ? EROFS : EACCES, file.parent_path());
}

namespace {
// `text`: the message a call handed back itself, used in place of the connection's.
std::string message_of(sqlite3* db, int rc, const char* text = nullptr) {
    if ((rc & 0xff) == SQLITE_FULL) return util::kDiskFull;
    if (db) {
        const char* name = sqlite3_db_filename(db, "main");
        // The connection is asked for the extended code because rc may hold just the primary one:
        // open switches extended result codes on only after it has succeeded.
        if (auto folder = folder_failure(sqlite3_extended_errcode(db), name ? name : ""))
            return util::unusable_data_folder(*folder);
        if (text && *text) return text;
        const char* msg = sqlite3_errmsg(db);
        if (msg && *msg) return msg;
    }
    if (text && *text) return text;
    return sqlite3_errstr(rc);
}
}  // namespace

Result<Connection> Connection::open(const std::filesystem::path& file) {
    std::string name = file.string();
    // SQLite takes a C string, so a path with a NUL inside would open the file named by the part
    // before it.
    if (name.find('\0') != std::string::npos) return Err("Invalid database path");
    // The system library is built to read "file:" names as URIs even without
    // SQLITE_OPEN_URI; a relative name is anchored so it is always a plain path.
    if (!name.empty() && name.front() != '/') name = "./" + name;
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still hand back a handle. Its message is copied out before the close
        // frees it.
        std::string msg = message_of(raw, rc);
        sqlite3_close(raw);
        return Err(std::move(msg));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    return Connection(raw);
}

Result<Connection> Connection::open_memory() {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = message_of(raw, rc);
        sqlite3_close(raw);
        return Err(std::move(msg));
    }
    sqlite3_extended_result_codes(raw, 1);
    return Connection(raw);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // sqlite3_close_v2 puts off freeing the handle until the last statement on it is
        // finalized, so a Statement may be destroyed after its Connection.
        if (db_) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

// The copy supplies the terminating NUL that a view may lack. If the second of three statements
// fails, the third is not run, and the first stays in effect unless a surrounding transaction is
// rolled back.
Status Connection::exec(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = message_of(db_, rc, err);
        sqlite3_free(err);
        return Err(std::move(msg));
    }
    return Ok();
}

// Compiles just the first statement in sql; no tail pointer is asked for, so text after it goes
// unnoticed.
Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Err(message_of(db_, rc));
    }
    // Blank text or a lone comment compiles without an error, but to no statement.
    if (!stmt) return Err("empty statement");
    return Statement(db_, stmt);
}

std::string Connection::last_error() const { return message_of(db_, sqlite3_errcode(db_)); }

int64_t Connection::changes() const { return sqlite3_changes64(db_); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
        bind_error_ = std::move(other.bind_error_);
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

namespace {
// Keeps the first failure only, so a later bind that also fails can't hide where the trouble
// began.
void note_bind(int rc, sqlite3* db, std::optional<std::string>& slot) {
    if (rc != SQLITE_OK && !slot) slot = message_of(db, rc);
}
}  // namespace

// SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string may be gone by the
// time step runs.
Statement& Statement::bind(int index, std::string_view text) {
    note_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), db_,
              bind_error_);
    return *this;
}

Statement& Statement::bind(int index, int64_t value) {
    note_bind(sqlite3_bind_int64(stmt_, index, value), db_, bind_error_);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    note_bind(sqlite3_bind_double(stmt_, index, value), db_, bind_error_);
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t) {
    note_bind(sqlite3_bind_null(stmt_, index), db_, bind_error_);
    return *this;
}

Result<bool> Statement::step() {
    if (bind_error_) return Err(*bind_error_);
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return Err(message_of(db_, rc));
}

Status Statement::run() {
    for (;;) {
        LEDGRIN_TRY(bool row, step());
        if (!row) return Ok();
    }
}

// Makes the statement ready for another run, as insert_lines does for each row. Clearing the
// bindings turns a parameter that is not bound again into NULL instead of the previous row's
// value. The code from sqlite3_reset only repeats a failure that step has already returned, so it
// is not looked at.
Status Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    bind_error_.reset();
    return Ok();
}

bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

std::string Statement::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    // The length is asked for after sqlite3_column_text, which may convert the value to UTF-8 and
    // so change its size.
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::string_view Statement::text_view(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::optional<std::string> Statement::opt_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return text(col);
}

int64_t Statement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }

std::optional<int64_t> Statement::opt_int64(int col) const {
    if (is_null(col)) return std::nullopt;
    return int64(col);
}

int32_t Statement::int32(int col) const { return static_cast<int32_t>(sqlite3_column_int64(stmt_, col)); }

std::optional<int32_t> Statement::opt_int32(int col) const {
    if (is_null(col)) return std::nullopt;
    return int32(col);
}

double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

bool Statement::boolean(int col) const { return sqlite3_column_int64(stmt_, col) != 0; }

// IMMEDIATE takes the write lock here, so waiting for another writer happens before any work is
// done. SQLite does not nest BEGIN: a second guard on the same connection gets an error. The guard
// keeps a pointer, so the Connection must stay in place while it lives.
Result<Transaction> Transaction::begin(Connection& conn) {
    LEDGRIN_CHECK(conn.exec("BEGIN IMMEDIATE"));
    return Transaction(&conn);
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() { rollback(); }

// Does nothing once conn_ is null, after a commit, a move or an earlier rollback. The result is
// dropped because SQLite may have rolled back by itself after some errors, and ROLLBACK then
// fails.
void Transaction::rollback() {
    if (conn_) {
        (void)conn_->exec("ROLLBACK");
        conn_ = nullptr;
    }
}

Status Transaction::commit() {
    if (!conn_) return Err("transaction already finished");
    auto st = conn_->exec("COMMIT");
    if (!st.ok()) {
        rollback();
        return st;
    }
    conn_ = nullptr;
    return Ok();
}

// Only a missing row is an error. A NULL in the first column reads as 0, as with SELECT MAX(x) on
// an empty table.
Result<int64_t> query_int(Connection& conn, std::string_view sql) {
    LEDGRIN_TRY(auto stmt, conn.prepare(sql));
    LEDGRIN_TRY(bool row, stmt.step());
    if (!row) return Err("query returned no row");
    return stmt.int64(0);
}

}  // namespace db
