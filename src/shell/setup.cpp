#include "shell/setup.h"

#include "commands/data_folder/file_management.h"
#include "commands/data_folder/unsaved_copies.h"
#include "database/database.h"
#include "logger/logger.h"
#include "shell/crash_log.h"
#include "shell/telemetry_link.h"

namespace shell {

void setup_app(const app::AppHandle& app) {
    // A log that can't be started loses its lines; the program goes on.
    (void)logger::init_logger(app.log_dir());
    logger::log(app.log_dir(), "INFO", "Application started");
    commands::data_folder::remove_partial_copies(app);
    auto opened = database::Database::open(app.config_dir());
    if (opened.ok()) {
        logger::log(app.log_dir(), "INFO", "Database initialized");
        app.database().replace(std::move(opened).value());
        // What an end by force left: copies no record came to name.
        commands::data_folder::remove_unsaved_copies(app, commands::data_folder::ThisRun::Running);
    } else {
        // The reason is not kept: the page offers onboarding either way.
        logger::log(app.log_dir(), "INFO", "Database not initialized - onboarding required");
    }
    start_telemetry(app);
    crash::install_crash_log_hook(crash_log_path(app));
}

}  // namespace shell
