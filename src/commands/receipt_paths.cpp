/*
 * Turns a stored receipt path into a file path under attachments, or refuses it. data_folder
 * supplies the base from config.json. resolve takes such a base, runs check_stored_path on the
 * text before it touches the file system, and then compares canonical paths so that links are
 * taken into account.
 */
#include "commands/receipt_paths.h"

#include <algorithm>
#include <system_error>

#include "main/core/app_handle.h"
#include "types/json.h"
#include "util/files.h"

namespace commands::receipt_paths {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Ok;

namespace {

constexpr std::string_view kFolder = "attachments";

// Both paths canonical: is `inner` the folder `outer` or inside it?
bool lies_within(const fs::path& inner, const fs::path& outer) {
    // Compares whole components rather than characters: /data/attachments2 is not inside
    // /data/attachments, though its text starts the same.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

}  // namespace

ledgrin::Result<fs::path> data_folder(const app::AppHandle& app) {
    const auto& dir = app.config_dir();
    if (!dir) return Err(kNoConfigDir);
    auto text = util::read_file(*dir / "config.json");
    if (!text.ok()) return Err("Failed to read config: " + text.error());
    types::Json config;
    try {
        config = types::Json::parse(*text);
    } catch (const types::Json::parse_error& e) {
        return Err(std::string("Failed to parse config: ") + e.what());
    }
    if (!config.is_object() || !config.contains("data_path") || !config["data_path"].is_string())
        return Err("data_path not found in config");
    const std::string path = config["data_path"].get<std::string>();
    // A NUL would cut the path short once it is passed to the system as a C string.
    if (path.find('\0') != std::string::npos) return Err("data_path not found in config");
    return fs::path(path);
}

ledgrin::Status check_stored_path(std::string_view relative) {
    if (relative.find('\0') != std::string_view::npos) return Err(kInvalidPath);
    size_t parts = 0;
    size_t start = 0;
    // Walks the components between slashes: 'attachments/2024/a.pdf' gives three, while a leading,
    // doubled or trailing slash gives an empty one and is refused.
    for (;;) {
        const size_t end = relative.find('/', start);
        const std::string_view part = relative.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") return Err(kInvalidPath);
        if (parts == 0 && part != kFolder) return Err(kInvalidPath);
        ++parts;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // 'attachments' alone passes the loop with one part, but names the folder itself.
    if (parts < 2) return Err(kInvalidPath);
    return Ok();
}

ledgrin::Result<fs::path> resolve(const fs::path& data_folder, std::string_view relative) {
    LEDGRIN_CHECK(check_stored_path(relative));
    std::error_code ec;
    const fs::path root = fs::canonical(data_folder / kFolder, ec);
    if (ec) return Err(kInvalidPath);
    const fs::path joined = data_folder / fs::path(relative);
    const fs::path parent = fs::canonical(joined.parent_path(), ec);
    if (ec || !lies_within(parent, root)) return Err(kInvalidPath);
    const fs::path target = parent / joined.filename();
    // Unlike canonical, weakly_canonical accepts a last component that does not exist, so a
    // missing file still resolves; a missing parent folder was refused above.
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec || !lies_within(resolved, root) || resolved == root) return Err(kInvalidPath);
    // The last name is returned unresolved, so that removing it acts on a link and not on the file
    // it points to.
    return target;
}

}  // namespace commands::receipt_paths
