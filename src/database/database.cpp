#include "database/database.h"

#include <system_error>

#include "database/migrations.h"
#include "types/json.h"
#include "util/files.h"

namespace database {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;

namespace fs = std::filesystem;

Result<std::unique_ptr<Database>> Database::open(const std::optional<fs::path>& dir) {
    if (!dir) return Err(kNoConfigDir);
    const fs::path config_file = *dir / "config.json";
    std::error_code ec;
    if (!fs::exists(fs::status(config_file, ec))) return Err("Database not initialized. Please complete onboarding first.");
    auto text = util::read_text_file(config_file);
    if (!text.ok()) return Err("Failed to read config");
    types::Json config = types::Json::parse(*text, nullptr, false);
    if (config.is_discarded()) return Err("Failed to parse config");
    if (!config.is_object() || !config.contains("data_path") || !config["data_path"].is_string())
        return Err("Invalid config");
    const std::string data_path = config["data_path"].get<std::string>();
    if (data_path.find('\0') != std::string::npos) return Err("Invalid config");
    return open_file(fs::path(data_path) / "ledgrin.db");
}

Result<std::unique_ptr<Database>> Database::open_file(const fs::path& file) {
    std::error_code ec;
    // Follows links: a link to nothing counts as missing, so that opening
    // never creates the file at its target.
    if (!fs::exists(fs::status(file, ec)))
        return Err("Database file does not exist. Please complete onboarding first.");
    LEDGRIN_TRY(db::Connection conn, db::Connection::open(file));
    LEDGRIN_CHECK(conn.exec("PRAGMA foreign_keys = ON"));
    // The pragma above doesn't read the file; this does, so a file that is
    // not a database fails here instead of in every later command.
    LEDGRIN_CHECK(db::query_int(conn, "SELECT COUNT(*) FROM sqlite_master"));
    run_schema_steps(conn);
    return std::unique_ptr<Database>(new Database(std::move(conn)));
}

void DatabaseState::replace(std::unique_ptr<Database> db) {
    std::lock_guard lock(m_);
    db_ = std::move(db);
}

bool DatabaseState::is_open() {
    std::lock_guard lock(m_);
    return db_ != nullptr;
}

}  // namespace database
