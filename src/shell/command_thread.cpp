#include "shell/command_thread.h"

namespace shell {

bool only_reads(const std::string& command) { return command.rfind("get_", 0) == 0; }

CommandThread::CommandThread(const Dispatcher& dispatcher)
    : dispatcher_(dispatcher), thread_(std::make_unique<util::ThreadPool>(1)) {}

CommandThread::~CommandThread() { finish(); }

bool CommandThread::ending() const {
    std::lock_guard lock(m_);
    return ending_;
}

// Notified under the lock: once finish() sees the last answer it may let this
// object go, and the thread that answered must not touch it after that.
void CommandThread::answered() {
    std::lock_guard lock(m_);
    --unanswered_;
    all_answered_.notify_all();
}

void CommandThread::submit(std::string name, Json args, Completion done) {
    std::unique_lock lock(m_);
    if (!thread_) {
        lock.unlock();
        done(ledgrin::Err(kEndingText));
        return;
    }
    ++unanswered_;
    // Posted under the lock, so the thread can't stop between the count and
    // the job.
    thread_->post([this, name = std::move(name), args = std::move(args), done = std::move(done)]() mutable {
        Completion answer = [this, done = std::move(done)](ledgrin::Result<types::JsonText> result) {
            done(std::move(result));
            answered();
        };
        if (ending() && only_reads(name)) {
            answer(ledgrin::Err(kEndingText));
            return;
        }
        dispatcher_.dispatch_or_reject(name, std::move(args), std::move(answer));
    });
}

void CommandThread::finish() {
    std::unique_ptr<util::ThreadPool> thread;
    {
        std::unique_lock lock(m_);
        if (!thread_) return;
        ending_ = true;
        all_answered_.wait(lock, [this] { return unanswered_ == 0; });
        thread = std::move(thread_);
    }
    // Nothing is queued any more: letting it go only joins the thread.
}

}  // namespace shell
