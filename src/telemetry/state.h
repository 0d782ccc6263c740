// The telemetry state: the installation's identity and opt-out choice (kept
// in telemetry.json), the data of this run, and the queue of usage events
// waiting to be sent.
//
// Thread safety: one mutex guards all of it. The commands (command thread) and
// the flush threads hold it only for in-memory work; file and network work
// always happens after it is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "types/json.h"
#include "util/clock.h"

namespace telemetry {

struct QueuedEvent {
    std::string type;  // "app_start", "crash", "screen_view", "feature", "update_check"
    std::optional<std::string> name;
    std::optional<types::Json> meta;  // present-and-null is kept apart from absent
    std::optional<int64_t> duration_seconds;
    std::string occurred_at;  // RFC 3339 UTC
};

// The content of telemetry.json.
struct TelemetryConfig {
    std::string install_id;
    bool opt_out = false;
};

// Events wait in memory until an upload succeeds; past this many the
// oldest are dropped, so an endpoint that stays down can't grow the queue
// without end.
inline constexpr std::size_t kQueueLimit = 1000;
inline constexpr std::size_t kCrashNameChars = 200;

struct Inner {
    std::string install_id;
    bool opt_out = false;
    std::filesystem::path config_path;
    std::string app_version;
    std::string session_id;
    std::deque<QueuedEvent> queue;
    std::optional<std::string> timezone;
    std::optional<std::string> current_screen;
    std::string os;
    std::string arch;
    util::TimePoint session_started_at;
    std::optional<util::TimePoint> screen_started_at;

    // Appends, dropping the oldest events past kQueueLimit.
    void enqueue(QueuedEvent event);
};

class TelemetryState {
public:
    explicit TelemetryState(Inner inner) : inner_(std::move(inner)) {}

    // Reads (or creates) telemetry.json in the configuration folder ("." when
    // unknown), reports the crash log of the previous run, queues
    // "app_start" and starts the session of this version. Never fails.
    static std::shared_ptr<TelemetryState> init(const std::optional<std::filesystem::path>& config_dir,
                                                std::string app_version);
    // telemetry_crash.log in the configuration folder ("." when unknown).
    static std::filesystem::path crash_log_path(const std::optional<std::filesystem::path>& config_dir);

    // Runs fn(Inner&) under the lock; keep it to in-memory work.
    template <class F>
    auto locked(F&& fn) {
        std::lock_guard lock(m_);
        return fn(inner_);
    }
    Inner snapshot() {
        return locked([](const Inner& in) { return in; });
    }

private:
    std::mutex m_;
    Inner inner_;
};

// Reads telemetry.json: one JSON object with a text `install_id` and an
// optional boolean `opt_out`; other keys are ignored, a repeated key or
// text that is not UTF-8 makes it unusable.
std::optional<TelemetryConfig> read_config(const std::filesystem::path& path);
// Writes {"install_id":"…","opt_out":false} (compact, atomically); a failure
// is ignored.
void write_json(const std::filesystem::path& path, const TelemetryConfig& config);

// Queues an event unless the user has opted out.
void push_event(TelemetryState& state, const std::string& type, std::optional<std::string> name,
                std::optional<types::Json> meta);
// Notes the screen now shown; leaving another screen queues its view.
void record_screen_view(TelemetryState& state, const std::string& screen);
// Stores the choice; switching off discards the queue.
void set_opt_out(TelemetryState& state, bool opt_out);

// Whole seconds from `from` to `to`, truncated, never negative.
int64_t whole_seconds_between(util::TimePoint from, util::TimePoint to);

}  // namespace telemetry
