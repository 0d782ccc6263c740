/*
 * Checks choose_web_drawing against a table of machines. A row describes the environment, the
 * render node and the driver name that a callback hands out, then states the expected choice and
 * whether the callback may run at all.
 */
#include <gtest/gtest.h>

#include "shell/web_drawing.h"

namespace {

using shell::WebDrawing;

// The machine's facts, the choice, and whether the GL driver was asked (it
// is loaded to be asked, so only a render node of no user's choice asks it).
TEST(WebDrawing, WithoutGlOnlyWhereGlIsSoftwareAndTheUserChoseNothing) {
    struct Case {
        const char* name;
        // Variable names without values, so presence alone decides in these rows.
        std::vector<std::string> environment;
        bool render_node;
        const char* driver;
        WebDrawing expected;
        bool driver_asked;
    };
    // Rows work in pairs. Without a render node the choice is WithoutGl, and LIBGL_ALWAYS_SOFTWARE
    // or WEBKIT_INSPECTOR_SERVER doesn't alter that, but WEBKIT_FORCE_COMPOSITING_MODE turns it
    // into EngineDefault. Likewise "swrast" gives WithoutGl until one of the user's variables is
    // present, and then the driver isn't asked either.
    const std::vector<Case> cases = {
        {"no render node", {}, false, "", WebDrawing::WithoutGl, false},
        {"a GPU's driver", {}, true, "iris", WebDrawing::EngineDefault, true},
        {"Mesa's software driver", {}, true, "swrast", WebDrawing::WithoutGl, true},
        {"Mesa's software driver on a KMS device", {}, true, "kms_swrast", WebDrawing::WithoutGl, true},
        {"a GL that isn't Mesa's", {}, true, "", WebDrawing::EngineDefault, true},
        {"other variables only", {"HOME", "LIBGL_ALWAYS_SOFTWARE", "WEBKIT_INSPECTOR_SERVER"}, false, "",
         WebDrawing::WithoutGl, false},
        {"the user's compositing", {"WEBKIT_FORCE_COMPOSITING_MODE"}, false, "", WebDrawing::EngineDefault, false},
        {"the user's own switch", {"WEBKIT_DISABLE_COMPOSITING_MODE"}, true, "swrast", WebDrawing::EngineDefault,
         false},
        {"the user's painting", {"HOME", "WEBKIT_SKIA_ENABLE_CPU_RENDERING"}, true, "swrast",
         WebDrawing::EngineDefault, false},
        {"the user's renderer", {"WEBKIT_DISABLE_DMABUF_RENDERER"}, false, "", WebDrawing::EngineDefault, false},
        {"the user's device", {"WEBKIT_WEB_RENDER_DEVICE_FILE"}, true, "swrast", WebDrawing::EngineDefault, false},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a call in one case can't count for the next.
        bool asked = false;
        // The callback records its call through a reference to asked, so the flag may be read only
        // after choose_web_drawing has returned.
        const shell::GlMachine machine{c.environment, c.render_node, [&] {
                                           asked = true;
                                           return std::string(c.driver);
                                       }};
        EXPECT_EQ(shell::choose_web_drawing(machine), c.expected) << c.name;
        EXPECT_EQ(asked, c.driver_asked) << c.name;
    }
}

}  // namespace
