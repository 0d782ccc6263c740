/*
 * Links a data folder that already holds a database by checking it step by step and then naming it
 * in the config. The path text, the folder and its ledgrin.db are checked first, then the
 * attachments folder is made and the database opened for a look at its companies. The first step
 * that fails ends the run with its own message.
 */
#include "commands/data_folder/use_existing_database.h"

#include <filesystem>
#include <system_error>

#include "app/app_handle.h"
#include "database/sqlite.h"
#include "logger/logger.h"
#include "util/files.h"

namespace commands::data_folder {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Status;

namespace fs = std::filesystem;

namespace {

// The error code keeps the lookup from throwing. A path whose status can't be had counts as
// absent, and so does a link whose target is gone.
bool is_present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::status(p, ec));
}

// The checks that make a folder worth linking; the connection closes on return.
Status check_database(const fs::path& file) {
    auto conn = db::Connection::open(file);
    if (!conn.ok()) return Err("Kan database niet openen: " + conn.error());
    auto tables = db::query_int(*conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'companies'");
    if (!tables.ok()) return Err("Kan database niet valideren: " + tables.error());
    // Tested apart from the count below, which would fail with a bare SQL error if the table were
    // missing.
    if (*tables == 0) return Err("Database mist de tabel 'companies'");
    auto companies = db::query_int(*conn, "SELECT COUNT(*) FROM companies");
    if (!companies.ok()) return Err("Kan bedrijven niet lezen: " + companies.error());
    if (*companies == 0) return Err("Geen bedrijf gevonden in deze database");
    return Ok();
}

}  // namespace

Status use_existing_database(const app::AppHandle& app, const std::string& data_path) {
    LEDGRIN_CHECK(data_folder::check_data_path(data_path));
    logger::log(app.log_dir(), "INFO", "Using existing database: data_path=" + data_path);
    const fs::path folder(data_path);
    if (!is_present(folder)) return Err("Gekozen map bestaat niet");
    const fs::path file = folder / "ledgrin.db";
    if (!is_present(file)) return Err("Geen ledgrin.db gevonden in deze map");

    std::error_code ec;
    // A directory that is already there is no error.
    fs::create_directories(folder / "attachments", ec);
    if (ec) {
        const std::string message = util::os_error_text(ec.value());
        logger::log(app.log_dir(), "ERROR", "Failed to create attachments directory: " + message);
        return Err(message);
    }

    LEDGRIN_CHECK(check_database(file));
    // Must stay last: a refusal above then leaves the config as it was.
    LEDGRIN_CHECK(data_folder::write_config(app, data_path));
    logger::log(app.log_dir(), "INFO", "Existing database linked successfully");
    return Ok();
}

}  // namespace commands::data_folder
