// The web view that shows the page: its context (storage, our asset
// scheme, automation), the navigation rules and the page's alerts,
// context menu and notifications.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "shell/assets.h"

namespace platform {

struct WebViewOptions {
    const shell::AssetTable* assets = nullptr;        // must outlive the view
    std::optional<std::filesystem::path> storage;     // persistent; ephemeral when absent
    bool automation = false;                          // may be driven by WebKitWebDriver
    GApplication* application = nullptr;              // sends the page's notifications
    std::function<void()> on_close;                   // the view asks to be closed
    std::function<void()> on_new_page;                // a page of ours starts loading
    // The page's process ended without being asked to (a crash, the memory
    // limit, a kill); the reason in plain words, for the log.
    std::function<void(const char* reason)> on_page_process_ended;
};

// Creates the context and the view with its content manager. The view is a
// floating reference, ready to be packed into the window.
WebKitWebView* create_web_view(const WebViewOptions& options);

}  // namespace platform
