// The application context: the fixed configuration the window layer starts
// from — identity, the window "main" and the embedded page (whose answers
// carry the policy, see assets.h).
#pragma once

#include <string>

#include "shell/assets.h"
#include "util/result.h"

namespace shell {

struct WindowConfig {
    std::string label = "main";
    std::string title = "Ledgrin";
    int width = 1280;
    int height = 800;
    int min_width = 1024;
    int min_height = 680;
    std::string start_page = "index.html";
};

struct AppContext {
    std::string name;
    std::string version;
    std::string identifier;
    WindowConfig main_window;
    AssetTable assets;
};

// Fails only with a broken build: assets without the start page.
ledgrin::Result<AppContext> build_app_context(AssetTable assets);

}  // namespace shell
