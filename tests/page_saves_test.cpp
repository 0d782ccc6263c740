/*
 * Checks the record of saves begun but not yet ended, and the line left when one is lost at the
 * end. `begin` gives an id, `end` takes that id with an optional failure, and `cut_off` closes
 * whatever is still open. A failure leaves a line only while the end waits, as otherwise the page
 * shows it.
 */
#include "shell/page_saves.h"

#include <gtest/gtest.h>

using shell::PageSaves;
using types::Json;

namespace {

// The line the end of the save leaves, or "" for none; "refused: …" for arguments refused.
std::string ended(PageSaves& saves, const Json& args, bool ending) {
    auto r = saves.end(args, ending);
    if (!r.ok()) return "refused: " + r.error();
    return r->value_or("");
}

}  // namespace

TEST(PageSaves, AFailureToldWhileTheEndWaitsLeavesOneLineNamingTheStepAndItsReason) {
    struct Case {
        const char* label;
        Json failed;  // null: no `failed` key
        bool ending;
        std::string line;
    };
    // Missing parts of a failure get fixed words: a `failed` that is an empty object or just a
    // string still ends the save and leaves a line, while extra keys are ignored.
    const std::vector<Case> cases = {
        {"stored", nullptr, true, ""},
        {"failed before the end: the page shows it", {{"command", "update_company"}, {"reason", "database is locked"}},
         false, ""},
        {"failed as the end waits", {{"command", "update_company"}, {"reason", "database is locked"}}, true,
         "Save not stored at the end: update_company: database is locked"},
        {"keys of its own beside", {{"command", "create_business"}, {"reason", "disk full"}, {"step", 2}}, true,
         "Save not stored at the end: create_business: disk full"},
        {"failed without its names", Json::object(), true,
         "Save not stored at the end: a step not named: no reason given"},
        {"failed in a form of its own", "update_company", true,
         "Save not stored at the end: a step not named: no reason given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PageSaves saves;
        // A second save stays open beside it, to show that `end` closes only the id it was given.
        const int64_t other = saves.begin();
        const int64_t id = saves.begin();
        Json args = {{"id", id}, {"extra", true}};
        if (!c.failed.is_null()) args["failed"] = c.failed;
        EXPECT_EQ(ended(saves, args, c.ending), c.line);
        EXPECT_EQ(saves.size(), 1u);
        // Told once: the same id again is no save any more.
        EXPECT_EQ(ended(saves, args, c.ending), "");
        EXPECT_EQ(ended(saves, {{"id", other}}, c.ending), "");
        EXPECT_TRUE(saves.empty());
    }
}

TEST(PageSaves, ArgumentsWithoutAnIdAreRefusedAndEndNothing) {
    PageSaves saves;
    saves.begin();
    // An `id` must be a whole number, so the text "1" and 1.5 are refused like a missing one, and
    // the open save stays open.
    for (const Json& args : {Json(nullptr), Json::array(), Json::object(), Json{{"id", "1"}}, Json{{"id", 1.5}}})
        EXPECT_EQ(ended(saves, args, true), "refused: save_end: missing or invalid key id") << args.dump();
    EXPECT_EQ(saves.size(), 1u);
}

TEST(PageSaves, SavesCutOffLeaveOneLineNamingTheCallsUnderWay) {
    PageSaves saves;
    EXPECT_EQ(saves.cut_off({"get_company"}), std::nullopt) << "no save open, no line";

    saves.begin();
    // The calls under way are joined into one line, and the cut empties the record.
    EXPECT_EQ(saves.cut_off({"update_company", "update_offerte_texts"}),
              "Save not stored at the end: update_company, update_offerte_texts: unfinished");
    EXPECT_TRUE(saves.empty());

    saves.begin();
    const int64_t third = saves.begin();
    // Two saves share one line with their count, and an empty list of calls gets words of its own.
    EXPECT_EQ(saves.cut_off({}), "2 saves not stored at the end: no call under way: unfinished");
    // A failure told after the cut leaves no second line.
    EXPECT_EQ(ended(saves, {{"id", third}, {"failed", {{"command", "x"}, {"reason", "y"}}}}, true), "");
}
