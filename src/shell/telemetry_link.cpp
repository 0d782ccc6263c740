/*
 * Creates the telemetry state, hands it to the app handle and starts two background threads that
 * flush it. The state is registered before either thread starts, so their flushes find it. The
 * closing flush takes the same path through flush_registered, with final set.
 */
#include "shell/telemetry_link.h"

#include <stdexcept>
#include <system_error>
#include <thread>

#include "telemetry/flush.h"
#include "telemetry/state.h"

namespace shell {

namespace {

template <class F>
void spawn(F&& body) {
    try {
        // Nobody joins the thread, so the body must own what it uses; both callers move their
        // handle into it.
        std::thread(std::forward<F>(body)).detach();
    } catch (const std::system_error&) {
        throw std::runtime_error("failed to spawn thread");
    }
}

}  // namespace

void start_telemetry(const app::AppHandle& app) {
    app.set_telemetry(telemetry::TelemetryState::init(app.config_dir(), app::kAppVersion));
    spawn_initial_flush(app, telemetry::kInitialFlushDelay);
    spawn_periodic_flush(app, telemetry::kPeriodicFlushInterval);
}

void final_telemetry_flush(const app::AppHandle& app) { flush_registered(app, true); }

std::filesystem::path crash_log_path(const app::AppHandle& app) {
    return telemetry::TelemetryState::crash_log_path(app.config_dir());
}

void flush_registered(const app::AppHandle& app, bool final) {
    if (auto state = app.telemetry()) telemetry::flush(*state, app.database(), app.log_dir(), final);
}

void spawn_initial_flush(app::AppHandle app, std::chrono::milliseconds delay) {
    spawn([app = std::move(app), delay] {
        std::this_thread::sleep_for(delay);
        flush_registered(app, false);
    });
}

void spawn_periodic_flush(app::AppHandle app, std::chrono::milliseconds interval) {
    spawn([app = std::move(app), interval] {
        for (;;) {
            // The sleep comes first, so the first round runs one interval after the start, and the
            // time a flush takes adds to the gap.
            std::this_thread::sleep_for(interval);
            flush_registered(app, false);
        }
    });
}

}  // namespace shell
