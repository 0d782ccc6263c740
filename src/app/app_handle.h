// The application handle: what every command, thread and the set-up step may
// ask of the running program — its per-user folders, its identity, the
// managed states, the event channel to the page and the exit request.
//
// It is a cheap, copyable reference to state shared by the whole process;
// each background thread owns a copy. All members are thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/version.h"
#include "types/json.h"

namespace database {
class DatabaseState;
}
namespace telemetry {
class TelemetryState;
}
namespace util {
class ThreadPool;
}

namespace app {

inline constexpr const char* kAppName = "Ledgrin";
inline constexpr const char* kAppIdentifier = "nl.morvik.ledgrin";
// The answer to a call that the end of the program leaves undone.
inline constexpr const char* kEndingText = "Ledgrin wordt afgesloten.";

struct Folders {
    // Each is empty when it could not be determined (no HOME and no XDG variable).
    std::optional<std::filesystem::path> config;   // config.json, telemetry.json, telemetry_crash.log
    std::optional<std::filesystem::path> log;      // ledgrin.log
    std::optional<std::filesystem::path> webview;  // the web view's persistent storage

    // $XDG_CONFIG_HOME, $XDG_STATE_HOME/…/logs, $XDG_DATA_HOME/…/webview,
    // each falling back to the XDG defaults under $HOME.
    static Folders from_environment();
};

// Receives the events the native side sends to the page.
using EventEmitter = std::function<void(const std::string& window, const std::string& event, const types::OJson& payload)>;

class AppHandle {
public:
    explicit AppHandle(Folders folders);
    static AppHandle from_environment() { return AppHandle(Folders::from_environment()); }

    const std::optional<std::filesystem::path>& config_dir() const;
    const std::optional<std::filesystem::path>& log_dir() const;
    const std::optional<std::filesystem::path>& webview_dir() const;

    database::DatabaseState& database() const;
    // Null until the set-up step has registered it.
    std::shared_ptr<telemetry::TelemetryState> telemetry() const;
    void set_telemetry(std::shared_ptr<telemetry::TelemetryState> state) const;

    // The asynchronous runtime: commands that run as tasks, and the pool for
    // blocking work (rendering).
    util::ThreadPool& runtime() const;
    util::ThreadPool& blocking_pool() const;

    // Sends an event to the page's listeners; dropped while no window listens.
    void emit(const std::string& window, const std::string& event, const types::OJson& payload) const;
    void set_event_emitter(EventEmitter emitter) const;

    // The end of the program has begun: no page will see an answer any more,
    // so work done only for one (a download, a copy no record will name)
    // gives up. Never undone.
    void begin_ending() const;
    bool ending() const;

    // Ends the process with the given status (the window layer installs it).
    void exit(int status) const;
    void set_exit_handler(std::function<void(int)> handler) const;

private:
    struct Shared;
    std::shared_ptr<Shared> s_;
};

}  // namespace app
