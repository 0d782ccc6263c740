// The page bridge: a user script installs `window.__ledgrin` at document
// start in the main frame of our own origin; its invoke() posts to a script
// message handler, and answers and events come back through
// evaluate_javascript. Every call is handed its answer on the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "logger/logger.h"
#include "shell/dispatcher.h"
#include "shell/page_events.h"
#include "types/json.h"
#include "util/result.h"

namespace platform {

// The origin the page is served from; the bridge answers nothing else.
inline constexpr const char* kScheme = "ledgrin";
inline constexpr const char* kOrigin = "ledgrin://app";
bool is_own_uri(const char* uri);

// Runs `fn` on the main thread: at once when called there while the loop
// runs, else queued for the loop; once the loop has ended it never runs.
void on_main_thread(std::function<void()> fn);

class Bridge {
public:
    // Handles one call of the page; `done` may be called from any thread.
    using CallHandler = std::function<void(const std::string& name, types::Json args, shell::Completion done)>;

    // A call that waits unusually long for its answer is noted in the log of `log_dir`.
    Bridge(WebKitUserContentManager* content, WebKitWebView* view, CallHandler handler, logger::LogDir log_dir);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Sends an event to the page's listeners of that name, or keeps it, in
    // the order emitted, until the page listens (shell/page_events.h).
    // Main thread only.
    ledgrin::Status emit(const std::string& event, const types::OJson& payload);

    // The listener registry behind `event_listen` / `event_unlisten`.
    int64_t add_listener(const std::string& event) { return events_.add_listener(event); }
    void remove_listener(const std::string& event, int64_t id) { events_.remove_listener(event, id); }
    // Sends the kept events a new listener lets go; once the page has the
    // new listener's id, so its handler takes them.
    void send_kept();
    // The page has gone: a new page is loaded, or its process has ended.
    void forget_listeners() { events_.forget_listeners(); }

    // Notes in the log the calls that have long waited for an answer; for
    // the end of the run. Main thread only.
    void log_unanswered() const;

private:
    // A call of the page: its page token and call id, its command, when it
    // came and its place among the unanswered ones.
    struct Call {
        std::string page;
        int64_t id;
        std::string command;
        std::chrono::steady_clock::time_point received;
        uint64_t serial;
    };
    static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    // Hands the page the answer's script; main thread only.
    void answer(const Call& call, const std::string& script);
    void send(const std::string& event, const types::OJson& payload);

    WebKitUserContentManager* content_;
    WebKitWebView* view_;
    CallHandler handler_;
    logger::LogDir log_dir_;
    gulong message_signal_ = 0;
    shell::PageEvents events_;
    // The calls not answered yet, by serial; main thread only.
    std::map<uint64_t, Call> unanswered_;
    uint64_t next_serial_ = 1;
};

}  // namespace platform
