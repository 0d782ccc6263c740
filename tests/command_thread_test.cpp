#include "shell/command_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/params.h"
#include "support/test_support.h"

using namespace shell;
using types::Json;

namespace {

// Commands that note when they run; "hold" keeps the thread until released,
// so the calls after it wait in the queue. `alive` turns false once the test
// has let the dispatcher go: nothing may run after that.
struct Log {
    std::mutex m;
    std::vector<std::string> ran;
    std::vector<std::string> answers;
    std::atomic<bool> alive{true};
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};

    size_t answer_count() {
        std::lock_guard lock(m);
        return answers.size();
    }

    void note_run(const std::string& what) {
        EXPECT_TRUE(alive) << what << " ran after the dispatcher was gone";
        std::lock_guard lock(m);
        ran.push_back(what);
    }
};

std::vector<CommandEntry> table(Log& log) {
    return {
        command("hold", Mode::Sync,
                [&log] {
                    log.note_run("hold");
                    log.released.wait();
                    return true;
                }),
        command("get_rows", Mode::Sync,
                [&log](const std::string& id) {
                    log.note_run("get_rows " + id);
                    return true;
                },
                Req<std::string>{"id"}),
        command("save_row", Mode::Sync,
                [&log](const std::string& id) {
                    log.note_run("save_row " + id);
                    return true;
                },
                Req<std::string>{"id"}),
        command("export_row", Mode::Async,
                [&log](const std::string& id) {
                    log.note_run("export_row " + id);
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

}  // namespace

TEST(CommandThread, TheEndCarriesOutQueuedWritesDropsQueuedReadsAndWaitsForEveryAnswer) {
    testing_support::TestApp t;
    Log log;
    auto dispatcher = std::make_unique<Dispatcher>(t.app, table(log));
    CommandThread commands(*dispatcher);

    const std::vector<std::pair<std::string, std::string>> calls = {
        {"hold", ""}, {"get_rows", "a"}, {"save_row", "b"}, {"export_row", "c"}, {"get_rows", "d"}, {"nope", "e"},
    };
    for (const auto& [name, id] : calls)
        commands.submit(name, id.empty() ? Json::object() : Json{{"id", id}}, answer_into(log, name + " " + id));

    auto finished = std::async(std::launch::async, [&] { commands.finish(); });
    while (!commands.ending()) std::this_thread::yield();
    log.release.set_value();
    finished.get();
    dispatcher.reset();
    log.alive = false;

    EXPECT_EQ(log.ran, (std::vector<std::string>{"hold", "save_row b", "export_row c"}));
    std::vector<std::string> answers = log.answers;
    // The worker's answer may come before or after the last read's refusal.
    std::sort(answers.begin(), answers.end());
    const std::string ending = kEndingText;
    EXPECT_EQ(answers, (std::vector<std::string>{
                           "export_row c: true",
                           "get_rows a: " + ending,
                           "get_rows d: " + ending,
                           "hold : true",
                           "nope e: Command nope not found",
                           "save_row b: true",
                       }));

    // Once ended, a call is refused at once and runs nothing.
    commands.submit("save_row", Json{{"id", "late"}}, answer_into(log, "late"));
    EXPECT_EQ(log.answers.back(), "late: " + ending);
    commands.finish();
}

TEST(CommandThread, BeforeTheEndCallsRunInTheOrderSent) {
    testing_support::TestApp t;
    Log log;
    log.release.set_value();
    Dispatcher dispatcher(t.app, table(log));
    CommandThread commands(dispatcher);
    for (const char* id : {"1", "2", "3"}) {
        commands.submit("save_row", Json{{"id", id}}, answer_into(log, "save"));
        commands.submit("get_rows", Json{{"id", id}}, answer_into(log, "get"));
    }
    while (log.answer_count() < 6) std::this_thread::yield();
    EXPECT_EQ(log.ran, (std::vector<std::string>{"save_row 1", "get_rows 1", "save_row 2", "get_rows 2", "save_row 3",
                                                 "get_rows 3"}));
    EXPECT_EQ(log.answers.size(), 6u);
}
