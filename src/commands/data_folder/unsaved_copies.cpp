#include "commands/data_folder/unsaved_copies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_handle.h"
#include "app/attachment_paths.h"
#include "database/sqlite.h"
#include "logger/logger.h"
#include "util/files.h"
#include "util/uuid.h"

namespace commands::data_folder {

namespace fs = std::filesystem;
using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using ledgrin::Status;

namespace {

using util::Fd;

// Guards the note within this process, and the run locks below.
std::mutex note_lock;

fs::path note_file(const fs::path& data_folder) { return data_folder / kUnsavedCopiesNote; }
fs::path runs_folder(const fs::path& data_folder) { return data_folder / kRunsFolder; }
fs::path run_lock_file(const fs::path& data_folder, const std::string& run) {
    return runs_folder(data_folder) / (run + ".lock");
}


// The lock this run holds in each data folder it noted a copy in, kept open
// (close-on-exec, so no program we start holds it on) until the end.
std::map<std::string, Fd>& run_locks() {
    static std::map<std::string, Fd> locks;
    return locks;
}

std::string host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// The notes and run folders already warned about, so a note that can't be
// used is one WARN line, not one for every copy.
bool first_warning(const fs::path& about) {
    static std::set<std::string> warned;
    return warned.insert(about.string()).second;
}

void warn_once(const app::AppHandle& app, const fs::path& about, const std::string& what) {
    if (first_warning(about)) logger::log(app.log_dir(), "WARN", what);
}

// The folder's side of the note's lock: every run's read, change and write of
// the note goes under it. Without the runs folder (a folder that takes no
// writes) there is none, and the process's own lock is all there is.
Fd lock_note_of_folder(const fs::path& data_folder) {
    ::mkdir(runs_folder(data_folder).c_str(), 0777);
    Fd fd(::open((runs_folder(data_folder) / "note.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (fd) {
        while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    return fd;
}

struct Line {
    std::string run;   // empty: a line of an older build
    std::string path;  // as written
    std::string text;  // the whole line, written back as it was
};

struct Note {
    bool usable = false;  // read, or not there at all
    std::vector<Line> lines;
};

Line parse_line(std::string_view text) {
    Line line{{}, std::string(text), std::string(text)};
    if (const size_t tab = text.find('\t'); tab != std::string_view::npos) {
        line.run = std::string(text.substr(0, tab));
        line.path = std::string(text.substr(tab + 1));
    }
    return line;
}

Note read_note(const app::AppHandle& app, const fs::path& data_folder) {
    Note note;
    const fs::path file = note_file(data_folder);
    auto failed = [&](int err) {
        warn_once(app, file, "The note of unsaved copies can't be read: " + file.string() + ": " + util::os_error_text(err));
        return note;
    };
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        if (errno == ENOENT) note.usable = true;
        return errno == ENOENT ? note : failed(errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(errno);
    if (!S_ISREG(st.st_mode)) return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    std::string text;
    char buf[1 << 16];
    for (;;) {
        const ssize_t r = ::read(fd.get(), buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        if (r == 0) break;
        text.append(buf, static_cast<size_t>(r));
    }
    std::set<std::string> seen;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        if (!line.empty() && seen.insert(std::string(line)).second) note.lines.push_back(parse_line(line));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    note.usable = true;
    return note;
}

void write_note(const app::AppHandle& app, const fs::path& data_folder, const std::vector<Line>& lines) {
    const fs::path file = note_file(data_folder);
    Status written = Ok();
    if (lines.empty()) {
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) written = Err(util::os_error_text(errno));
    } else {
        std::string text;
        for (const auto& l : lines) text += l.text + "\n";
        written = util::write_file_atomic(file, text);
    }
    if (!written.ok())
        warn_once(app, file, "The note of unsaved copies can't be written: " + file.string() + ": " + written.error());
}

// Paths name the same copy when they are one path once "." and empty
// components are taken out.
std::string normal(std::string_view path) { return fs::path(path).lexically_normal().string(); }

// Takes this run's lock in `data_folder`, once: the lock file is made, locked
// and only then given its name, so no clean-up ever finds it unlocked while
// this run lives. Answers whether this run holds it.
bool hold_run_lock(const fs::path& data_folder) {
    auto& locks = run_locks();
    const std::string key = data_folder.string();
    if (locks.count(key)) return true;
    if (::mkdir(runs_folder(data_folder).c_str(), 0777) != 0 && errno != EEXIST) return false;
    const fs::path lock = run_lock_file(data_folder, this_run_id());
    const fs::path made = lock.string() + ".new";
    Fd fd(::open(made.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) return false;
    const std::string who = host_name() + "\n" + std::to_string(::getpid()) + "\n";
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 ||
        ::write(fd.get(), who.data(), who.size()) != static_cast<ssize_t>(who.size()) ||
        ::rename(made.c_str(), lock.c_str()) != 0) {
        ::unlink(made.c_str());
        return false;
    }
    locks.emplace(key, std::move(fd));
    return true;
}

// A run id is a UUID; anything else in its place is no run of ours.
bool is_run_id(const std::string& run) {
    return !run.empty() && run.size() <= 64 &&
           std::all_of(run.begin(), run.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; });
}

// Whether another run is over: its lock file is gone, or it is of this
// machine and its lock is free (kept in `over`, so the file can go once its
// lines are done). Anything in doubt counts as alive.
bool run_is_over(const fs::path& data_folder, const std::string& run, std::map<std::string, Fd>& over) {
    if (over.count(run)) return true;
    const fs::path file = run_lock_file(data_folder, run);
    Fd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return errno == ENOENT;
    char buf[512];
    const ssize_t n = ::pread(fd.get(), buf, sizeof buf, 0);
    if (n > 0) {
        const std::string_view text(buf, static_cast<size_t>(n));
        if (text.substr(0, text.find('\n')) != host_name()) return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    over.emplace(run, std::move(fd));
    return true;
}

// What the records of a data folder name: each file's identity, and the
// paths as they are spelt, for a file that can't be looked at.
struct Named {
    std::set<std::pair<dev_t, ino_t>> files;
    std::set<std::string> paths;

    bool names(const std::string& path, const struct stat& st) const {
        return files.count({st.st_dev, st.st_ino}) || paths.count(normal(path));
    }
};

// An expense's receipt or the company's logo: what a stored copy is kept for.
constexpr const char* kNamedByRecords =
    "SELECT receipt_path FROM expenses WHERE receipt_path IS NOT NULL "
    "UNION SELECT logo_path FROM companies WHERE logo_path IS NOT NULL";

// Reads the records of the database of the note's own folder, which need
// not be the one open now: another data folder may have been chosen since.
std::optional<Named> read_named(const fs::path& data_folder) {
    const fs::path db_file = data_folder / "ledgrin.db";
    std::error_code ec;
    if (!fs::exists(fs::status(db_file, ec))) return std::nullopt;
    auto conn = db::Connection::open(db_file);
    if (!conn.ok()) return std::nullopt;
    auto stmt = conn->prepare(kNamedByRecords);
    if (!stmt.ok()) return std::nullopt;
    Named named;
    for (;;) {
        const auto row = stmt->step();
        if (!row.ok()) return std::nullopt;
        if (!*row) break;
        const auto path = stmt->opt_text(0);
        if (!path) continue;
        named.paths.insert(normal(*path));
        const auto file = app::resolve_attachment(data_folder, *path);
        struct stat st {};
        if (file.ok() && ::stat(file->c_str(), &st) == 0) named.files.insert({st.st_dev, st.st_ino});
    }
    return named;
}

// The file a line names, when it is one directly inside `attachments`.
std::optional<fs::path> noted_file(const fs::path& data_folder, const std::string& path) {
    const fs::path relative = fs::path(path).lexically_normal();
    std::vector<fs::path> parts(relative.begin(), relative.end());
    if (parts.size() != 2 || parts[0] != app::kAttachmentsFolder || parts[1] == "." || parts[1] == "..") return std::nullopt;
    auto file = app::resolve_attachment(data_folder, relative.string());
    if (!file.ok()) return std::nullopt;
    return *file;
}

// Removes a stored file, a line in the log either way: "Attachment
// removed<why>: <relative>", or "Attachment not removed: …" with the reason,
// which is also the answer.
Status unlink_logged(const app::AppHandle& app, const fs::path& path, const std::string& relative,
                     std::string_view why) {
    if (::unlink(path.c_str()) != 0) {
        std::string reason = "Failed to delete file: " + util::os_error_text(errno);
        logger::log(app.log_dir(), "WARN", "Attachment not removed: " + relative + ": " + reason);
        return Err(std::move(reason));
    }
    logger::log(app.log_dir(), "INFO", "Attachment removed" + std::string(why) + ": " + relative);
    return Ok();
}

}  // namespace

const std::string& this_run_id() {
    static const std::string id = util::new_uuid_v4();
    return id;
}

void note_unsaved_copy(const app::AppHandle& app, const fs::path& data_folder, const std::string& relative) {
    std::lock_guard lock(note_lock);
    const Fd folder_lock = lock_note_of_folder(data_folder);
    auto note = read_note(app, data_folder);
    if (!note.usable) return;
    if (!hold_run_lock(data_folder)) {
        // Unnoted, the copy stays should its form never be saved; noted
        // without a lock, another run could take this one for over.
        warn_once(app, runs_folder(data_folder),
                  "Unsaved copies are not noted: no lock of this run in " + runs_folder(data_folder).string());
        return;
    }
    for (const auto& l : note.lines)
        if (l.run == this_run_id() && normal(l.path) == normal(relative)) return;
    note.lines.push_back(parse_line(this_run_id() + "\t" + relative));
    write_note(app, data_folder, note.lines);
}

void drop_unsaved_copy(const app::AppHandle& app, const fs::path& data_folder, const std::string& relative) {
    std::lock_guard lock(note_lock);
    // A line is noted before its copy's first byte, so without a note there
    // is nothing to drop, nor a lock of the folder to make for it.
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(note_file(data_folder), ec))) return;
    const Fd folder_lock = lock_note_of_folder(data_folder);
    auto note = read_note(app, data_folder);
    if (!note.usable) return;
    const auto kept = std::remove_if(note.lines.begin(), note.lines.end(),
                                     [&](const Line& l) { return normal(l.path) == normal(relative); });
    if (kept == note.lines.end()) return;
    note.lines.erase(kept, note.lines.end());
    write_note(app, data_folder, note.lines);
}

void keep_stored_copy(const app::AppHandle& app, const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) return;
    if (const auto data_folder = app::find_data_folder(app); data_folder.ok())
        drop_unsaved_copy(app, *data_folder, *stored);
}

Result<bool> remove_stored_copy(const app::AppHandle& app, const fs::path& data_folder, const std::string& relative,
                                std::string_view why) {
    LEDGRIN_TRY(const fs::path path, app::resolve_attachment(data_folder, relative));
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        drop_unsaved_copy(app, data_folder, relative);
        return false;
    }
    LEDGRIN_CHECK(unlink_logged(app, path, relative, why));
    drop_unsaved_copy(app, data_folder, relative);
    return true;
}

void remove_unsaved_copies(const app::AppHandle& app, ThisRun this_run) {
    const auto data_folder = app::find_data_folder(app);
    if (!data_folder.ok()) return;
    std::lock_guard lock(note_lock);
    std::error_code ec;
    const bool has_note = fs::exists(fs::symlink_status(note_file(*data_folder), ec));
    const bool has_runs = fs::exists(fs::symlink_status(runs_folder(*data_folder), ec));
    const Fd folder_lock = has_note || has_runs ? lock_note_of_folder(*data_folder) : Fd();
    auto note = has_note ? read_note(app, *data_folder) : Note{true, {}};

    std::map<std::string, Fd> over;
    const auto judged = [&](const Line& l) {
        if (l.run.empty()) return true;  // an older build's: its run is long over
        if (l.run == this_run_id()) return this_run == ThisRun::Over;
        return is_run_id(l.run) && run_is_over(*data_folder, l.run, over);
    };

    if (note.usable && !note.lines.empty()) {
        std::optional<Named> named;
        bool read = false;
        std::vector<Line> kept;
        bool changed = false;
        for (auto& l : note.lines) {
            if (!l.run.empty() && !is_run_id(l.run)) {
                logger::log(app.log_dir(), "WARN", "Attachment note line dropped, as it names no run: " + l.text);
                changed = true;
                continue;
            }
            if (!judged(l)) {
                kept.push_back(std::move(l));
                continue;
            }
            const auto file = noted_file(*data_folder, l.path);
            struct stat st {};
            if (file && ::lstat(file->c_str(), &st) != 0) {
                // Gone already; or not to be looked at, and then not removed either.
                if (errno != ENOENT) kept.push_back(std::move(l));
                else changed = true;
                continue;
            }
            if (!file || !S_ISREG(st.st_mode)) {
                logger::log(app.log_dir(), "WARN", "Attachment note line dropped, as it names no file in attachments: " + l.path);
                changed = true;
                continue;
            }
            if (!read) {
                named = read_named(*data_folder);
                read = true;
            }
            if (!named) {
                kept.push_back(std::move(l));  // not known: kept, for the next time
                continue;
            }
            if (named->names(l.path, st)) {
                changed = true;
                continue;
            }
            if (!unlink_logged(app, *file, l.path, ", as no record names it").ok()) {
                kept.push_back(std::move(l));
                continue;
            }
            changed = true;
        }
        if (changed) write_note(app, *data_folder, kept);
        note.lines = std::move(kept);
    }

    // The lock files of runs that are over and left no line go; so does this
    // run's own at its end: a line it still has is then that of a run over.
    std::set<std::string> with_lines;
    for (const auto& l : note.lines) with_lines.insert(l.run);
    if (has_runs) {
        for (fs::directory_iterator it(runs_folder(*data_folder), ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const size_t dot = name.size() >= 5 ? name.size() - 5 : std::string::npos;
            if (dot == std::string::npos || name.compare(dot, 5, ".lock") != 0) continue;
            const std::string run = name.substr(0, dot);
            if (!is_run_id(run) || run == this_run_id() || with_lines.count(run)) continue;
            if (run_is_over(*data_folder, run, over)) ::unlink(it->path().c_str());
        }
    }
    if (this_run == ThisRun::Over) {
        for (auto& [folder, fd] : run_locks()) ::unlink(run_lock_file(folder, this_run_id()).c_str());
        run_locks().clear();
    }
}

}  // namespace commands::data_folder
