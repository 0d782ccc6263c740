#include "main/core/setup.h"

#include "database/database.h"
#include "logger/logger.h"
#include "main/core/crash_log.h"
#include "main/core/telemetry_link.h"

namespace shell {

void setup_app(const app::AppHandle& app) {
    // A log that can't be started loses its lines; the program goes on.
    (void)logger::init_logger(app);
    logger::log(app, "INFO", "Application started");
    auto opened = database::Database::open(app);
    if (opened.ok()) {
        logger::log(app, "INFO", "Database initialized");
        app.database().replace(std::move(opened).value());
    } else {
        // The reason is not kept: the page offers onboarding either way.
        logger::log(app, "INFO", "Database not initialized - onboarding required");
    }
    start_telemetry(app);
    crash::install_crash_log_hook(crash_log_path(app));
}

}  // namespace shell
