// The last stage of every export: compile the markup and write the PDF file.
#pragma once

#include <string>

#include "pdf/typst_engine.h"
#include "util/result.h"

namespace pdf {

// Creates the file at `path` or replaces its whole content; the folder is not
// created. Failure: "Failed to write PDF: " + the system's message.
ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path);

// Compiles the job and writes the PDF; nothing is written when compilation or
// PDF generation fails (their texts come from the engine).
ledgrin::Status compile_and_write_pdf(TypstEngine& engine, const TypstJob& job, const std::string& path);

}  // namespace pdf
