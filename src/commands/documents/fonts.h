// Fetching the company's invoice font ahead of its first document, so the
// settings screen can show it and an export need not wait for the download.
//
// Thread safety: blocks its caller for the length of the download; the
// command table runs it off the command thread.
#pragma once

#include <string>

#include "app/app_handle.h"
#include "util/result.h"

namespace commands::documents {

// `ensure_invoice_font_cached`: null at once for an id outside the table;
// "Data path not available" without a data folder; else the download's
// answer.
ledgrin::Status ensure_invoice_font_cached(const app::AppHandle& app, const std::string& font_id);

}  // namespace commands::documents
