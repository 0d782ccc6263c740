#include <gtest/gtest.h>

#include "shell/page_restarts.h"

namespace {

using shell::PageRestarts;
using namespace std::chrono_literals;

// Seconds after the first end of the page's process, and whether each end is
// met by loading the page again at once (else the user is asked).
TEST(PageRestarts, OnlyAnEndSoonAfterTheLastOneAsksTheUser) {
    struct Case {
        const char* name;
        std::vector<std::chrono::seconds> ends;
        std::vector<bool> at_once;
    };
    const std::vector<Case> cases = {
        {"a single end", {0s}, {true}},
        {"again at once", {0s, 2s}, {true, false}},
        {"again just within the quiet time", {0s, 29s}, {true, false}},
        {"again after the quiet time", {0s, 30s}, {true, true}},
        {"an asked end counts as the last one", {0s, 10s, 35s, 80s}, {true, false, false, true}},
    };
    const auto start = PageRestarts::Clock::time_point{} + 1h;
    for (const auto& c : cases) {
        PageRestarts restarts;
        std::vector<bool> got;
        for (auto at : c.ends) got.push_back(restarts.reload_at_once(start + at));
        EXPECT_EQ(got, c.at_once) << c.name;
    }
}

}  // namespace
