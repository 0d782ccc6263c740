// Sending the queued events: one JSON batch per flush, POSTed to the
// telemetry endpoint of the product's site, and the threads that flush.
//
// Thread safety: any number of flushes may run at once. Each holds the
// telemetry lock only to take the queue (and to put events back after a
// failed send), only tries the database lock, and holds no lock while the
// request runs.
#pragma once

#include <chrono>

#include "main/core/app_handle.h"
#include "telemetry/state.h"

namespace telemetry {

inline constexpr std::chrono::milliseconds kInitialFlushDelay{5'000};
inline constexpr std::chrono::milliseconds kPeriodicFlushInterval{300'000};
inline constexpr std::chrono::milliseconds kFlushTimeout{10'000};
inline constexpr std::chrono::milliseconds kFinalFlushTimeout{3'000};

// Builds and sends the batch; `final` closes the session (the flush before
// the program ends). Logs the outcome; never fails towards its caller.
void flush(TelemetryState& state, const app::AppHandle& app, bool final);

// Flushes with the state the handle holds; nothing while none is registered.
void flush_registered(const app::AppHandle& app, bool final);

// Detached threads, each owning its copy of the handle. A thread that can't
// be created throws std::runtime_error("failed to spawn thread").
// Once, `delay` after the call.
void spawn_initial_flush(app::AppHandle app, std::chrono::milliseconds delay = kInitialFlushDelay);
// Every `interval`, for the life of the process.
void spawn_periodic_flush(app::AppHandle app, std::chrono::milliseconds interval = kPeriodicFlushInterval);

}  // namespace telemetry
