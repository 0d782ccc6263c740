#include "shell/web_drawing.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace shell {

namespace {

// The variables by which the engine is told how to draw: compositing, the
// renderer and its buffers, the painting, and the device.
constexpr std::array<std::string_view, 16> kEngineDrawingVariables = {
    "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_FORCE_COMPOSITING_MODE",
    "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_FORCE_DMABUF_RENDERER",
    "WEBKIT_DMABUF_RENDERER_FORCE_SHM",
    "WEBKIT_DMABUF_RENDERER_DISABLE_GBM",
    "WEBKIT_DMABUF_RENDERER_BUFFER_FORMAT",
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
    "WEBKIT_SKIA_CPU_PAINTING_THREADS",
    "WEBKIT_SKIA_GPU_PAINTING_THREADS",
    "WEBKIT_SKIA_GPU_PAINTING_MIN_AREA",
    "WEBKIT_SKIA_GPU_MIN_FRACTION_OF_TASKS_IN_PERCENT",
    "WEBKIT_SKIA_HYBRID_PAINTING_MODE_STRATEGY",
    "WEBKIT_SKIA_MSAA_SAMPLE_COUNT",
    "WEBKIT_SKIA_USE_LINEAR_TILE_TEXTURES",
    "WEBKIT_WEB_RENDER_DEVICE_FILE",
};

// Mesa's software drivers, which draw with llvmpipe or softpipe.
constexpr std::array<std::string_view, 2> kSoftwareDrivers = {"swrast", "kms_swrast"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

WebDrawing choose_web_drawing(const GlMachine& machine) {
    const bool user_chose = std::any_of(machine.environment.begin(), machine.environment.end(),
                                        [](const std::string& name) { return among(kEngineDrawingVariables, name); });
    if (user_chose) return WebDrawing::EngineDefault;
    if (!machine.render_node) return WebDrawing::WithoutGl;
    return among(kSoftwareDrivers, machine.gl_driver()) ? WebDrawing::WithoutGl : WebDrawing::EngineDefault;
}

}  // namespace shell
