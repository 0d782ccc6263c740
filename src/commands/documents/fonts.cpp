#include "commands/documents/fonts.h"

#include "commands/documents/exports.h"
#include "pdf/font_cache.h"

namespace commands::documents {

ledgrin::Status ensure_invoice_font_cached(const app::AppHandle& app, const std::string& font_id) {
    if (!pdf::font_cache::typst_family_for(font_id)) return ledgrin::Ok();
    const auto data = document_data_folder(app);
    if (!data) return ledgrin::Err("Data path not available");
    // Let go at the end of the program; giving up ends its thread sooner.
    return pdf::font_cache::ensure_cached(*data, font_id, [app] { return app.ending(); });
}

}  // namespace commands::documents
