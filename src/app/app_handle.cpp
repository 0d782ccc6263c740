/*
 * Resolves the per-user folders and implements the handle through which the rest of the program
 * reaches one block of state. Copies of a handle share that block through a shared_ptr, so a
 * setter called on one copy takes effect for all of them. The folders are fixed at construction
 * and read without a lock, while the telemetry pointer and the two callbacks can be replaced at
 * run time and are only touched under the mutex.
 */
#include "app/app_handle.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "database/database.h"
#include "util/thread_pool.h"

namespace app {

namespace {
// A relative or empty variable counts as unset: XDG_STATE_HOME=state with HOME=/home/u gives
// /home/u/.local/state. With no usable HOME either, the result is nullopt and the folder stays
// empty.
std::optional<std::filesystem::path> xdg_base(const char* var, const char* home_relative) {
    const char* v = std::getenv(var);
    if (v && *v && v[0] == '/') return std::filesystem::path(v);
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / home_relative;
    return std::nullopt;
}
}  // namespace

Folders Folders::from_environment() {
    Folders f;
    if (auto c = xdg_base("XDG_CONFIG_HOME", ".config")) f.config = *c / kAppIdentifier;
    if (auto s = xdg_base("XDG_STATE_HOME", ".local/state")) f.log = *s / kAppIdentifier / "logs";
    if (auto d = xdg_base("XDG_DATA_HOME", ".local/share")) f.webview = *d / kAppIdentifier / "webview";
    return f;
}

struct AppHandle::Shared {
    explicit Shared(Folders f) : folders(std::move(f)) {}
    Folders folders;
    database::DatabaseState database;
    // Guards telemetry, emitter and exit_handler, but not folders or database.
    mutable std::mutex m;
    std::shared_ptr<telemetry::TelemetryState> telemetry;
    EventEmitter emitter;
    std::function<void(int)> exit_handler;
    std::atomic<bool> ending{false};
};

namespace {
// The runtime lives as long as the process: its threads may still hold the
// last copy of a handle when a caller lets go of its own, so the pools are
// never torn down (and never joined at exit).
util::ThreadPool& process_pool(unsigned threads, int which) {
    static util::ThreadPool* runtime = new util::ThreadPool(threads);
    static util::ThreadPool* blocking = new util::ThreadPool(2);
    return which == 0 ? *runtime : *blocking;
}
}  // namespace

AppHandle::AppHandle(Folders folders) : s_(std::make_shared<Shared>(std::move(folders))) {}

const std::optional<std::filesystem::path>& AppHandle::config_dir() const { return s_->folders.config; }
const std::optional<std::filesystem::path>& AppHandle::log_dir() const { return s_->folders.log; }
const std::optional<std::filesystem::path>& AppHandle::webview_dir() const { return s_->folders.webview; }

database::DatabaseState& AppHandle::database() const { return s_->database; }

// Returns a counted copy, so the state stays alive for the caller even if set_telemetry replaces
// it meanwhile.
std::shared_ptr<telemetry::TelemetryState> AppHandle::telemetry() const {
    std::lock_guard lock(s_->m);
    return s_->telemetry;
}

void AppHandle::set_telemetry(std::shared_ptr<telemetry::TelemetryState> state) const {
    std::lock_guard lock(s_->m);
    s_->telemetry = std::move(state);
}

util::ThreadPool& AppHandle::runtime() const { return process_pool(4, 0); }
util::ThreadPool& AppHandle::blocking_pool() const { return process_pool(2, 1); }

void AppHandle::emit(const std::string& window, const std::string& event, const types::OJson& payload) const {
    EventEmitter emitter;
    {
        std::lock_guard lock(s_->m);
        // Copied so that the call runs without the lock: an emitter that calls back into this
        // handle would otherwise deadlock on the non-recursive mutex.
        emitter = s_->emitter;
    }
    if (emitter) emitter(window, event, payload);
}

void AppHandle::set_event_emitter(EventEmitter emitter) const {
    std::lock_guard lock(s_->m);
    s_->emitter = std::move(emitter);
}

void AppHandle::begin_ending() const { s_->ending = true; }
bool AppHandle::ending() const { return s_->ending; }

void AppHandle::exit(int status) const {
    std::function<void(int)> handler;
    {
        std::lock_guard lock(s_->m);
        handler = s_->exit_handler;
    }
    if (handler) handler(status);
    // Reached when no handler is installed or when the handler returns, so this method never
    // returns to its caller.
    std::exit(status);
}

void AppHandle::set_exit_handler(std::function<void(int)> handler) const {
    std::lock_guard lock(s_->m);
    s_->exit_handler = std::move(handler);
}

}  // namespace app
