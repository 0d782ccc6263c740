/*
 * Replays scripted dialog answers with the file itself as the queue: nothing is cached, so each
 * take() reads it afresh.
 */
#include "shell/dialog_answers.h"

#include <cstdlib>

#include "util/files.h"

namespace shell {

std::optional<DialogAnswers> DialogAnswers::from_environment() {
    const char* file = std::getenv("LEDGRIN_DIALOG_ANSWERS");
    if (!file || !*file) return std::nullopt;
    return DialogAnswers(file);
}

types::Json DialogAnswers::take() const {
    auto text = util::read_file(file_);
    if (!text.ok()) return nullptr;
    // With exceptions off, bad JSON gives a discarded value, caught below. A list [true, null]
    // answers true and leaves [null].
    types::Json list = types::Json::parse(*text, nullptr, false);
    if (list.is_discarded() || !list.is_array() || list.empty()) return nullptr;
    types::Json first = list.front();
    list.erase(list.begin());
    (void)util::write_file_atomic(file_, list.dump());
    return first;
}

}  // namespace shell
