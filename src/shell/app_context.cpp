/*
 * Fills the context from the app's constants and WindowConfig's defaults, and refuses a table
 * without the start page.
 */
#include "shell/app_context.h"

#include "app/app_handle.h"

namespace shell {

ledgrin::Result<AppContext> build_app_context(AssetTable assets) {
    AppContext context;
    context.name = app::kAppName;
    context.version = app::kAppVersion;
    context.identifier = app::kAppIdentifier;
    context.assets = assets;
    // Table paths begin with a slash: "index.html" is sought as "/index.html". An empty table
    // fails too.
    const std::string start = "/" + context.main_window.start_page;
    bool found = false;
    for (const auto& a : assets) found = found || start == a.path;
    if (!found) return ledgrin::Err("the embedded assets hold no " + start);
    return context;
}

}  // namespace shell
