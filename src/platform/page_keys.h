// The page takes a key before the menu does. GTK activates a window's
// accelerators before its focused widget sees the key, while the web view
// hands keys to the page one at a time, waiting for each: a menu shortcut
// pressed right after some typing would act before the page has the typed
// keys (a busy page still holding them), and the keys after it would land on
// whatever the menu event left behind. With the view focused, every key goes
// to the page first, in the order pressed; only a key the page leaves
// unhandled, which the view passes back to the window, activates the menu.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform {

// Call once, with the view inside the window; both live as long as the program.
void give_page_keys_first(GtkWindow* window, WebKitWebView* view);

}  // namespace platform
