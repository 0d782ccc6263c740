// The set-up step, run once on the main thread right after the window
// "main" exists and before the page's first command can be dispatched.
#pragma once

#include "app/app_handle.h"

namespace shell {

// Starts the log, removes the partial attachment copies an earlier run left,
// opens the database into the managed state (or leaves it empty when
// onboarding is needed) and then removes the copies an earlier run noted that
// no record names, starts telemetry and installs the crash-log hook.
// Never fails: what can't be done is logged or skipped.
void setup_app(const app::AppHandle& app);

}  // namespace shell
