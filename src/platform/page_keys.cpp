#include "platform/page_keys.h"

namespace platform {

namespace {

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    auto* window = GTK_WINDOW(widget);
    auto* view = static_cast<WebKitWebView*>(data);
    // A key aimed elsewhere in the window goes the usual way, and so do all
    // keys while the page no longer answers: the menu must still work then.
    if (gtk_window_get_focus(window) != GTK_WIDGET(view) || !webkit_web_view_get_is_web_process_responsive(view))
        return FALSE;
    // A new key: the view queues it for the page and takes it. A key the page
    // left unhandled comes back here, and the view lets it pass this time.
    if (gtk_window_propagate_key_event(window, event)) return TRUE;
    if (gtk_window_activate_key(window, event)) return TRUE;
    // The window's own bindings, as its default handler would run them; that
    // handler must not run, or the view would send the key to the page again.
    gtk_bindings_activate_event(G_OBJECT(window), event);
    return TRUE;
}

}  // namespace

void give_page_keys_first(GtkWindow* window, WebKitWebView* view) {
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
}

}  // namespace platform
