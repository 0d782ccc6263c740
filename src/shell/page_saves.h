// The saves the page has begun and not ended, as the window counts them for
// the end. A save is what one press stores, often several commands, each
// sent on the answer of the one before; the page says when it begins
// (`save_begin`, answered with an id) and when it is over (`save_end`
// {id, failed?: {command, reason}}, other keys ignored), `failed` naming the
// step that failed. While the end waits for the saves no page shows a
// failure any more, so one that ends failed, or is cut off unfinished, is
// told in one log line (level ERROR) naming what it was doing.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "types/json.h"
#include "util/result.h"

namespace shell {

class PageSaves {
public:
    // A save has begun: answers its id.
    int64_t begin();

    // The save that the arguments of `save_end` name is over, stored or not.
    // While `ending`, a failure the page tells of answers the line for the
    // log; a save already cut off or forgotten leaves none. Arguments without
    // an integer id are refused, changing nothing.
    ledgrin::Result<std::optional<std::string>> end(const types::Json& args, bool ending);

    bool empty() const { return open_.empty(); }
    size_t size() const { return open_.size(); }

    // The end goes on without the saves still open (the bound, or the page
    // gone): forgets them and answers the line for the log, naming the calls
    // of the page still under way, or none when no save was open.
    std::optional<std::string> cut_off(const std::vector<std::string>& calls_under_way);

    // Forgets the saves open, leaving no line.
    void clear() { open_.clear(); }

private:
    std::set<int64_t> open_;
    int64_t next_ = 1;
};

}  // namespace shell
