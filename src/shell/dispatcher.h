// The command dispatcher: the one door from the page to the native side.
//
// A call is a command name and a JSON object of named arguments; the answer
// is JSON text or an error text, delivered once through the completion.
// dispatch() runs on one thread, the window's command thread, in the order of
// the page's calls. Synchronous commands run inside it, one at a time in that
// order; asynchronous ones run on the runtime's workers, and synchronous ones
// marked to leave that thread free (they wait on the network or on another
// program) on a bounded set of threads of their own (kWaitingThreads; past
// it they wait their turn); both complete from there: the caller must
// marshal the completion back to its own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "types/json.h"
#include "util/result.h"

namespace util {
class LooseThreads;
}

namespace shell {

using types::Json;
using types::OJson;

enum class Mode { Sync, Async };

// What a command is to the user's data, which the end of the program goes by.
// A write (records, settings, attachments, an export into a file of the
// user's) sent before the end is carried out and waited for. Anything else
// (reads, the update check, the font download, telemetry, the mail hand-off)
// serves only a page that sees its answer: once the end has begun it is not
// started, and one still running is not waited for.
enum class Effect { Write, NoWrite };

// How one parameter of a command is resolved; kept for checking the table.
struct ParamSpec {
    enum class Kind { App, Database, Telemetry, Payload };
    Kind kind;
    std::string key;       // payload only
    bool required = true;  // payload only
};

struct CommandEntry {
    std::string name;
    Mode mode = Mode::Sync;
    Effect effect;  // set by every entry of the table (shell/params.h)
    // A synchronous command that waits on the network or on another program:
    // it runs on the dispatcher's threads for waiting, so neither the other
    // commands nor the runtime's workers are held; the page sees the same answer.
    bool on_worker = false;
    std::vector<ParamSpec> params;
    std::function<ledgrin::Result<types::JsonText>(const app::AppHandle&, const Json& payload)> run;
};

using Completion = std::function<void(ledgrin::Result<types::JsonText>)>;

// How many calls that wait on the network or on another program run at once.
inline constexpr unsigned kWaitingThreads = 8;

class Dispatcher {
public:
    Dispatcher(app::AppHandle app, std::vector<CommandEntry> table);

    // Answers false, doing nothing, when no command has that exact name.
    bool dispatch(const std::string& name, Json payload, Completion done) const;
    // dispatch(), answering an unknown name with not_found_text().
    void dispatch_or_reject(const std::string& name, Json payload, Completion done) const;

    const std::vector<CommandEntry>& table() const { return table_; }
    // The entry of that exact name, or null.
    const CommandEntry* find(const std::string& name) const;
    const app::AppHandle& app() const { return app_; }

private:
    app::AppHandle app_;
    std::vector<CommandEntry> table_;
    // Shared by the copies of this dispatcher; its threads outlive it.
    std::shared_ptr<util::LooseThreads> waiting_;
};

std::string not_found_text(const std::string& name);

}  // namespace shell
