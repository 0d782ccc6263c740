// The last stage of every export: compile the markup and write the PDF file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pdf/typst_engine.h"
#include "util/result.h"

namespace pdf {

// The target of an export must be an absolute path, so the file never lands
// somewhere that depends on the program's working folder.
ledgrin::Status check_output_path(const std::string& path);

// Creates the file at `path` or replaces it as a whole, through a temporary
// file in the same folder; the folder is not created. Failure: "Failed to
// write PDF: " + the reason, or util::kDiskFull alone for a full disk, with
// nothing left behind.
ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path);

// Compiles the job and writes the PDF; nothing is written when compilation or
// PDF generation fails (their texts come from the engine).
ledgrin::Status compile_and_write_pdf(TypstEngine& engine, const TypstJob& job, const std::string& path);

// How the company logo reaches the engine: the file at the stored path below
// the data folder, visible at the path the markup names (backslashes turned
// into slashes). None unless the stored path lies below attachments/: an
// absolute path, empty, "." or ".." parts, or a link to elsewhere give none.
std::optional<MappedFile> logo_file_mapping(const std::filesystem::path& data_dir, std::string_view logo_path);

}  // namespace pdf
