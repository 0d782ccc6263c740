// The copies in `attachments` that no record may name yet (a receipt or logo
// just chosen, a receipt an edit dropped), noted in the data folder, so that
// one its form never saved is found again: at the end of the program, and at
// the next start for what an end by force left. Only noted copies are ever
// removed for want of a record: a database brought back from an older backup
// names fewer files than its folder holds, and those stay.
//
// Thread safety: the note is read and written under one lock of the process,
// so copies made at once each keep their line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

// The note, in the data folder beside `attachments`: one stored path
// ("attachments/…") a line. It is there only while it names a copy.
inline constexpr const char* kUnsavedCopiesNote = ".unsaved-attachments";

// Adds `relative` to the note of `data_folder`, written whole or not at all.
ledgrin::Status note_unsaved_copy(const std::filesystem::path& data_folder, const std::string& relative);

// Drops `relative` from the note. A note that can't be written keeps it,
// which costs the next clean-up a look.
void drop_unsaved_copy(const std::filesystem::path& data_folder, const std::string& relative);

// Removes the stored file `relative` of `data_folder` (app::resolve_attachment
// decides what may be touched), drops it from the note and logs it:
// "Attachment removed<why>: <relative>". Answers whether a file was there;
// one that can't be removed (a folder, say) answers "Failed to delete file:
// …", logged too, and stays noted.
ledgrin::Result<bool> remove_stored_copy(const app::AppHandle& app, const std::filesystem::path& data_folder,
                                         const std::string& relative, std::string_view why = {});

// Goes through the noted copies of the data folder that config.json names,
// against the records of that folder's own database: a copy an expense's
// receipt_path or the company's logo_path names is dropped from the note, any
// other is removed (remove_stored_copy) and dropped; a noted file that is
// gone is just dropped. Without a database there to read nothing is removed.
// Run where no command can be storing a record: at start, and at the end once
// every write sent is carried out.
void remove_unsaved_copies(const app::AppHandle& app);

}  // namespace commands::data_folder
