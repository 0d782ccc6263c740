#include "pdf/compile.h"

#include <algorithm>

#include "app/attachment_paths.h"
#include "util/files.h"

namespace pdf {

namespace fs = std::filesystem;

ledgrin::Status check_output_path(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos || !fs::path(path).is_absolute())
        return ledgrin::Err("Failed to write PDF: the path must be absolute: " + path);
    return ledgrin::Ok();
}

ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path) {
    LEDGRIN_CHECK(check_output_path(path));
    // A reader of the path sees the old file or the new one, never half of one.
    auto written = util::write_file_atomic(path, bytes);
    // A full disk is told as the reason the page shows as it is.
    if (!written.ok() && written.error() == util::kDiskFull) return written;
    if (!written.ok()) return ledgrin::Err("Failed to write PDF: " + written.error());
    return ledgrin::Ok();
}

ledgrin::Status compile_and_write_pdf(TypstEngine& engine, const TypstJob& job, const std::string& path) {
    LEDGRIN_TRY(const std::string pdf, engine.compile(job));
    return write_pdf_file(pdf, path);
}

std::optional<MappedFile> logo_file_mapping(const fs::path& data_dir, std::string_view logo_path) {
    std::string virtual_path(logo_path);
    std::replace(virtual_path.begin(), virtual_path.end(), '\\', '/');
    if (!app::check_stored_path(virtual_path).ok()) return std::nullopt;
    auto real = app::resolve_attachment(data_dir, virtual_path);
    if (!real.ok()) return std::nullopt;
    return MappedFile{virtual_path, real->string()};
}

}  // namespace pdf
