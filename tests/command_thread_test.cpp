#include "shell/command_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "logger/logger.h"
#include "shell/params.h"
#include "support/test_support.h"

using namespace shell;
using types::Json;

namespace {

// A gate a command waits at until the test opens it.
struct Gate {
    std::promise<void> open_promise;
    std::shared_future<void> opened{open_promise.get_future().share()};
    void open() { open_promise.set_value(); }
    void wait() const { opened.wait(); }
};

// Commands that note when they run. "hold" (a write) and "slow_read" keep
// the command thread until their gate opens, so the calls after them wait in
// the queue; "check" (no write, on a worker) stands for the update check.
// `alive` turns false once the end is over: nothing may run after that.
struct Log {
    std::mutex m;
    std::vector<std::string> ran;
    std::vector<std::string> answers;
    std::atomic<bool> alive{true};
    Gate hold, slow_read, check;

    size_t ran_count() {
        std::lock_guard lock(m);
        return ran.size();
    }

    size_t answer_count() {
        std::lock_guard lock(m);
        return answers.size();
    }

    void note_run(const std::string& what) {
        EXPECT_TRUE(alive) << what << " ran after the end";
        std::lock_guard lock(m);
        ran.push_back(what);
    }
};

std::vector<CommandEntry> table(Log& log, const app::AppHandle& app) {
    return {
        command("hold", Mode::Sync, Effect::Write,
                [&log] {
                    log.note_run("hold");
                    log.hold.wait();
                    return true;
                }),
        command("slow_read", Mode::Sync, Effect::NoWrite,
                [&log] {
                    log.note_run("slow_read");
                    log.slow_read.wait();
                    return true;
                }),
        command_on_worker("check", Effect::NoWrite,
                          [&log] {
                              log.note_run("check");
                              log.check.wait();
                              return true;
                          }),
        command("get_rows", Mode::Sync, Effect::NoWrite,
                [&log](const std::string& id) {
                    log.note_run("get_rows " + id);
                    return true;
                },
                Req<std::string>{"id"}),
        command("save_row", Mode::Sync, Effect::Write,
                [&log](const std::string& id) {
                    log.note_run("save_row " + id);
                    return true;
                },
                Req<std::string>{"id"}),
        command("fail_row", Mode::Sync, Effect::Write,
                [&log](const std::string& id) -> ledgrin::Status {
                    log.note_run("fail_row " + id);
                    return ledgrin::Err("database is locked");
                },
                Req<std::string>{"id"}),
        command("export_row", Mode::Async, Effect::Write,
                [&log, app](const std::string& id) {
                    // The end has begun before this runs: a download inside would give up.
                    log.note_run("export_row " + id + (app.ending() ? " while ending" : ""));
                    return true;
                },
                Req<std::string>{"id"}),
    };
}

Completion answer_into(Log& log, const std::string& call) {
    return [&log, call](ledgrin::Result<types::JsonText> r) {
        std::lock_guard lock(log.m);
        log.answers.push_back(call + ": " + (r.ok() ? r->text : r.error()));
    };
}

void submit_all(CommandThread& commands, Log& log, const std::vector<std::pair<std::string, std::string>>& calls) {
    for (const auto& [name, id] : calls)
        commands.submit(name, id.empty() ? Json::object() : Json{{"id", id}}, answer_into(log, name + " " + id));
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

TEST(CommandThread, TheEndCarriesOutEveryWriteSentAndAnswersTheRestAsEnding) {
    testing_support::TestApp t;
    ASSERT_TRUE(logger::init_logger(t.app.log_dir()).ok());
    Log log;
    Dispatcher dispatcher(t.app, table(log, t.app));
    CommandThread commands(dispatcher);

    submit_all(commands, log,
               {{"hold", ""}, {"get_rows", "a"}, {"save_row", "b"}, {"export_row", "c"}, {"get_rows", "d"},
                {"fail_row", "e"}, {"nope", "f"}});
    while (log.ran_count() == 0) std::this_thread::yield();
    // What the end can name of a save it cuts off.
    EXPECT_EQ(commands.calls_under_way(), (std::vector<std::string>{"hold", "get_rows", "save_row", "export_row",
                                                                    "get_rows", "fail_row", "nope"}));

    auto finished = std::async(std::launch::async, [&] { commands.finish(); });
    while (!t.app.ending()) std::this_thread::yield();
    EXPECT_TRUE(t.app.ending());
    log.hold.open();
    finished.get();
    log.alive = false;
    EXPECT_TRUE(commands.calls_under_way().empty());

    // The export runs on a worker, beside the command thread.
    EXPECT_EQ(sorted(log.ran), sorted({"hold", "save_row b", "export_row c while ending", "fail_row e"}));
    const std::string ending = kEndingText;
    // The worker's answer may come before or after the reads' refusals.
    EXPECT_EQ(sorted(log.answers), (std::vector<std::string>{
                                       "export_row c: true",
                                       "fail_row e: database is locked",
                                       "get_rows a: " + ending,
                                       "get_rows d: " + ending,
                                       "hold : true",
                                       "nope f: " + ending,
                                       "save_row b: true",
                                   }));
    // No page shows the failed write: the log does, with its command.
    EXPECT_NE(t.log_text().find("[ERROR] A write failed as the program ended: fail_row: database is locked"),
              std::string::npos)
        << t.log_text();

    // Once ended, a call is refused at once and runs nothing; a write so
    // refused is lost, and logged as well.
    commands.submit("save_row", Json{{"id", "late"}}, answer_into(log, "late"));
    commands.submit("get_rows", Json{{"id", "late"}}, answer_into(log, "late read"));
    EXPECT_EQ(log.answers.at(log.answers.size() - 2), "late: " + ending);
    EXPECT_EQ(log.answers.back(), "late read: " + ending);
    EXPECT_NE(t.log_text().find("A write failed as the program ended: save_row: " + ending), std::string::npos);
    EXPECT_EQ(t.log_text().find("get_rows"), std::string::npos) << "a read left undone is no loss";
    commands.finish();
}

// The update check on a worker and a long read on the command thread, each
// still running at the end, with writes before and behind them: the end
// waits for the writes only, and the calls let go answer later, harmlessly.
TEST(CommandThread, TheEndDoesNotWaitForCallsThatWriteNothing) {
    for (const bool read_on_thread : {false, true}) {
        SCOPED_TRACE(read_on_thread ? "a long read on the command thread" : "the update check on a worker");
        testing_support::TestApp t;
        Log log;
        Dispatcher dispatcher(t.app, table(log, t.app));
        auto commands = std::make_unique<CommandThread>(dispatcher);
        if (read_on_thread)
            submit_all(*commands, log, {{"save_row", "1"}, {"slow_read", ""}});
        else
            submit_all(*commands, log, {{"check", ""}, {"save_row", "1"}});
        while (log.ran_count() < 2) std::this_thread::yield();

        commands->finish();
        EXPECT_EQ(sorted(log.ran), sorted({"save_row 1", read_on_thread ? "slow_read" : "check"}));
        EXPECT_EQ(log.answers, (std::vector<std::string>{"save_row 1: true"}));

        // Let go, the call may outlive the command thread's object; its
        // answer still arrives, once.
        commands.reset();
        (read_on_thread ? log.slow_read : log.check).open();
        while (log.answer_count() < 2) std::this_thread::yield();
        EXPECT_EQ(log.answers.back(), read_on_thread ? "slow_read : true" : "check : true");
    }
}

TEST(CommandThread, TwoEndsAtOnceBothReturnOnceTheWritesAreStored) {
    testing_support::TestApp t;
    Log log;
    Dispatcher dispatcher(t.app, table(log, t.app));
    CommandThread commands(dispatcher);
    submit_all(commands, log, {{"hold", ""}, {"save_row", "1"}});
    while (log.ran_count() == 0) std::this_thread::yield();
    // The close thread's end and Quit's, say.
    auto first = std::async(std::launch::async, [&] { commands.finish(); });
    auto second = std::async(std::launch::async, [&] { commands.finish(); });
    while (!t.app.ending()) std::this_thread::yield();
    log.hold.open();
    first.get();
    second.get();
    EXPECT_EQ(sorted(log.answers), (std::vector<std::string>{"hold : true", "save_row 1: true"}));
}

TEST(CommandThread, BeforeTheEndCallsRunInTheOrderSent) {
    testing_support::TestApp t;
    Log log;
    Dispatcher dispatcher(t.app, table(log, t.app));
    CommandThread commands(dispatcher);
    for (const char* id : {"1", "2", "3"}) {
        commands.submit("save_row", Json{{"id", id}}, answer_into(log, "save"));
        commands.submit("get_rows", Json{{"id", id}}, answer_into(log, "get"));
    }
    while (log.answer_count() < 6) std::this_thread::yield();
    EXPECT_EQ(log.ran, (std::vector<std::string>{"save_row 1", "get_rows 1", "save_row 2", "get_rows 2", "save_row 3",
                                                 "get_rows 3"}));
    EXPECT_EQ(log.answers.size(), 6u);
    EXPECT_FALSE(t.app.ending());
}
