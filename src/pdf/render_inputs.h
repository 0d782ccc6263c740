// What a render takes from outside the database: the data folder, the
// company logo with its image type, the company's render settings, and the
// invoice font's files.
//
// Thread safety: stateless; config.json and the logo are read afresh at every
// call, from any thread. None of these touches the database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/render_data.h"
#include "types/records.h"

namespace app {
class AppHandle;
}

namespace pdf {

// The data folder named by config.json; none on any failure.
std::optional<std::filesystem::path> get_data_path(const app::AppHandle& app);

// The image type shown by the first bytes of a file ("png", "jpg", "gif",
// "webp", "svg"), none when unknown or fewer than 3 bytes.
std::optional<std::string> detect_image_format(std::string_view head);

// The company logo when its file exists below attachments/ in the data
// folder and looks like an image (by content, or by its extension when the
// content says nothing); a format hint only when the two disagree.
std::optional<Logo> get_logo_path_and_format(const types::Company& company, const app::AppHandle& app);

// The company's colours and design with their defaults, and its logo.
RenderSettings template_render_settings(const types::Company& company, const app::AppHandle& app);

struct InvoiceFont {
    std::string id;
    std::string family;              // as the markup names it
    std::vector<std::string> files;  // cached font files, in the table's order
};

// The company's invoice font, downloaded into the cache first when missing.
// None for an unknown id or without a data folder; a failed download or read
// is one line on standard error, and the document falls back to the system's
// fonts.
std::optional<InvoiceFont> resolve_invoice_font(const app::AppHandle& app, const std::optional<std::string>& font_id);

}  // namespace pdf
