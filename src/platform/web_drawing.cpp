/*
 * Collects what is known of the machine's drawing (names of environment variables, a render node,
 * Mesa's driver) and lets the rule in shell/web_drawing.h judge it. The driver is handed over as a
 * function, not as a result, so EGL is only started if the rule calls it. Just one answer,
 * WithoutGl, changes the environment.
 */
#include "platform/web_drawing.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "shell/web_drawing.h"
#include "util/environment.h"

namespace platform {

namespace {

// The name is what stands before the first '=': "A=b=c" gives "A". An entry without '=' is kept
// whole.
std::vector<std::string> environment_names() {
    std::vector<std::string> names;
    for (const auto& entry : util::current_environment()) names.push_back(entry.substr(0, entry.find('=')));
    return names;
}

// The error code replaces exceptions: a missing or unreadable /dev/dri ends the loop at once and
// counts as no render node.
bool has_render_node() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with("renderD")) return true;
    return false;
}

// Compares whole words between spaces, so a name that merely begins a longer extension's name
// doesn't match. A null list counts as empty.
bool has_extension(const char* extensions, std::string_view name) {
    for (std::string_view rest = extensions ? extensions : ""; !rest.empty();) {
        const auto space = rest.find(' ');
        if (rest.substr(0, space) == name) return true;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

// The driver Mesa picks for a display without a window system, as the
// page's process has; no GL context is made, so no driver thread starts.
std::string mesa_driver() {
    // Client extensions are asked for without a display; the surfaceless platform may only be
    // named once this one is listed. An empty text stands for an unknown driver here and below.
    if (!has_extension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) return {};
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return {};
    std::string driver;
    using DriverName = const char* (*)(EGLDisplay);
    // An extension's function is looked up at run time. Its text is copied into `driver` before
    // eglTerminate, since it belongs to the display.
    if (has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_MESA_query_driver"))
        if (auto name = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName")))
            if (const char* text = name(display)) driver = text;
    eglTerminate(display);
    return driver;
}

}  // namespace

void choose_web_drawing() {
    // Evaluated now are the names and the render node; mesa_driver goes along uncalled.
    const shell::GlMachine machine{environment_names(), has_render_node(), mesa_driver};
    if (shell::choose_web_drawing(machine) == shell::WebDrawing::WithoutGl)
        util::set_for_this_program(shell::kWithoutGlVariable, "1");
}

}  // namespace platform
