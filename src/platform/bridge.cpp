#include "platform/bridge.h"

#include <cstring>
#include <memory>

namespace platform {

namespace {

// Installed before the page's own scripts. The message is one JSON text, and
// so is the answer: {"ok":true,"value":…} or {"ok":false,"error":"…"}, so a
// failure reaches the page as the plain error text.
constexpr const char* kBridgeScript = R"js((() => {
  if (window !== window.top || window.__ledgrin) return;
  const channel = window.webkit.messageHandlers.ledgrin;
  const handlers = new Map();
  let answered = false;
  const invoke = (name, args, options) => {
    let message;
    try {
      message = JSON.stringify({ name: String(name), args: args === undefined ? {} : args });
    } catch (e) {
      return Promise.reject(String(e));
    }
    return channel.postMessage(message).then((text) => {
      if (!answered) {
        answered = true;
        performance.mark('ledgrin:first-answer');
      }
      const answer = JSON.parse(text);
      if (answer.ok) return answer.value;
      throw answer.error;
    });
  };
  const listen = (event, handler) =>
    invoke('event_listen', { event: String(event), target: 'any' }).then((id) => {
      handlers.set(id, { event: String(event), handler });
      return () => {
        if (!handlers.delete(id)) return;
        invoke('event_unlisten', { event: String(event), id }).catch(() => {});
      };
    });
  const emit = (event, payload) => {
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
})();)js";

}  // namespace

bool is_own_uri(const char* uri) {
    const size_t n = std::strlen(kOrigin);
    return uri && std::strncmp(uri, kOrigin, n) == 0 && (uri[n] == '/' || uri[n] == '\0');
}

void on_main_thread(std::function<void()> fn) {
    auto* task = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

Bridge::Bridge(WebKitUserContentManager* content, WebKitWebView* view, CallHandler handler)
    : content_(content), view_(view), handler_(std::move(handler)) {
    const char* allow[] = {"ledgrin://app/*", nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, "ledgrin", nullptr);
    message_signal_ =
        g_signal_connect(content_, "script-message-with-reply-received::ledgrin", G_CALLBACK(&Bridge::on_message), this);
}

Bridge::~Bridge() {
    g_signal_handler_disconnect(content_, message_signal_);
}

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data) {
    auto* self = static_cast<Bridge*>(data);
    // Only the page of our own origin may call; the script is injected
    // nowhere else, and this refuses a message from anything that slipped in.
    if (!is_own_uri(webkit_web_view_get_uri(self->view_))) {
        webkit_script_message_reply_return_error_message(reply, "not allowed");
        return TRUE;
    }
    types::Json message = nullptr;
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        message = types::Json::parse(text, nullptr, false);
        g_free(text);
    }
    if (message.is_discarded() || !message.is_object() || !message.contains("name") || !message["name"].is_string()) {
        self->answer(reply, jsc_value_get_context(value), ledgrin::Err("invalid message"));
        return TRUE;
    }
    const std::string name = message["name"].get<std::string>();
    types::Json args = message.contains("args") ? message["args"] : types::Json::object();
    // The answer is made in the message's own context: a value from a
    // context of ours would be a cell of a second JavaScript VM in this
    // process, which the engine's reply serialization and its collector
    // mix up with its own heap (it aborts in the allocator after a few
    // hundred answers).
    webkit_script_message_reply_ref(reply);
    auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    self->handler_(name, std::move(args), [self, reply, context](ledgrin::Result<types::OJson> result) {
        auto shared = std::make_shared<ledgrin::Result<types::OJson>>(std::move(result));
        on_main_thread([self, reply, context, shared] {
            self->answer(reply, context, *shared);
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
    });
    return TRUE;
}

void Bridge::answer(WebKitScriptMessageReply* reply, JSCContext* context,
                    const ledgrin::Result<types::OJson>& result) {
    types::OJson envelope = types::OJson::object();
    envelope["ok"] = result.ok();
    if (result.ok())
        envelope["value"] = *result;
    else
        envelope["error"] = result.error();
    const std::string text = types::dump(envelope);
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

ledgrin::Status Bridge::emit(const std::string& event, const types::OJson& payload) {
    if (!is_own_uri(webkit_web_view_get_uri(view_))) return ledgrin::Err("the page is not loaded");
    if (listeners_.find(event) == listeners_.end()) return ledgrin::Ok();
    const std::string script =
        "window.__ledgrinEmit(" + types::dump(types::OJson(event)) + ", " + types::dump(payload) + ");";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return ledgrin::Ok();
}

int64_t Bridge::add_listener(const std::string& event) {
    const int64_t id = next_listener_++;
    listeners_.emplace(event, id);
    return id;
}

void Bridge::remove_listener(const std::string& event, int64_t id) {
    auto [from, to] = listeners_.equal_range(event);
    for (auto it = from; it != to; ++it) {
        if (it->second == id) {
            listeners_.erase(it);
            return;
        }
    }
}

}  // namespace platform
