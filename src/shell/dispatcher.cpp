#include "shell/dispatcher.h"

#include <exception>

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
    app_.runtime().post([entry, app = app_, payload = std::move(payload), done = std::move(done)] {
        done(run_guarded(*entry, app, payload));
    });
    return true;
}

void Dispatcher::dispatch_or_reject(const std::string& name, Json payload, Completion done) const {
    if (!dispatch(name, std::move(payload), done)) done(Err(not_found_text(name)));
}

}  // namespace shell
