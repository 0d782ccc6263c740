// The system's opener: a web or mail link, a file or a folder goes to the
// user's default application for it, started on the window's display in the
// environment the user started this program with (util/environment.h), so
// the engine's drawing set for this window stays with it. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "util/result.h"

namespace platform {

// Ok once the application is started; else GLib's text of why not.
// `parent` may be null: the default display then.
ledgrin::Status open_uri(GtkWindow* parent, const char* uri);

}  // namespace platform
