#include "commands/data_folder/unsaved_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/app_handle.h"
#include "app/attachment_paths.h"
#include "database/sqlite.h"
#include "logger/logger.h"
#include "util/files.h"

namespace commands::data_folder {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

std::mutex note_lock;

fs::path note_file(const fs::path& data_folder) { return data_folder / kUnsavedCopiesNote; }

std::vector<std::string> read_note(const fs::path& data_folder) {
    std::vector<std::string> paths;
    auto text = util::read_file(note_file(data_folder));
    if (!text.ok()) return paths;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty() && std::find(paths.begin(), paths.end(), line) == paths.end()) paths.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return paths;
}

Status write_note(const fs::path& data_folder, const std::vector<std::string>& paths) {
    if (paths.empty()) {
        std::error_code ec;
        fs::remove(note_file(data_folder), ec);
        if (ec) return Err(util::write_error_text(ec.value()));
        return Ok();
    }
    std::string text;
    for (const auto& p : paths) text += p + "\n";
    return util::write_file_atomic(note_file(data_folder), text);
}

// An expense's receipt or the company's logo: what a stored copy is kept for.
constexpr const char* kNamedByARecord =
    "SELECT EXISTS (SELECT 1 FROM expenses WHERE receipt_path = ?1) "
    "OR EXISTS (SELECT 1 FROM companies WHERE logo_path = ?1)";

}  // namespace

Status note_unsaved_copy(const fs::path& data_folder, const std::string& relative) {
    std::lock_guard lock(note_lock);
    auto paths = read_note(data_folder);
    if (std::find(paths.begin(), paths.end(), relative) != paths.end()) return Ok();
    paths.push_back(relative);
    return write_note(data_folder, paths);
}

void drop_unsaved_copy(const fs::path& data_folder, const std::string& relative) {
    std::lock_guard lock(note_lock);
    auto paths = read_note(data_folder);
    const auto it = std::find(paths.begin(), paths.end(), relative);
    if (it == paths.end()) return;
    paths.erase(it);
    (void)write_note(data_folder, paths);
}

Result<bool> remove_stored_copy(const app::AppHandle& app, const fs::path& data_folder, const std::string& relative,
                                std::string_view why) {
    LEDGRIN_TRY(const fs::path path, app::resolve_attachment(data_folder, relative));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        drop_unsaved_copy(data_folder, relative);
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        std::string reason = "Failed to delete file: " + util::os_error_text(errno);
        logger::log(app.log_dir(), "WARN", "Attachment not removed: " + relative + ": " + reason);
        return Err(std::move(reason));
    }
    drop_unsaved_copy(data_folder, relative);
    logger::log(app.log_dir(), "INFO", "Attachment removed" + std::string(why) + ": " + relative);
    return true;
}

void remove_unsaved_copies(const app::AppHandle& app) {
    const auto data_folder = app::find_data_folder(app);
    if (!data_folder.ok()) return;
    std::vector<std::string> noted;
    {
        std::lock_guard lock(note_lock);
        noted = read_note(*data_folder);
    }
    if (noted.empty()) return;
    // The records of the folder the note lies in, which need not be those of
    // the database open now: another data folder may have been chosen since.
    const fs::path db_file = *data_folder / "ledgrin.db";
    std::error_code ec;
    if (!fs::exists(fs::status(db_file, ec))) return;
    auto conn = db::Connection::open(db_file);
    if (!conn.ok()) return;
    auto named = conn->prepare(kNamedByARecord);
    if (!named.ok()) return;
    for (const auto& relative : noted) {
        (void)named->reset();
        named->bind(1, relative);
        const auto row = named->step();
        if (!row.ok() || !*row) continue;  // not known: kept, for the next time
        if (named->int64(0) != 0) {
            drop_unsaved_copy(*data_folder, relative);
            continue;
        }
        const auto removed = remove_stored_copy(app, *data_folder, relative, ", as no record names it");
        // A line that names nothing inside `attachments` is no copy of ours.
        if (!removed.ok() && removed.error() == app::kInvalidPath) drop_unsaved_copy(*data_folder, relative);
    }
}

}  // namespace commands::data_folder
