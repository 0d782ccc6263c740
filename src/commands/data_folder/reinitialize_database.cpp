/*
 * Replaces the running application's database with the one the current configuration leads to, so
 * config.json must be written before this is called. A failed opening is logged and returned, and
 * the state keeps the database it had.
 */
#include "commands/data_folder/reinitialize_database.h"

#include "app/app_handle.h"
#include "logger/logger.h"

namespace commands::data_folder {

ledgrin::Status reinitialize_database(const app::AppHandle& app, database::DatabaseState& state) {
    logger::log(app.log_dir(), "INFO", "Reinitializing database after onboarding");
    auto opened = database::Database::open(app.config_dir());
    if (!opened.ok()) {
        logger::log(app.log_dir(), "ERROR", "Failed to reinitialize database: " + opened.error());
        return ledgrin::Err(opened.error());
    }
    state.replace(std::move(opened).value());
    logger::log(app.log_dir(), "INFO", "Database reinitialized successfully - new database is now active");
    return ledgrin::Ok();
}

}  // namespace commands::data_folder
