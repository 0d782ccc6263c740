// The window's command thread: the page's calls run here one at a time, in
// the order the page sent them, so a long one (a list of thousands of rows)
// holds neither the window nor the answers to dialogs and events. A call the
// dispatcher hands on to the runtime's workers is answered from there.
//
// The end of the program goes through finish(), by what each command is to
// the user's data (Effect in the command table): every write already sent is
// carried out and answered before it returns, also one on the runtime's
// workers; any other call that has not started by then is answered with
// kEndingText instead, since no page will see its answer, and one still
// running (a read, the update check, the mail hand-off) is let go: finish()
// doesn't wait for it, and the thread it runs on is left to the process's
// end. A write answered with an error once the end has begun is logged, with
// its command and reason, as no page is there to show it.
//
// Thread safety: submit() may be called from any thread, finish() from any
// thread but this one's and a worker's, also from two at once: the second
// waits for the first.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app_handle.h"
#include "shell/dispatcher.h"

namespace shell {

inline constexpr const char* kEndingText = app::kEndingText;

class CommandThread {
public:
    // The dispatcher must outlive finish(), and every call let go by it: the
    // process ends without letting the dispatcher go.
    explicit CommandThread(const Dispatcher& dispatcher);
    ~CommandThread();
    CommandThread(const CommandThread&) = delete;
    CommandThread& operator=(const CommandThread&) = delete;

    // Queues a call; `done` is called once, on whichever thread finished it.
    // After finish() has returned a call is refused at once with kEndingText.
    void submit(std::string name, Json args, Completion done);

    // The names of the calls submitted and not yet answered (queued, or
    // running here or on another thread), in the order they came in.
    std::vector<std::string> calls_under_way() const;

    // Marks the application handle as ending, carries out the writes still
    // queued and answers the rest with kEndingText, waits until every write
    // submitted has been answered, then stops the thread, or lets it go when
    // a call that is no write still runs, and removes the copies in
    // `attachments` that no record came to name
    // (commands::data_folder::remove_unsaved_copies). Calling it again does
    // nothing but wait for the first call to be done.
    void finish();

private:
    struct State;
    const Dispatcher& dispatcher_;
    // Shared with the calls, which may outlive this object once let go.
    std::shared_ptr<State> state_;
};

}  // namespace shell
