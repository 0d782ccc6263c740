/*
 * Checks how the environment for a started program is built from the current entries and a list of
 * the user's own values. An entry whose whole name is on that list is dropped, and the user's
 * value, if there is one, is added at the end.
 */
#include <gtest/gtest.h>

#include "util/environment.h"

namespace {

using util::UserValue;

// A variable this program set for itself goes back to the user's value, or
// away; every other entry is passed on as it is.
TEST(StartedProgramEnvironment, GetsTheUsersValueOfWhatThisProgramSetAndEverythingElseAsItIs) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::vector<UserValue> user;
        std::vector<std::string> expected;
    };
    // An absent user value removes the variable, while an empty one keeps it as "DRAW=".
    const std::vector<Case> cases = {
        {"set over none", {"HOME=/home/anna", "DRAW=1", "LANG=nl_NL.UTF-8"}, {{"DRAW", std::nullopt}},
         {"HOME=/home/anna", "LANG=nl_NL.UTF-8"}},
        {"set over the user's value", {"DRAW=1", "HOME=/home/anna"}, {{"DRAW", "0"}}, {"HOME=/home/anna", "DRAW=0"}},
        {"set over the user's empty value", {"DRAW=1"}, {{"DRAW", ""}}, {"DRAW="}},
        {"the user's value back though it is gone now", {"HOME=/home/anna"}, {{"DRAW", "yes"}},
         {"HOME=/home/anna", "DRAW=yes"}},
        {"untouched: a longer name, the name in a value, an empty value",
         {"DRAW=1", "DRAWING=1", "DRA=1", "OTHER=DRAW=1", "EMPTY="},
         {{"DRAW", std::nullopt}},
         {"DRAWING=1", "DRA=1", "OTHER=DRAW=1", "EMPTY="}},
        {"two of its own", {"A=own", "B=own", "C=user"}, {{"A", std::nullopt}, {"B", "user"}}, {"C=user", "B=user"}},
        {"nothing set by this program", {"HOME=/home/anna", "DRAW=1"}, {}, {"HOME=/home/anna", "DRAW=1"}},
    };
    // The comparison includes order: with A and B replaced, C=user stays first and B=user follows
    // it.
    for (const auto& c : cases) EXPECT_EQ(util::with_user_values(c.environment, c.user), c.expected) << c.name;
}

}  // namespace
