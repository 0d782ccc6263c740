// The desktop program on GTK: the application object with its menu bar, the
// window "main" with the web view, the set-up step, the close handling and
// the single running copy.
#pragma once

#include "app/app_handle.h"
#include "shell/app_context.h"
#include "shell/dispatcher.h"

namespace platform {

struct RunOptions {
    // Allow WebKitWebDriver to drive the window; such a run is never the
    // single copy of the program, so a test run doesn't meet the user's.
    bool automation = false;
};

// Runs the event loop until the program ends; answers the exit status.
int run_program(const app::AppHandle& app, const shell::AppContext& context, const shell::Dispatcher& dispatcher,
                RunOptions options, const char* argv0);

}  // namespace platform
