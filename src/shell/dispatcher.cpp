#include "shell/dispatcher.h"

#include <exception>
#include <system_error>

#include "util/thread_pool.h"

namespace shell {

using ledgrin::Err;
using ledgrin::Result;

std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

Dispatcher::Dispatcher(app::AppHandle app, std::vector<CommandEntry> table)
    : app_(std::move(app)), table_(std::move(table)), waiting_(std::make_shared<util::LooseThreads>(kWaitingThreads)) {}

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
    // What waits on the network or on another program runs on a bounded set
    // of threads of its own: however long it waits, it never holds a worker
    // that a write or an export needs, a flood of such calls waits its turn
    // instead of taking a thread each, and the end can let them go. One whose
    // turn comes once the end has begun is not started: no page will see it.
    try {
        waiting_->post([job = std::move(job), app = app_, done]() {
            if (app.ending()) return done(Err(app::kEndingText));
            job();
        });
    } catch (const std::system_error&) {
        done(Err("command " + name + " failed: no thread to run it on"));
    }
    return true;
}

void Dispatcher::dispatch_or_reject(const std::string& name, Json payload, Completion done) const {
    if (!dispatch(name, std::move(payload), done)) done(Err(not_found_text(name)));
}

}  // namespace shell
