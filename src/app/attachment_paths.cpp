#include "app/attachment_paths.h"

#include <string>
#include <system_error>

#include "app/app_handle.h"
#include "database/database.h"
#include "types/json.h"
#include "util/files.h"

namespace app {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Result;

namespace {

// True when `target` has every component of `base` and at least one more.
// weakly_canonical keeps a trailing "/" as an empty last component; that
// alone does not make a path lie below its folder.
bool lies_below(const fs::path& target, const fs::path& base) {
    auto t = target.begin();
    for (const auto& b : base) {
        if (t == target.end() || *t != b) return false;
        ++t;
    }
    for (; t != target.end(); ++t)
        if (!t->empty()) return true;
    return false;
}

bool has_parent_component(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

Result<fs::path> find_data_folder(const AppHandle& app) {
    const auto& dir = app.config_dir();
    if (!dir) return Err(database::kNoConfigDir);
    auto text = util::read_text_file(*dir / "config.json");
    if (!text.ok()) return Err("Failed to read config: " + text.error());
    types::Json config;
    try {
        config = types::Json::parse(*text);
    } catch (const types::Json::exception& e) {
        return Err(std::string("Failed to parse config: ") + e.what());
    }
    if (!config.is_object()) return Err("data_path not found in config");
    const auto it = config.find("data_path");
    if (it == config.end() || !it->is_string()) return Err("data_path not found in config");
    const auto& data_path = it->get_ref<const std::string&>();
    // An empty folder would join to the file-system root, and a U+0000 would
    // cut the path short at the system call.
    if (data_path.empty() || data_path.find('\0') != std::string::npos) return Err("data_path not found in config");
    return fs::path(data_path);
}

ledgrin::Status check_stored_path(std::string_view relative_path) {
    // Stored paths are the ones copy_attachment makes: plain components only.
    const std::string_view prefix = "attachments/";
    if (relative_path.size() <= prefix.size() || relative_path.substr(0, prefix.size()) != prefix ||
        relative_path.find('\0') != std::string_view::npos)
        return Err(kInvalidPath);
    std::string_view rest = relative_path.substr(prefix.size());
    for (;;) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return Err(kInvalidPath);
        if (slash == std::string_view::npos) return ledgrin::Ok();
        rest = rest.substr(slash + 1);
    }
}

Result<fs::path> resolve_attachment(const fs::path& data_folder, std::string_view relative_path) {
    if (relative_path.empty() || relative_path.front() == '/' || relative_path.find('\0') != std::string_view::npos ||
        has_parent_component(relative_path))
        return Err(kInvalidPath);
    std::string joined = data_folder.string();
    if (joined.empty() || joined.back() != '/') joined += '/';
    joined += relative_path;

    std::error_code ec;
    const fs::path base = fs::weakly_canonical(data_folder / kAttachmentsFolder, ec);
    if (ec) return Err(kInvalidPath);
    const fs::path target = fs::weakly_canonical(fs::path(joined), ec);
    if (ec || !lies_below(target, base)) return Err(kInvalidPath);
    // The folder holding the entry must itself resolve inside attachments:
    // otherwise an unlink through a linked folder would remove an entry
    // elsewhere, even when that entry is a link pointing back in.
    const fs::path holder = fs::weakly_canonical(fs::path(joined).parent_path(), ec);
    if (ec || (holder != base && !lies_below(holder, base))) return Err(kInvalidPath);
    return fs::path(joined);
}

}  // namespace app
