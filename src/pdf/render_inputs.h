// What a render takes from outside the database: the company logo with its
// image type, the company's render settings, and the invoice font's files,
// each from the data folder the caller hands in (none when config.json names
// none: the document goes without logo and invoice font). The caller finds
// the folder once per document, so its parts all come from one folder.
//
// Thread safety: stateless; the logo is read afresh at every call, from any
// thread. None of these reads config.json or touches the database.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/render_data.h"
#include "types/records.h"

namespace pdf {

// The image type shown by the first bytes of a file ("png", "jpg", "gif",
// "webp", "svg"), none when unknown or fewer than 3 bytes.
std::optional<std::string> detect_image_format(std::string_view head);

// The company logo when its file exists below attachments/ in the data
// folder and looks like an image (by content, or by its extension when the
// content says nothing); a format hint only when the two disagree.
std::optional<Logo> get_logo_path_and_format(const types::Company& company,
                                             const std::optional<std::filesystem::path>& data_folder);

// The company's colours and design with their defaults, and its logo.
RenderSettings template_render_settings(const types::Company& company,
                                        const std::optional<std::filesystem::path>& data_folder);

struct InvoiceFont {
    std::string id;
    std::string family;              // as the markup names it
    std::vector<std::string> files;  // cached font files, in the table's order
};

// The company's invoice font, downloaded into the cache first when missing.
// None for an unknown id or without a data folder; a failed download or read
// is one line on standard error, and the document falls back to the system's
// fonts, as does a download given up (font_cache::ensure_cached).
std::optional<InvoiceFont> resolve_invoice_font(const std::optional<std::filesystem::path>& data_folder,
                                                const std::optional<std::string>& font_id,
                                                const std::function<bool()>& given_up = {});

}  // namespace pdf
