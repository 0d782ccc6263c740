/*
 * Connects the application's start and end to the telemetry module.
 */
#include "main/core/telemetry_link.h"

#include "telemetry/flush.h"
#include "telemetry/state.h"

namespace shell {

// The state is set on the handle first, because both flushes receive nothing but that handle.
void start_telemetry(const app::AppHandle& app) {
    app.set_telemetry(telemetry::TelemetryState::init(app));
    telemetry::spawn_initial_flush(app);
    telemetry::spawn_periodic_flush(app);
}

void final_telemetry_flush(const app::AppHandle& app) { telemetry::flush_registered(app, true); }

std::filesystem::path crash_log_path(const app::AppHandle& app) {
    return telemetry::TelemetryState::crash_log_path(app);
}

}  // namespace shell
