#include "shell/dispatcher.h"

#include <exception>
#include <system_error>
#include <thread>

#include "util/thread_pool.h"

namespace shell {

using ledgrin::Err;
using ledgrin::Result;

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

Dispatcher::Dispatcher(app::AppHandle app, std::vector<CommandEntry> table)
    : app_(std::move(app)), table_(std::move(table)) {}

const CommandEntry* Dispatcher::find(const std::string& name) const {
    for (const auto& e : table_)
        if (e.name == name) return &e;
    return nullptr;
}

namespace {
Result<types::JsonText> run_guarded(const CommandEntry& entry, const app::AppHandle& app, const Json& payload) {
    try {
        return entry.run(app, payload);
    } catch (const std::exception& e) {
        return Err(e.what());
    } catch (...) {
        return Err("command " + entry.name + " failed");
    }
}
}  // namespace

bool Dispatcher::dispatch(const std::string& name, Json payload, Completion done) const {
    const CommandEntry* entry = find(name);
    if (!entry) return false;
    if (entry->mode == Mode::Sync && !entry->on_worker) {
        done(run_guarded(*entry, app_, payload));
        return true;
    }
    auto job = [entry, app = app_, payload = std::move(payload), done]() { done(run_guarded(*entry, app, payload)); };
    if (entry->mode == Mode::Async) {
        app_.runtime().post(std::move(job));
        return true;
    }
    // What waits on the network or on another program gets a thread of its
    // own: however long it waits, it never holds a worker that a write or an
    // export needs, and the end can let it go.
    try {
        std::thread(std::move(job)).detach();
    } catch (const std::system_error&) {
        done(Err("command " + name + " failed: no thread to run it on"));
    }
    return true;
}

void Dispatcher::dispatch_or_reject(const std::string& name, Json payload, Completion done) const {
    if (!dispatch(name, std::move(payload), done)) done(Err(not_found_text(name)));
}

}  // namespace shell
