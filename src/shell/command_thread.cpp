#include "shell/command_thread.h"

#include <condition_variable>
#include <map>
#include <mutex>

#include "commands/data_folder/unsaved_copies.h"
#include "logger/logger.h"
#include "util/thread_pool.h"

namespace shell {

// The end has begun once the application handle says so; calls are refused
// once the thread is gone, and finish() is done once `finished` is set.
struct CommandThread::State {
    std::mutex m;
    std::condition_variable changed;
    size_t unanswered = 0;
    size_t writes_unanswered = 0;
    // The calls not yet answered, by the order they came in.
    std::map<uint64_t, std::string> under_way;
    uint64_t next_call = 0;
    std::unique_ptr<util::ThreadPool> thread = std::make_unique<util::ThreadPool>(1);
    bool finished = false;

    void answered(uint64_t call, bool write) {
        std::lock_guard lock(m);
        under_way.erase(call);
        --unanswered;
        if (write) --writes_unanswered;
        changed.notify_all();
    }
};

namespace {

// No page is there to show a write's failure once the end has begun.
void log_lost_write(const app::AppHandle& app, const std::string& command, const std::string& reason) {
    logger::log(app.log_dir(), "ERROR", "A write failed as the program ended: " + command + ": " + reason);
}

}  // namespace

CommandThread::CommandThread(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher), state_(std::make_shared<State>()) {}

CommandThread::~CommandThread() { finish(); }

void CommandThread::submit(std::string name, Json args, Completion done) {
    const CommandEntry* entry = dispatcher_.find(name);
    const bool write = entry && entry->effect == Effect::Write;
    std::unique_lock lock(state_->m);
    if (!state_->thread) {
        lock.unlock();
        if (write) log_lost_write(dispatcher_.app(), name, kEndingText);
        done(ledgrin::Err(kEndingText));
        return;
    }
    ++state_->unanswered;
    if (write) ++state_->writes_unanswered;
    const uint64_t call = state_->next_call++;
    state_->under_way.emplace(call, name);
    // Posted under the lock, so the thread can't stop between the count and
    // the job.
    state_->thread->post([state = state_, &dispatcher = dispatcher_, write, call, name = std::move(name),
                          args = std::move(args), done = std::move(done)]() mutable {
        if (!write && dispatcher.app().ending()) {
            done(ledgrin::Err(kEndingText));
            state->answered(call, false);
            return;
        }
        Completion answer = [state, write, call, name, app = dispatcher.app(),
                             done = std::move(done)](ledgrin::Result<types::JsonText> result) {
            if (write && !result.ok() && app.ending()) log_lost_write(app, name, result.error());
            done(std::move(result));
            state->answered(call, write);
        };
        dispatcher.dispatch_or_reject(name, std::move(args), std::move(answer));
    });
}

std::vector<std::string> CommandThread::calls_under_way() const {
    std::lock_guard lock(state_->m);
    std::vector<std::string> names;
    for (const auto& [call, name] : state_->under_way) names.push_back(name);
    return names;
}

void CommandThread::finish() {
    {
        std::unique_lock lock(state_->m);
        if (dispatcher_.app().ending()) {
            state_->changed.wait(lock, [this] { return state_->finished; });
            return;
        }
        // What a write does at length for no one's sake (a font download, a
        // copy no record will name) gives up from here on.
        dispatcher_.app().begin_ending();
    }
    std::unique_ptr<util::ThreadPool> thread;
    bool let_go = false;
    {
        std::unique_lock lock(state_->m);
        state_->changed.wait(lock, [this] { return state_->writes_unanswered == 0; });
        thread = std::move(state_->thread);
        let_go = state_->unanswered > 0;
        state_->changed.notify_all();
    }
    // A call still running is no write: its thread is left to the process's
    // end. With none, letting the thread go only joins it.
    if (let_go) (void)thread.release();
    // Every write is stored and no call is taken any more: a copy no record
    // names now will never be named, by this run.
    commands::data_folder::remove_unsaved_copies(dispatcher_.app(), commands::data_folder::ThisRun::Over);
    std::lock_guard lock(state_->m);
    state_->finished = true;
    state_->changed.notify_all();
}

}  // namespace shell
