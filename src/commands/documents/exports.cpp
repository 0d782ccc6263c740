/*
 * Turns a stored invoice, credit note or offerte into a PDF at a path the caller gives. Each
 * export checks the path, loads the render data inside with_db, and compiles on the blocking pool
 * while the caller waits. Typst markup is built from the data, the company's settings and the
 * font, then handed to the engine with the font and logo files. On success the answer is the same
 * path.
 */
#include "commands/documents/exports.h"

#include <exception>
#include <functional>

#include "app/attachment_paths.h"
#include "pdf/compile.h"
#include "pdf/loaders.h"
#include "pdf/typst_engine.h"
#include "util/thread_pool.h"

namespace commands::documents {

using ledgrin::Err;
using ledgrin::Result;
using pdf::CreditNoteRenderData;
using pdf::InvoiceFont;
using pdf::InvoiceRenderData;
using pdf::Logo;
using pdf::OfferteRenderData;
using pdf::RenderSettings;
using pdf::TypstJob;
using pdf::check_output_path;
using pdf::compile_and_write_pdf;
using pdf::credit_note_typst;
using pdf::default_typst_engine;
using pdf::invoice_typst;
using pdf::load_credit_note_render_data;
using pdf::load_invoice_render_data;
using pdf::load_offerte_render_data;
using pdf::logo_file_mapping;
using pdf::offerte_typst;
using pdf::resolve_invoice_font;
using pdf::template_render_settings;

namespace fs = std::filesystem;

namespace {

const std::string kRenderFailed = "PDF-render taak mislukt: ";

// The export itself is carried out at the end of the program, but no longer
// waits for its font: it prints with the fallback, as when the font can't be had.
std::optional<InvoiceFont> document_font(const app::AppHandle& app, const std::optional<fs::path>& folder,
                                         const std::optional<std::string>& font_id) {
    // The callback holds its own copy of the handle and reads ending() when it is called, so an
    // end that begins during the font lookup is still seen.
    return resolve_invoice_font(folder, font_id, [app] { return app.ending(); });
}

// No font gives no family, so the markup functions receive an empty optional rather than an empty
// name.
std::optional<std::string> family_of(const std::optional<InvoiceFont>& font) {
    if (!font) return std::nullopt;
    return font->family;
}

}  // namespace

// A folder that can't be found is not an error here: the export goes on without one, and
// compile_document then maps no logo file.
std::optional<fs::path> document_data_folder(const app::AppHandle& app) {
    auto folder = app::find_data_folder(app);
    if (!folder.ok()) return std::nullopt;
    return *folder;
}

// Waiting is what lets the exports pass lambdas that capture their locals by reference. A failing
// status from the job comes back unchanged; an exception that reaches this point becomes an error
// text with the render prefix.
ledgrin::Status render_off_thread(const app::AppHandle& app, const std::function<ledgrin::Status()>& job) {
    try {
        return app.blocking_pool().run_and_wait(job);
    } catch (const std::exception& e) {
        return Err(kRenderFailed + e.what());
    } catch (...) {
        return Err(kRenderFailed + "onbekende fout");
    }
}

ledgrin::Status compile_document(const std::optional<fs::path>& data_folder, const std::string& markup,
                                 const std::optional<InvoiceFont>& font, const std::optional<Logo>& logo,
                                 const std::string& path) {
    TypstJob job;
    job.source = markup;
    if (font) job.font_files = font->files;
    if (logo && data_folder) {
        // The logo's path is resolved against the data folder, so without a folder there is
        // nothing to map. A logo that yields no mapping adds no file to the job.
        if (auto mapped = logo_file_mapping(*data_folder, logo->path)) job.files.push_back(std::move(*mapped));
    }
    return compile_and_write_pdf(default_typst_engine(), job, path);
}

namespace {

// A logo is chosen by its name and first bytes; only the engine knows whether
// it decodes. One it can't decode is left out and the document made without it.
ledgrin::Status compile_with_settings(const std::optional<fs::path>& data_folder, const RenderSettings& settings,
                                      const std::optional<InvoiceFont>& font, const std::string& path,
                                      const std::function<std::string(const RenderSettings&)>& markup) {
    // The markup comes as a function because a second attempt needs it built again from settings
    // without the logo.
    auto status = compile_document(data_folder, markup(settings), font, settings.logo, path);
    // The second attempt depends on the engine's wording. With a logo set, an error containing
    // "failed to decode image" leads to a new compile, while a failed write, say, is returned at
    // once. The second result is final, whatever it is.
    if (status.ok() || !settings.logo || status.error().find("failed to decode image") == std::string::npos)
        return status;
    RenderSettings without_logo = settings;
    without_logo.logo.reset();
    return compile_document(data_folder, markup(without_logo), font, std::nullopt, path);
}

}  // namespace

ledgrin::Status write_invoice_pdf_impl(const app::AppHandle& app, const InvoiceRenderData& data,
                                       const std::string& path) {
    // One folder serves the font, the settings and the logo mapping, so all three work from the
    // same place even if the config changes meanwhile.
    const auto folder = document_data_folder(app);
    const auto font = document_font(app, folder, data.company.invoice_font);
    return compile_with_settings(folder, template_render_settings(data.company, folder), font, path,
                                 [&](const RenderSettings& s) { return invoice_typst(data, s, family_of(font)); });
}

ledgrin::Status write_credit_note_pdf_impl(const app::AppHandle& app, const CreditNoteRenderData& data,
                                           const std::string& path) {
    const auto folder = document_data_folder(app);
    const auto font = document_font(app, folder, data.company.invoice_font);
    return compile_with_settings(folder, template_render_settings(data.company, folder), font, path,
                                 [&](const RenderSettings& s) { return credit_note_typst(data, s, family_of(font)); });
}

Result<std::string> export_invoice_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                       const std::string& invoice_id, const std::string& path) {
    // A bad path is refused before the database is read.
    LEDGRIN_CHECK(check_output_path(path));
    // The data is loaded in full here, so the slow render runs after with_db has returned and
    // needs no connection.
    LEDGRIN_TRY(const InvoiceRenderData data,
                state.with_db([&](db::Connection& conn) { return load_invoice_render_data(conn, invoice_id); }));
    LEDGRIN_CHECK(render_off_thread(app, [&] { return write_invoice_pdf_impl(app, data, path); }));
    return path;
}

Result<std::string> export_credit_note_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                           const std::string& credit_note_id, const std::string& path) {
    LEDGRIN_CHECK(check_output_path(path));
    LEDGRIN_TRY(const CreditNoteRenderData data, state.with_db([&](db::Connection& conn) {
        return load_credit_note_render_data(conn, credit_note_id);
    }));
    LEDGRIN_CHECK(render_off_thread(app, [&] { return write_credit_note_pdf_impl(app, data, path); }));
    return path;
}

Result<std::string> export_offerte_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                       const std::string& offerte_id, const std::string& path) {
    LEDGRIN_CHECK(check_output_path(path));
    LEDGRIN_TRY(const OfferteRenderData data,
                state.with_db([&](db::Connection& conn) { return load_offerte_render_data(conn, offerte_id); }));
    // Here the settings and font are resolved on the calling thread, and only the compile goes to
    // the pool; the other two exports do all of it inside the job.
    const auto folder = document_data_folder(app);
    const RenderSettings settings = template_render_settings(data.company, folder);
    const auto font = document_font(app, folder, data.company.invoice_font);
    LEDGRIN_CHECK(render_off_thread(app, [&] {
        return compile_with_settings(folder, settings, font, path,
                                     [&](const RenderSettings& s) { return offerte_typst(data, s, family_of(font)); });
    }));
    return path;
}

}  // namespace commands::documents
