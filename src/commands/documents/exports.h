// The PDF exports of invoices, credit notes and quotes, and the render steps
// the mail hand-off shares with them.
//
// An export reads its document under the database lock, releases it, and
// renders without it on the runtime's blocking pool; the answer is the path
// as sent. The path must be absolute; the file is written through a
// temporary file in the same folder and renamed over the target, so a failed
// or interrupted export leaves the old file, or none, never half of one.
//
// Thread safety: every function may run on any thread; each export owns its
// data and render job.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_handle.h"
#include "database/database.h"
#include "pdf/render_data.h"
#include "pdf/render_inputs.h"
#include "util/result.h"

namespace commands::documents {

// The data folder of config.json, found once per document and handed to
// every part of its render, so logo, font and the logo's mapping come from
// one folder; none when config.json names none, and the document is made
// without logo and invoice font.
std::optional<std::filesystem::path> document_data_folder(const app::AppHandle& app);

// Runs the job on the blocking pool and waits for it. A job that ends by an
// exception answers "PDF-render taak mislukt: " + its description.
ledgrin::Status render_off_thread(const app::AppHandle& app, const std::function<ledgrin::Status()>& job);

// Compiles the markup with the invoice font's files (or the system's fonts)
// and the logo mapped in from the data folder, then writes the PDF.
ledgrin::Status compile_document(const std::optional<std::filesystem::path>& data_folder, const std::string& markup,
                                 const std::optional<pdf::InvoiceFont>& font, const std::optional<pdf::Logo>& logo,
                                 const std::string& path);

// Render settings, font (downloaded when missing), markup, compile, write.
ledgrin::Status write_invoice_pdf_impl(const app::AppHandle& app, const pdf::InvoiceRenderData& data,
                                       const std::string& path);
ledgrin::Status write_credit_note_pdf_impl(const app::AppHandle& app, const pdf::CreditNoteRenderData& data,
                                           const std::string& path);

ledgrin::Result<std::string> export_invoice_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                                const std::string& invoice_id, const std::string& path);
ledgrin::Result<std::string> export_credit_note_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                                    const std::string& credit_note_id, const std::string& path);
// The quote's font and markup are prepared in the calling task; only the
// compilation and the write run on the blocking pool.
ledgrin::Result<std::string> export_offerte_pdf(const app::AppHandle& app, database::DatabaseState& state,
                                                const std::string& offerte_id, const std::string& path);

}  // namespace commands::documents
