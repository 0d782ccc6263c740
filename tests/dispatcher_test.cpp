/*
 * Runs a dispatcher over small command tables and checks how a name and a JSON payload become one
 * answer. A payload passes through the name lookup, then the parameter readers in declared order,
 * then the command body, and the first step that fails gives the error text. Synchronous commands
 * answer within the dispatch call, while the others answer through the callback later. The last
 * test holds worker commands on a condition variable to show the bound on waiting threads, and
 * what happens to queued calls when the app begins to end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "shell/params.h"
#include "support/test_support.h"

using namespace shell;
using testing_support::call;
using types::Json;

namespace {

// A small table with one command of each parameter shape.
std::vector<CommandEntry> sample_table(std::atomic<int>& runs) {
    // The first command counts its runs in the caller's atomic, which the table holds by
    // reference, so the counter must outlive each dispatcher built from this table.
    return {
        command("echo_text", Mode::Sync, Effect::NoWrite,
                [&runs](const std::string& s) {
                    ++runs;
                    return ledgrin::Result<std::string>(s);
                },
                Req<std::string>{"invoiceId"}),
        command("sum", Mode::Sync, Effect::NoWrite,
                [](int32_t year, std::optional<int32_t> quarter, std::optional<int32_t> month) {
                    // The year is widened before the addition, so the largest int32 year passes
                    // through intact. The factors keep the three parts apart in the result: year
                    // 1, quarter 2 and month 3 give 1 + 200 + 30000 = 30201, which shows that each
                    // argument reached its own parameter.
                    return static_cast<int64_t>(year) + quarter.value_or(0) * 100 + month.value_or(0) * 10000;
                },
                Req<int32_t>{"year"}, Opt<int32_t>{"quarter"}, Opt<int32_t>{"month"}),
        command("meta", Mode::Sync, Effect::NoWrite, [](const Json& meta) { return types::to_json(meta); },
                Req<Json>{"meta"}),
        command("meta_opt", Mode::Sync, Effect::NoWrite, [](const Json& meta) { return meta.is_null(); },
                Opt<Json>{"meta"}),
        command("needs_db", Mode::Sync, Effect::NoWrite,
                [](database::DatabaseState& db, const std::string&) {
                    return db.with_db([](db::Connection&) { return ledgrin::Result<bool>(true); });
                },
                Db{}, Req<std::string>{"id"}),
        command("async_echo", Mode::Async, Effect::NoWrite,
                [](const std::string& s) {
                    // A failed expectation in here is recorded by the test framework and does not
                    // stop the command, which still returns its text.
                    EXPECT_NE(std::this_thread::get_id(), std::thread::id());
                    return s;
                },
                Req<std::string>{"id"}),
        command("throws", Mode::Sync, Effect::NoWrite, []() -> ledgrin::Status { throw std::runtime_error("boom"); }),
        command("no_args", Mode::Sync, Effect::NoWrite, []() { return true; }),
    };
}

// Member order matters: the dispatcher is built from the app and the run counter, so both are
// declared before it and destroyed after it.
struct DispatcherTest : ::testing::Test {
    testing_support::TestApp t;
    std::atomic<int> runs{0};
    Dispatcher d{t.app, sample_table(runs)};

    // Expects the call to fail and gives back its error text. An unexpected success is recorded as
    // a failure and yields an empty string, so the caller's comparison still has something to work
    // on.
    std::string error_of(const std::string& name, const Json& payload) {
        auto r = call(d, name, payload);
        EXPECT_FALSE(r.ok()) << name << " " << payload.dump();
        return r.ok() ? std::string() : r.error();
    }
};

}  // namespace

TEST_F(DispatcherTest, MatchesNamesExactlyAndRejectsOthersWithoutRunning) {
    // The near misses differ in case, a trailing space, word style, a shortened name and no name
    // at all; each must come back unchanged in the error text.
    for (const char* name : {"Echo_text", "echo_text ", "echoText", "echo", ""}) {
        EXPECT_EQ(error_of(name, Json{{"invoiceId", "x"}}), std::string("Command ") + name + " not found");
        // For an unknown name dispatch returns false and leaves the callback alone, so a caller
        // must produce the answer itself in that case.
        EXPECT_FALSE(d.dispatch(name, Json::object(), [](auto) { FAIL(); }));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(types::dump(*call(d, "echo_text", Json{{"invoiceId", "x"}})), "\"x\"");
    EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, ArgumentErrorsNameKeyCommandAndReaderText) {
    struct Case {
        const char* name;
        Json payload;
        std::string error;
    };
    // Each text names the parameter and the command first, then the reader's own reason. A key in
    // the wrong case or a payload that is an array counts as a missing key, while a null for a
    // required string is a type error. 2147483648 is one above the int32 maximum, so it is refused
    // as a value and not as a type. An exception from a command body becomes the plain error text,
    // without the argument prefix.
    const std::vector<Case> cases = {
        {"echo_text", Json::object(),
         "invalid args `invoiceId` for command `echo_text`: command echo_text missing required key invoiceId"},
        {"echo_text", Json{{"invoiceid", "x"}},
         "invalid args `invoiceId` for command `echo_text`: command echo_text missing required key invoiceId"},
        {"echo_text", Json::array(),
         "invalid args `invoiceId` for command `echo_text`: command echo_text missing required key invoiceId"},
        {"echo_text", Json{{"invoiceId", 5}},
         "invalid args `invoiceId` for command `echo_text`: invalid type: integer `5`, expected a string"},
        {"echo_text", Json{{"invoiceId", nullptr}},
         "invalid args `invoiceId` for command `echo_text`: invalid type: null, expected a string"},
        {"sum", Json{{"year", 2024.5}},
         "invalid args `year` for command `sum`: invalid type: floating point `2024.5`, expected int32"},
        {"sum", Json{{"year", 2147483648LL}},
         "invalid args `year` for command `sum`: invalid value: integer `2147483648`, expected int32"},
        {"sum", Json{{"year", 2024}, {"quarter", "1"}},
         "invalid args `quarter` for command `sum`: invalid type: string \"1\", expected int32"},
        // The first faulty parameter ends the call.
        {"sum", Json{{"quarter", "1"}},
         "invalid args `year` for command `sum`: command sum missing required key year"},
        {"meta", Json::object(), "invalid args `meta` for command `meta`: command meta missing required key meta"},
        {"throws", Json::object(), "boom"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.name, c.payload), c.error) << c.payload.dump();
    // The counting command appears above only with bad arguments, so zero shows that reading the
    // arguments comes before the body.
    EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, OptionalAndAnyValues) {
    EXPECT_EQ(types::dump(*call(d, "sum", Json{{"year", 2147483647}})), "2147483647");
    // A null for an optional parameter counts as absent and adds nothing to the sum.
    EXPECT_EQ(types::dump(*call(d, "sum", Json{{"year", 1}, {"quarter", nullptr}})), "1");
    // Keys that no parameter asks for are ignored.
    EXPECT_EQ(types::dump(*call(d, "sum", Json{{"year", 1}, {"quarter", 2}, {"month", 3}, {"extra", "x"}})), "30201");
    // A required JSON parameter needs its key to be present, but null is an acceptable value for
    // it.
    EXPECT_EQ(types::dump(*call(d, "meta", Json{{"meta", nullptr}})), "null");
    EXPECT_EQ(types::dump(*call(d, "meta", Json{{"meta", {{"b", 1}, {"a", 2}}}})), "{\"a\":2,\"b\":1}");
    // For an optional JSON parameter an absent key and an explicit null look the same to the
    // command: both arrive as null.
    EXPECT_EQ(types::dump(*call(d, "meta_opt", Json::object())), "true");
    EXPECT_EQ(types::dump(*call(d, "meta_opt", Json{{"meta", nullptr}})), "true");
    EXPECT_EQ(types::dump(*call(d, "no_args", Json{{"anything", 1}})), "true");
}

TEST_F(DispatcherTest, ArgumentErrorComesBeforeTheMissingDatabase) {
    EXPECT_EQ(error_of("needs_db", Json::object()),
              "invalid args `id` for command `needs_db`: command needs_db missing required key id");
    // With valid arguments the call gets as far as the database, which this app has not opened,
    // and the user sees the Dutch message.
    EXPECT_EQ(error_of("needs_db", Json{{"id", "x"}}), "Database niet beschikbaar. Herstart de app.");
}

TEST_F(DispatcherTest, AsyncCommandAnswersTrueAtOnceAndResolvesArgumentsInTheTask) {
    // The answer may arrive on another thread, so the promise carries it over and the future's get
    // waits for it.
    std::promise<ledgrin::Result<types::JsonText>> p;
    // True means only that the command was found and accepted; the missing key is reported later
    // through the callback.
    EXPECT_TRUE(d.dispatch("async_echo", Json::object(), [&](auto r) { p.set_value(std::move(r)); }));
    auto r = p.get_future().get();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "invalid args `id` for command `async_echo`: command async_echo missing required key id");
    EXPECT_EQ(types::dump(*call(d, "async_echo", Json{{"id", "a"}})), "\"a\"");
}

// The update check to a site that never answers, sent far more often than
// there are threads for waiting: the calls past the bound wait their turn,
// none refused or lost, and a write or an export meanwhile is answered at
// once. One whose turn comes once the end has begun is not started.
TEST(DispatcherWaitingCalls, RunOnABoundedSetOfThreadsAndWaitTheirTurn) {
    testing_support::TestApp t;
    // This mutex guards the flag, the counters and the list of answers. They are declared before
    // the dispatcher, so they outlive it and the commands that refer to them.
    std::mutex m;
    std::condition_variable changed;
    bool site_answers = false;
    unsigned running = 0, most_at_once = 0, ran = 0;
    Dispatcher d{t.app,
                 {command_on_worker("check", Effect::NoWrite,
                                    [&] {
                                        std::unique_lock lock(m);
                                        ++ran;
                                        // Counts this call in and keeps the highest number seen
                                        // inside at the same time, which is later compared with
                                        // the bound.
                                        most_at_once = std::max(most_at_once, ++running);
                                        changed.notify_all();
                                        // Waiting releases the mutex, so other checks can enter
                                        // and be counted while this one occupies its thread.
                                        changed.wait(lock, [&] { return site_answers; });
                                        --running;
                                        return true;
                                    }),
                  command("store", Mode::Sync, Effect::Write, [] { return true; }),
                  command("export", Mode::Async, Effect::Write, [] { return true; })}};
    // Four times the bound, so three quarters of the calls must queue behind the first ones.
    const unsigned calls = kWaitingThreads * 4;
    std::vector<std::string> answers;
    const auto answer = [&](ledgrin::Result<types::JsonText> r) {
        // Answers come from several threads, so the list is changed under the mutex and the
        // waiting test is woken to look at its size again.
        std::lock_guard lock(m);
        answers.push_back(r.ok() ? r->text : r.error());
        changed.notify_all();
    };
    for (unsigned i = 0; i < calls; ++i) ASSERT_TRUE(d.dispatch("check", Json::object(), answer));
    {
        std::unique_lock lock(m);
        // Goes on only when the bound is fully taken, so the store and export calls below meet a
        // busy set of waiting threads.
        changed.wait(lock, [&] { return running == kWaitingThreads; });
    }
    bool stored = false;
    // The local flag can be captured by reference and read right after, because a synchronous
    // command answers before dispatch returns.
    d.dispatch("store", Json::object(), [&](auto r) { stored = r.ok(); });
    EXPECT_TRUE(stored) << "a write waited for the checks";
    EXPECT_TRUE(call(d, "export").ok());

    {
        std::unique_lock lock(m);
        site_answers = true;
        changed.notify_all();
        changed.wait(lock, [&] { return answers.size() == calls; });
        EXPECT_LE(most_at_once, kWaitingThreads);
        EXPECT_EQ(ran, calls);
        // As many answers as calls, all true, shows that none was refused, lost or answered twice.
        EXPECT_EQ(answers, std::vector<std::string>(calls, "true"));
        // Closes the site again and clears the counts, so the checks of the second round block
        // like the first ones did.
        site_answers = false;
        answers.clear();
        ran = 0;
    }

    // The end comes while the bound is taken: the calls behind it answer as ending.
    for (unsigned i = 0; i < kWaitingThreads + 2; ++i) d.dispatch("check", Json::object(), answer);
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return running == kWaitingThreads; });
    }
    // The end must begin while the checks are still held. If they were released first, a freed
    // thread could start one of the two queued calls before the end was known.
    t.app.begin_ending();
    std::unique_lock lock(m);
    site_answers = true;
    changed.notify_all();
    changed.wait(lock, [&] { return answers.size() == kWaitingThreads + 2; });
    // The calls already inside finish normally; the two behind them get the ending text without
    // their body having run.
    EXPECT_EQ(ran, kWaitingThreads);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), app::kEndingText), 2);
}
