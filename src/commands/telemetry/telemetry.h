// The telemetry commands of the page: reading and switching the opt-out
// choice and reporting screens, features, crashes and update checks.
// None of them fails; while telemetry is off only the switch changes
// anything.
#pragma once

#include <string>

#include "telemetry/state.h"
#include "types/json.h"

namespace commands::telemetry {

bool telemetry_get_opt_out(::telemetry::TelemetryState& state);
void telemetry_set_opt_out(::telemetry::TelemetryState& state, bool opt_out);
void telemetry_record_screen_view(::telemetry::TelemetryState& state, const std::string& screen);
// `meta` null (or absent) queues the event without meta.
void telemetry_record_feature(::telemetry::TelemetryState& state, const std::string& name, const types::Json& meta);
void telemetry_record_crash(::telemetry::TelemetryState& state, const std::string& message);
// `meta` is kept as sent, null included.
void telemetry_record_update_check(::telemetry::TelemetryState& state, const types::Json& meta);

}  // namespace commands::telemetry
