#include "platform/bridge.h"

#include <cstring>
#include <memory>

#include "shell/page_call.h"

namespace platform {

namespace {

// Installed before the page's own scripts. A call is one JSON text posted
// with this page's token and a call id, written first so that a call whose
// arguments can't be read is still answered (see shell/page_call.h); its
// answer comes back as a script
// `__ledgrinAnswer({"page":…,"id":…,"ok":true,"json":'…'})` (or
// `"ok":false,"error":"…"`; shell/page_call.h), which settles that call's own
// promise with the parsed answer. The answer is a plain call with one JSON
// argument, which the engine reads with its JSON parser; an answer meant for
// an earlier page is ignored.
//
// `__ledgrinCalls()` tells when each call was sent and when it settled
// (performance.now() times): every pending call and the last few hundred
// settled ones, so a call left without an answer shows whether the program
// or the page held it, and long runs don't grow the record.
//
// `__ledgrinReceived()` tells what the page has had from outside it: how many
// key releases (of keys other than modifiers) and pointer releases it has
// seen since it started, the click count of the last pointer release, and the
// last few hundred events with their running number and name. A release
// comes after its press was handled, so a driver that has made a real press
// knows from it that the page has had the press. Counted at the window
// before any script of the page can stop a key.
constexpr const char* kBridgeScript = R"js((() => {
  if (window !== window.top || window.__ledgrin) return;
  const channel = window.webkit.messageHandlers.ledgrin;
  const page = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join('');
  const pending = new Map();
  const handlers = new Map();
  const keptSettled = 300;
  const settled = [];
  let oldestSettled = 0;
  let nextId = 1;
  let answered = false;
  const settle = (id, call, ok) => {
    pending.delete(id);
    const entry = { id, name: call.name, sentMs: call.sentMs, answeredMs: performance.now(), ok };
    if (settled.length < keptSettled) settled.push(entry);
    else settled[oldestSettled] = entry;
    oldestSettled = (oldestSettled + 1) % keptSettled;
  };
  const calls = () => ({
    pending: Array.from(pending, ([id, call]) => ({ id, name: call.name, sentMs: call.sentMs })),
    settled: settled.slice(oldestSettled).concat(settled.slice(0, oldestSettled)).map((entry) => ({ ...entry })),
  });
  const invoke = (name, args) => {
    const id = nextId++;
    let callName;
    let message;
    try {
      callName = String(name);
      message = JSON.stringify({ page, id, name: callName, args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e));
    }
    return new Promise((resolve, reject) => {
      const call = { resolve, reject, name: callName, sentMs: performance.now() };
      pending.set(id, call);
      try {
        channel.postMessage(message);
      } catch (e) {
        settle(id, call, false);
        reject(String(e));
      }
    });
  };
  const answer = (reply) => {
    if (!reply || reply.page !== page) return;
    const call = pending.get(reply.id);
    if (!call) return;
    settle(reply.id, call, Boolean(reply.ok));
    if (!answered) {
      answered = true;
      performance.mark('ledgrin:first-answer');
    }
    if (reply.ok) call.resolve(JSON.parse(reply.json));
    else call.reject(reply.error);
  };
  const keptEvents = 300;
  const events = [];
  const received = { keys: 0, pointers: 0, clickCount: 0 };
  let eventCount = 0;
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'CapsLock']);
  addEventListener('keyup', (e) => {
    if (!modifiers.has(e.key)) received.keys++;
  }, true);
  addEventListener('mouseup', (e) => {
    received.pointers++;
    received.clickCount = e.detail;
  }, true);
  const receivedSoFar = () => ({ ...received, events: events.map((entry) => ({ ...entry })) });
  const listen = (event, handler) =>
    invoke('event_listen', { event: String(event), target: 'any' }).then((id) => {
      handlers.set(id, { event: String(event), handler });
      return () => {
        if (!handlers.delete(id)) return;
        invoke('event_unlisten', { event: String(event), id }).catch(() => {});
      };
    });
  const emit = (event, payload) => {
    events.push({ n: ++eventCount, name: String(event), receivedMs: performance.now() });
    if (events.length > keptEvents) events.shift();
    for (const entry of Array.from(handlers.values())) {
      if (entry.event !== event) continue;
      try {
        entry.handler(payload);
      } catch (e) {
        console.error('[Bridge] listener failed:', e);
      }
    }
  };
  Object.defineProperty(window, '__ledgrin', {
    value: Object.freeze({ invoke, listen }),
    writable: false,
    configurable: false,
  });
  Object.defineProperty(window, '__ledgrinEmit', { value: emit, writable: false, configurable: false });
  Object.defineProperty(window, '__ledgrinAnswer', { value: answer, writable: false, configurable: false });
  Object.defineProperty(window, '__ledgrinCalls', { value: Object.freeze(calls), writable: false, configurable: false });
  Object.defineProperty(window, '__ledgrinReceived', { value: Object.freeze(receivedSoFar), writable: false, configurable: false });
})();)js";

}  // namespace

bool is_own_uri(const char* uri) {
    const size_t n = std::strlen(kOrigin);
    return uri && std::strncmp(uri, kOrigin, n) == 0 && (uri[n] == '/' || uri[n] == '\0');
}

void on_main_thread(std::function<void()> fn) {
    GMainContext* main = g_main_context_default();
    if (g_main_context_is_owner(main)) {
        fn();
        return;
    }
    // Always a source of the main loop, never g_main_context_invoke(): once
    // the loop has ended no thread owns the context, and that would run the
    // function here, in a thread that must not touch the toolkit.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, main);
    g_source_unref(source);
}

Bridge::Bridge(WebKitUserContentManager* content, WebKitWebView* view, CallHandler handler, logger::LogDir log_dir)
    : content_(content), view_(view), handler_(std::move(handler)), log_dir_(std::move(log_dir)) {
    const char* allow[] = {"ledgrin://app/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content_, "ledgrin");
    message_signal_ =
        g_signal_connect(content_, "script-message-received::ledgrin", G_CALLBACK(&Bridge::on_message), this);
}

Bridge::~Bridge() {
    g_signal_handler_disconnect(content_, message_signal_);
}

// Answers go to the page as scripts, not as message replies: a reply value
// has to be a JavaScript value made in this process, and one made in a
// context of our own (a second VM beside the engine's) corrupted the
// engine's heap after a few hundred answers.
void Bridge::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<Bridge*>(data);
    // Only the page of our own origin may call; the script is injected
    // nowhere else, and this ignores a message from anything that slipped in.
    if (!is_own_uri(webkit_web_view_get_uri(self->view_))) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    auto message = shell::read_page_call(text ? text : "");
    g_free(text);
    // Without its page and id a call can't be answered at all.
    if (!message) return;
    Call call{std::move(message->page), message->id, message->command.ok() ? message->command->name : "",
              std::chrono::steady_clock::now(), self->next_serial_++};
    self->unanswered_.emplace(call.serial, call);
    if (!message->command.ok()) {
        self->answer(call, shell::answer_script(call.page, call.id, ledgrin::Err(message->command.error())));
        return;
    }
    shell::CommandCall& command = *message->command;
    // The raw `self` may outlive this call: the bridge is made once, with the
    // window, by a program object that lives until the process ends
    // (run_program), so an answer completed late on a worker thread still
    // finds it. A long answer's script is written where the call finished, not
    // on the main thread, which meanwhile hands over the other calls' answers.
    self->handler_(command.name, std::move(command.args), [self, call](ledgrin::Result<types::JsonText> result) {
        auto script = std::make_shared<const std::string>(shell::answer_script(call.page, call.id, result));
        on_main_thread([self, call, script] { self->answer(call, *script); });
    });
}

void Bridge::answer(const Call& call, const std::string& script) {
    unanswered_.erase(call.serial);
    if (auto note = shell::waited_call_note(call.command, call.id, std::chrono::steady_clock::now() - call.received,
                                            true))
        logger::log(log_dir_, "WARN", *note);
    // A page that has gone meanwhile has no one waiting for the answer.
    if (!is_own_uri(webkit_web_view_get_uri(view_))) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void Bridge::log_unanswered() const {
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [serial, call] : unanswered_)
        if (auto note = shell::waited_call_note(call.command, call.id, now - call.received, false))
            logger::log(log_dir_, "WARN", *note);
}

ledgrin::Status Bridge::emit(const std::string& event, const types::OJson& payload) {
    if (!is_own_uri(webkit_web_view_get_uri(view_))) return ledgrin::Err("the page is not loaded");
    const auto emitted = events_.emit(event, payload);
    if (emitted.dropped)
        logger::log(log_dir_, "WARN",
                    "The page has not listened for the " + std::to_string(shell::PageEvents::kKeptLimit) +
                        " events kept for it; dropping the oldest: " + emitted.dropped->name);
    if (emitted.send_now) send(event, payload);
    return ledgrin::Ok();
}

void Bridge::send(const std::string& event, const types::OJson& payload) {
    const std::string script =
        "window.__ledgrinEmit(" + types::dump(types::OJson(event)) + ", " + types::dump(payload) + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void Bridge::send_kept() {
    for (const auto& event : events_.release()) send(event.name, event.payload);
}

}  // namespace platform
