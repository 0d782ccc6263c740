#include "pdf/compile.h"

#include <algorithm>

#include "util/files.h"

namespace pdf {

namespace fs = std::filesystem;

ledgrin::Status write_pdf_file(const std::string& bytes, const std::string& path) {
    // A reader of the path sees the old file or the new one, never half of one.
    auto written = util::write_file_atomic(path, bytes);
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
    if (virtual_path.empty() || virtual_path.front() == '/' || virtual_path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    size_t start = 0;
    while (true) {
        const size_t end = virtual_path.find('/', start);
        const std::string_view part = std::string_view(virtual_path).substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const fs::path real = data_dir / virtual_path;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(data_dir, ec);
    if (ec) return std::nullopt;
    if (base.filename().empty()) base = base.parent_path();
    const fs::path resolved = fs::weakly_canonical(real, ec);
    if (ec) return std::nullopt;
    const auto [base_end, resolved_end] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (base_end != base.end()) return std::nullopt;
    return MappedFile{virtual_path, real.string()};
}

}  // namespace pdf
