// The page takes a key before the menu does. GTK activates a window's
// accelerators before its focused widget sees the key, while the web view
// hands keys to the page one at a time, waiting for each: a menu shortcut
// pressed right after some typing would act before the page has the typed
// keys (a busy page still holding them), and the keys after it would land on
// whatever the menu event left behind. With the view focused, every key goes
// to the page first, in the order pressed; only a key the page leaves
// unhandled, which the view passes back to the window, activates the menu.
//
// A key that ends or closes the program must act also when the page has
// stopped answering. The view learns that only when a key it has sent times
// out, and such a key stays queued for the page; so the keys of these actions
// are kept while the page has them, and act at once when the view gives up
// on the page (or the page's process ends) before handing them back.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace platform {

// Call once, with the view inside the window; both live as long as the
// program. `urgent_actions` names the window's actions (such as "app.quit")
// whose keys must act while the page does not answer.
void give_page_keys_first(GtkWindow* window, WebKitWebView* view, std::vector<std::string> urgent_actions);

}  // namespace platform
