/*
 * Keeps the ids of saves that have begun and not ended, and words the log line for those that fail
 * or are cut off during the end of the program. An id leaves the set once, through end(),
 * cut_off() or clear(), so a save is not reported twice.
 */
#include "shell/page_saves.h"

namespace shell {

namespace {

// A missing key, a value that is no string and an empty string all give the fallback; `object`
// must be a JSON object or null.
std::string text_at(const types::Json& object, const char* key, const char* otherwise) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) return otherwise;
    return it->get<std::string>();
}

}  // namespace

int64_t PageSaves::begin() {
    const int64_t id = next_++;
    open_.insert(id);
    return id;
}

ledgrin::Result<std::optional<std::string>> PageSaves::end(const types::Json& args, bool ending) {
    const auto id = args.is_object() ? args.find("id") : args.end();
    if (id == args.end() || !id->is_number_integer()) return ledgrin::Err("save_end: missing or invalid key id");
    // Erased before `failed` is looked at, so the save is over whatever the page says of it. An id
    // that was not open, such as one already cut off, leads to an empty answer below.
    const bool was_open = open_.erase(id->get<int64_t>()) > 0;
    const auto failed = args.find("failed");
    if (!was_open || !ending || failed == args.end() || failed->is_null()) return std::optional<std::string>();
    // A failure told in a form of its own still ends the save, and still leaves its line.
    const types::Json what = failed->is_object() ? *failed : types::Json::object();
    return std::optional<std::string>("Save not stored at the end: " + text_at(what, "command", "a step not named") +
                                      ": " + text_at(what, "reason", "no reason given"));
}

// With two saves open and the calls "a" and "b" under way, the line reads "2 saves not stored at
// the end: a, b: unfinished".
std::optional<std::string> PageSaves::cut_off(const std::vector<std::string>& calls_under_way) {
    if (open_.empty()) return std::nullopt;
    std::string calls;
    for (const auto& name : calls_under_way) calls += (calls.empty() ? "" : ", ") + name;
    if (calls.empty()) calls = "no call under way";
    const std::string saves = open_.size() == 1 ? "Save" : std::to_string(open_.size()) + " saves";
    open_.clear();
    return saves + " not stored at the end: " + calls + ": unfinished";
}

}  // namespace shell
