// The copies in `attachments` that no record may name yet (a receipt or logo
// just chosen, a receipt an edit dropped), noted in the data folder, so that
// one its form never saved is found again: at the end of the program, and at
// the next start for what an end by force left. Only noted copies are ever
// removed for want of a record: a database brought back from an older backup
// names fewer files than its folder holds, and those stay.
//
// A data folder can be used by several runs of the program at once (two
// accounts sharing it, a folder synced between machines). Each note line says
// which run made it, and each run holds a lock on a file of its own in the
// data folder (`.ledgrin-runs/<run>.lock`, flock) from its first noted copy
// there until its end, so a clean-up leaves the copies of a run still alive
// alone: only a run whose lock is free on this machine is over. A lock file
// written on another machine counts as alive, as there is no telling.
//
// A copy leaves the note as soon as a record naming it is stored, so no later
// clean-up judges a saved copy by another database than the one it was saved
// in (a backup put back).
//
// Thread safety: the note is read and written under one lock of the process
// and a lock of the data folder (`.ledgrin-runs/note.lock`), so copies made at
// once, by this run or another, each keep their line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

// The note, in the data folder beside `attachments`: one line a copy, the id
// of the run that made it, a tab and the stored path ("attachments/…"). A line
// without a tab was written by an older build that knew no runs. The note is
// there only while it names a copy.
inline constexpr const char* kUnsavedCopiesNote = ".unsaved-attachments";
// The folder of the runs' lock files and of the note's own lock.
inline constexpr const char* kRunsFolder = ".ledgrin-runs";

// This process's run id: a fresh UUID, the same for the life of the process.
const std::string& this_run_id();

// Adds `relative` to the note of `data_folder` as a copy of this run, taking
// this run's lock in that folder first. A note that can't be read or written
// (a folder in its place, no rights) is left as it is and logged once as a
// WARN line naming it: the copy then goes on unnoted, as a stray at worst,
// never refused for the note's sake.
void note_unsaved_copy(const app::AppHandle& app, const std::filesystem::path& data_folder,
                       const std::string& relative);

// Drops every line naming `relative` from the note. A note that can't be
// written keeps it, which costs the next clean-up a look.
void drop_unsaved_copy(const app::AppHandle& app, const std::filesystem::path& data_folder,
                       const std::string& relative);

// A record naming `stored` was just stored (committed): the copy is the
// user's data now and leaves the note of config.json's data folder.
void keep_stored_copy(const app::AppHandle& app, const std::optional<std::string>& stored);

// Removes the stored file `relative` of `data_folder` (app::resolve_attachment
// decides what may be touched), drops it from the note and logs it:
// "Attachment removed<why>: <relative>". Answers whether a file was there;
// one that can't be removed (a folder, say) answers "Failed to delete file:
// …", logged too, and stays noted.
ledgrin::Result<bool> remove_stored_copy(const app::AppHandle& app, const std::filesystem::path& data_folder,
                                         const std::string& relative, std::string_view why = {});

// Whether this run is over for the clean-up: at the start it runs on, at the
// end its own copies are judged too.
enum class ThisRun { Running, Over };

// Goes through the note of the data folder that config.json names, reading
// and writing it once. Lines of a run still alive stay as they are. Of the
// others, each is judged by the file it names: only a regular file directly
// inside `attachments` counts; a line naming anything else is dropped and
// logged, and its file left alone. A copy that an expense's receipt_path or
// the company's logo_path names (the same file, however spelt) is dropped
// from the note; any other is removed (logged as remove_stored_copy does);
// a noted file that is gone is just dropped. Without that folder's own
// database to read nothing is removed. At ThisRun::Over this run's locks are
// given up afterwards. Run where no command of this run can be storing a
// record: at start, and at the end once every write sent is carried out.
void remove_unsaved_copies(const app::AppHandle& app, ThisRun this_run);

}  // namespace commands::data_folder
