/*
 * Forwards the page's telemetry calls to the shared TelemetryState: the opt-out flag is read
 * through its locked(), while features, crashes and update checks become events through
 * push_event.
 */
#include "commands/telemetry/telemetry.h"

#include "telemetry/text.h"

namespace commands::telemetry {

namespace tel = ::telemetry;

bool telemetry_get_opt_out(tel::TelemetryState& state) {
    return state.locked([](const tel::Inner& in) { return in.opt_out; });
}

void telemetry_set_opt_out(tel::TelemetryState& state, bool opt_out) { tel::set_opt_out(state, opt_out); }

void telemetry_record_screen_view(tel::TelemetryState& state, const std::string& screen) {
    tel::record_screen_view(state, screen);
}

// A null `meta` becomes an absent one here, whereas telemetry_record_update_check passes null on
// as a value.
void telemetry_record_feature(tel::TelemetryState& state, const std::string& name, const types::Json& meta) {
    tel::push_event(state, "feature", name, meta.is_null() ? std::nullopt : std::optional<types::Json>(meta));
}

void telemetry_record_crash(tel::TelemetryState& state, const std::string& message) {
    // The message itself serves as the event's name, cut to kCrashNameChars.
    tel::push_event(state, "crash", tel::first_chars(message, tel::kCrashNameChars), std::nullopt);
}

void telemetry_record_update_check(tel::TelemetryState& state, const types::Json& meta) {
    tel::push_event(state, "update_check", std::nullopt, meta);
}

}  // namespace commands::telemetry
