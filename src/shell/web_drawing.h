// How the window's web view draws, chosen from the machine's facts before
// the web engine starts. Where GL is drawn in software (no render node, or
// Mesa's software driver), the engine's GL painting and compositing threads
// now and then fault inside the driver and take the page's process with
// them; there the view draws without GL, as the engine does when it is told
// so by its own variable. A variable of the engine's drawing that the user
// set leaves the choice to the engine.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace shell {

struct GlMachine {
    std::vector<std::string> environment;  // the names of the variables set
    bool render_node = false;              // a DRM render node, /dev/dri/renderD*
    // The name of Mesa's GL driver for it ("iris", "swrast"), empty when the
    // GL isn't Mesa's or can't be asked. Asked only when the choice needs
    // it: asking loads the driver.
    std::function<std::string()> gl_driver;
};

enum class WebDrawing { EngineDefault, WithoutGl };

WebDrawing choose_web_drawing(const GlMachine& machine);

// The engine's variable that makes it draw without GL, set to "1".
inline constexpr const char* kWithoutGlVariable = "WEBKIT_DISABLE_COMPOSITING_MODE";

}  // namespace shell
