// Sending the queued events: one JSON batch per flush, POSTed to the
// telemetry endpoint of the product's site (the threads that flush are
// started by the shell).
//
// Thread safety: any number of flushes may run at once. Each holds the
// telemetry lock only to take the queue (and to put events back after a
// failed send), only tries the database lock, and holds no lock while the
// request runs.
#pragma once

#include <chrono>

#include "database/database.h"
#include "logger/logger.h"
#include "telemetry/state.h"

namespace telemetry {

inline constexpr std::chrono::milliseconds kInitialFlushDelay{5'000};
inline constexpr std::chrono::milliseconds kPeriodicFlushInterval{300'000};
inline constexpr std::chrono::milliseconds kFlushTimeout{10'000};
inline constexpr std::chrono::milliseconds kFinalFlushTimeout{3'000};

// Builds and sends the batch; `final` closes the session (the flush before
// the program ends). The usage counts come from `database` when it is free;
// the outcome goes to the log in `log_dir`. Never fails towards its caller.
void flush(TelemetryState& state, database::DatabaseState& database, const logger::LogDir& log_dir, bool final);

}  // namespace telemetry
