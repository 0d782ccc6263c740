// The last stage of every export: compile the markup and write the PDF file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/typst_engine.h"
#include "util/result.h"

namespace pdf {

// Creates the file at `path` or replaces it as a whole; the folder is not
// created. Failure: "Failed to write PDF: " + the system's message.
ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path);

// Compiles the job and writes the PDF; nothing is written when compilation or
// PDF generation fails (their texts come from the engine).
ledgrin::Status compile_and_write_pdf(TypstEngine& engine, const TypstJob& job, const std::string& path);

// How the company logo reaches the engine: the file at the stored path below
// the data folder, visible at the path the markup names (backslashes turned
// into slashes). None when the stored path could lead outside the data folder:
// absolute, with empty, "." or ".." parts, or through a link to elsewhere.
std::optional<MappedFile> logo_file_mapping(const std::filesystem::path& data_dir, std::string_view logo_path);

}  // namespace pdf
