// Reading one call that the page's bridge script posts: a JSON text
// {"page":…,"id":…,"name":…,"args":…}, written with the page token and the
// call id first. A call whose arguments can't be read is still answered, with
// an error, as long as its page and id can be: the page's promise waits for it.
// And writing the script that carries its answer back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "types/json.h"
#include "util/result.h"

namespace shell {

// JSON.stringify writes a lone UTF-16 surrogate as an escape that stands for
// no character, so such a text can't become UTF-8 and is never stored.
inline constexpr const char* kIllFormedText =
    "Een tekst in de aanvraag bevat ongeldige tekens (geen geldige Unicode) en kan niet worden verwerkt; er is "
    "niets opgeslagen.";
inline constexpr const char* kUnreadableCall = "De aanvraag kon niet worden gelezen; er is niets opgeslagen.";

struct CommandCall {
    std::string name;
    types::Json args;
};

struct PageCall {
    std::string page;
    int64_t id = 0;
    // The command to run, or the error to answer instead.
    ledgrin::Result<CommandCall> command;
};

// Absent when the text holds no readable page token (a text) and call id (a
// 64-bit integer) at its top level, read up to where it stops being JSON:
// such a call has no one to answer.
std::optional<PageCall> read_page_call(std::string_view text);

// The script that settles call `id` of page `page` with its answer:
// `__ledgrinAnswer({"page":…,"id":…,"ok":true,"json":'…'})`, the answer's
// JSON text in a string the page reads with JSON.parse (quicker for the page's
// engine than a literal of a long list), or `"ok":false,"error":"…"`. Written
// on the thread that finished the call, so the main thread only hands it over.
std::string answer_script(std::string_view page, int64_t id, const ledgrin::Result<types::JsonText>& result);

// The log line for a call that waited unusually long for its answer: one
// answered late, or one still unanswered (`answered` false) when the program
// ends. With the page's own record of its calls, it tells whether the program
// or the page held a call. Absent for a quick one, so the log gets no line
// per call, and for a dialog, which waits for the user.
std::optional<std::string> waited_call_note(std::string_view command, int64_t id,
                                            std::chrono::steady_clock::duration waited, bool answered);

}  // namespace shell
