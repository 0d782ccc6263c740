// The open database of the current data folder, and the managed state that
// holds it.
//
// Thread safety: DatabaseState is shared by the set-up on the main thread, the
// command thread, the runtime's workers and the telemetry threads. One mutex
// guards both the holder and the connection inside it; every use of the
// connection happens under it.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include "database/sqlite.h"
#include "util/result.h"

namespace database {

inline constexpr const char* kDatabaseUnavailable = "Database niet beschikbaar. Herstart de app.";
// The answer when the per-user configuration folder can't be determined.
inline constexpr const char* kNoConfigDir = "Failed to get config dir";

class Database {
public:
    // Finds the data folder through config.json in the configuration folder
    // (empty when unknown), opens ledgrin.db there, switches foreign keys on
    // and runs the schema steps.
    static ledgrin::Result<std::unique_ptr<Database>> open(const std::optional<std::filesystem::path>& config_dir);
    // The same, for a known database file (which must exist).
    static ledgrin::Result<std::unique_ptr<Database>> open_file(const std::filesystem::path& file);

    db::Connection& connection() { return conn_; }

private:
    explicit Database(db::Connection conn) : conn_(std::move(conn)) {}
    db::Connection conn_;
};

class DatabaseState {
public:
    // Runs fn(connection) under the lock, or answers the unavailable text
    // while no database is open. An exception inside fn is answered as its
    // text; it never leaves the lock in a state that blocks later commands.
    template <class F>
    auto with_db(F&& fn) -> decltype(fn(std::declval<db::Connection&>())) {
        using R = decltype(fn(std::declval<db::Connection&>()));
        std::lock_guard lock(m_);
        if (!db_) return R(ledgrin::Err(kDatabaseUnavailable));
        try {
            return fn(db_->connection());
        } catch (const std::exception& e) {
            return R(ledgrin::Err(e.what()));
        }
    }

    // For the telemetry flush: runs fn only when the lock is free at once
    // and a database is open; answers whether it ran.
    template <class F>
    bool try_with_db(F&& fn) {
        std::unique_lock lock(m_, std::try_to_lock);
        if (!lock.owns_lock() || !db_) return false;
        try {
            fn(db_->connection());
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    // Puts a newly opened database in place; the previous one is closed here.
    void replace(std::unique_ptr<Database> db);
    bool is_open();

private:
    std::mutex m_;
    std::unique_ptr<Database> db_;
};

}  // namespace database
