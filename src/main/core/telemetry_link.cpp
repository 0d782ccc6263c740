// This build carries no telemetry module yet: the state is not registered,
// so there is nothing to start or flush, and the crash log goes where the
// telemetry state will look for it at the next start.
#include "main/core/telemetry_link.h"

namespace shell {

void start_telemetry(const app::AppHandle&) {}

void final_telemetry_flush(const app::AppHandle&) {}

std::filesystem::path crash_log_path(const app::AppHandle& app) {
    const auto& dir = app.config_dir();
    return (dir ? *dir : std::filesystem::path(".")) / "telemetry_crash.log";
}

}  // namespace shell
