// The dialog test seam: when LEDGRIN_DIALOG_ANSWERS names a JSON file that
// holds a list, each dialog service takes the list's first entry instead of
// showing a dialog, and writes the list back without it. A path answers an
// open or save dialog, null cancels, true/false answer a question; an
// empty, missing or unreadable list answers as a cancel.
//
// Main thread only (the dialog services run there).
#pragma once

#include <filesystem>
#include <optional>

#include "types/json.h"

namespace shell {

class DialogAnswers {
public:
    explicit DialogAnswers(std::filesystem::path file) : file_(std::move(file)) {}
    // The seam, when the variable is set and not empty.
    static std::optional<DialogAnswers> from_environment();

    // The next answer; null for a cancel.
    types::Json take() const;

private:
    std::filesystem::path file_;
};

}  // namespace shell
