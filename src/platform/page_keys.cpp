#include "platform/page_keys.h"

#include <algorithm>

namespace platform {

namespace {

struct HeldKey {
    GdkEvent* copy;
    bool acted = false;  // acted on while the page did not answer
};

struct PageKeys {
    GtkWindow* window;
    WebKitWebView* view;
    std::vector<std::string> urgent_actions;
    std::vector<HeldKey> held;  // urgent keys the page has not handed back, oldest first
};

bool same_key(const GdkEventKey* a, const GdkEventKey* b) {
    return a->time == b->time && a->keyval == b->keyval && a->hardware_keycode == b->hardware_keycode &&
           a->state == b->state;
}

// Whether the key is the shortcut of one of the urgent actions.
bool is_urgent(const PageKeys& keys, const GdkEventKey* event) {
    GtkApplication* application = gtk_window_get_application(keys.window);
    if (!application) return false;
    const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    gchar* accelerator = gtk_accelerator_name(gdk_keyval_to_lower(event->keyval), modifiers);
    gchar** actions = gtk_application_get_actions_for_accel(application, accelerator);
    g_free(accelerator);
    bool urgent = false;
    for (gchar** action = actions; action && *action && !urgent; ++action)
        urgent = std::find(keys.urgent_actions.begin(), keys.urgent_actions.end(), *action) != keys.urgent_actions.end();
    g_strfreev(actions);
    return urgent;
}

// A key the view hands back, unhandled by the page. Keys reach the page in
// the order pressed, so the held keys before it were handled there and are
// let go. Answers whether this key was acted on already.
bool handed_back(PageKeys& keys, const GdkEventKey* event) {
    bool acted = false;
    auto done = [&](const HeldKey& key) {
        const GdkEventKey* held = &key.copy->key;
        const bool same = same_key(held, event);
        if (!same && held->time >= event->time) return false;
        if (same) acted = key.acted;
        gdk_event_free(key.copy);
        return true;
    };
    keys.held.erase(std::remove_if(keys.held.begin(), keys.held.end(), done), keys.held.end());
    return acted;
}

// The page no longer answers: the urgent keys it still holds act now. The
// action may end the loop; the held keys stay until the page hands them back.
void act_on_held(PageKeys& keys) {
    for (auto& key : keys.held) {
        if (key.acted) continue;
        key.acted = true;
        gtk_window_activate_key(keys.window, &key.copy->key);
    }
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& keys = *static_cast<PageKeys*>(data);
    // A key aimed elsewhere in the window goes the usual way, and so do all
    // keys while the page no longer answers: the menu must still work then.
    if (gtk_window_get_focus(keys.window) != GTK_WIDGET(keys.view) ||
        !webkit_web_view_get_is_web_process_responsive(keys.view))
        return FALSE;
    // A new key: the view queues it for the page and takes it. A key the page
    // left unhandled comes back here, and the view lets it pass this time.
    if (gtk_window_propagate_key_event(keys.window, event)) {
        if (is_urgent(keys, event)) keys.held.push_back({gdk_event_copy(reinterpret_cast<GdkEvent*>(event))});
        return TRUE;
    }
    if (handed_back(keys, event)) return TRUE;
    if (gtk_window_activate_key(keys.window, event)) return TRUE;
    // The window's own bindings, as its default handler would run them; that
    // handler must not run, or the view would send the key to the page again.
    gtk_bindings_activate_event(G_OBJECT(keys.window), event);
    return TRUE;
}

void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    if (!webkit_web_view_get_is_web_process_responsive(view)) act_on_held(*static_cast<PageKeys*>(data));
}

void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    act_on_held(*static_cast<PageKeys*>(data));
}

}  // namespace

void give_page_keys_first(GtkWindow* window, WebKitWebView* view, std::vector<std::string> urgent_actions) {
    auto* keys = new PageKeys{window, view, std::move(urgent_actions), {}};  // lives as long as the program
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), keys);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed), keys);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), keys);
}

}  // namespace platform
