// Where telemetry joins the start-up and the shutdown. The set-up step and
// the close thread call only these; they are the one place that names the
// telemetry module.
#pragma once

#include <chrono>
#include <filesystem>

#include "app/app_handle.h"

namespace shell {

// Creates and registers the telemetry state, then starts the flush thread
// that runs once after 5 s and the one that runs every 300 s.
void start_telemetry(const app::AppHandle& app);

// The close thread's last batch, with the end of the session (at most 3 s).
void final_telemetry_flush(const app::AppHandle& app);

// `telemetry_crash.log` in the configuration folder, or in "." when that
// folder is unknown.
std::filesystem::path crash_log_path(const app::AppHandle& app);

// Flushes with the state the handle holds; nothing while none is registered.
void flush_registered(const app::AppHandle& app, bool final);

// Detached threads, each owning its copy of the handle. A thread that can't
// be created throws std::runtime_error("failed to spawn thread").
// Once, `delay` after the call.
void spawn_initial_flush(app::AppHandle app, std::chrono::milliseconds delay);
// Every `interval`, for the life of the process.
void spawn_periodic_flush(app::AppHandle app, std::chrono::milliseconds interval);

}  // namespace shell
