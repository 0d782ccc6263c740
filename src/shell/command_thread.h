// The window's command thread: the page's calls run here one at a time, in
// the order the page sent them, so a long one (a list of thousands of rows)
// holds neither the window nor the answers to dialogs and events. A call the
// dispatcher hands on to the runtime's workers is answered from there.
//
// The end of the program goes through finish(): every call already sent is
// answered before it returns, so nothing runs through the dispatcher, or
// what it reaches, once the caller goes on to let them go. A write is carried
// out; a read that has not started by then is answered with kEndingText
// instead, since no page will see what it reads.
//
// Thread safety: submit() may be called from any thread, finish() from any
// thread but this one's and a worker's, and from one at a time.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "shell/dispatcher.h"
#include "util/thread_pool.h"

namespace shell {

inline constexpr const char* kEndingText = "Ledgrin wordt afgesloten.";

// A command that only reads and changes nothing: the table names these get_….
bool only_reads(const std::string& command);

class CommandThread {
public:
    // The dispatcher must outlive finish().
    explicit CommandThread(const Dispatcher& dispatcher);
    ~CommandThread();
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Queues a call; `done` is called once, on whichever thread finished it.
    // After finish() has returned a call is refused at once with kEndingText.
    void submit(std::string name, Json args, Completion done);

    // Runs the writes still queued and drops the reads, waits until every
    // call submitted has been answered (also on the runtime's workers), then
    // stops the thread. Calling it again does nothing.
    void finish();

    // Whether finish() has begun.
    bool ending() const;

private:
    void answered();

    const Dispatcher& dispatcher_;
    mutable std::mutex m_;
    std::condition_variable all_answered_;
    size_t unanswered_ = 0;
    bool ending_ = false;
    // Gone once finish() has returned.
    std::unique_ptr<util::ThreadPool> thread_;
};

}  // namespace shell
