#include "platform/opener.h"

#include <string>

#include "util/environment.h"

namespace platform {

ledgrin::Status open_uri(GtkWindow* parent, const char* uri) {
    GdkDisplay* display = parent ? gtk_widget_get_display(GTK_WIDGET(parent)) : gdk_display_get_default();
    GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(display);
    gdk_app_launch_context_set_timestamp(launch, GDK_CURRENT_TIME);
    GAppLaunchContext* context = G_APP_LAUNCH_CONTEXT(launch);
    // The context's own copy of the environment: this process's stays as it
    // is, read by other threads and by the engine's page processes.
    for (const auto& variable : util::user_values()) {
        if (variable.value)
            g_app_launch_context_setenv(context, variable.name.c_str(), variable.value->c_str());
        else
            g_app_launch_context_unsetenv(context, variable.name.c_str());
    }
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri, context, &error);
    g_object_unref(launch);
    if (launched) return ledgrin::Ok();
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return ledgrin::Err(text);
}

}  // namespace platform
