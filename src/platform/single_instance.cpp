#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>

namespace platform {

// An abstract socket name derived from the folder: no file to clean up, and
// no path-length limit.
std::string instance_socket_name(const std::filesystem::path& folder) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : folder.string()) h = (h ^ c) * 1099511628211ull;
    static const char* hex = "0123456789abcdef";
    std::string name = "nl.morvik.ledgrin-";
    for (int i = 60; i >= 0; i -= 4) name += hex[(h >> i) & 0xf];
    return name;
}

namespace {

GSocketAddress* address_for(const std::filesystem::path& folder) {
    const std::string name = instance_socket_name(folder);
    return g_unix_socket_address_new_with_type(name.c_str(), static_cast<gint>(name.size()),
                                               G_UNIX_SOCKET_ADDRESS_ABSTRACT);
}

constexpr char kShown[] = "shown\n";
constexpr char kEnding[] = "ending\n";
// A copy that takes the question but doesn't answer in this time counts as ending.
constexpr guint kAnswerMs = 2000;

// One question to the copy holding the lock, asked on the default main
// context so that a signal's handler runs meanwhile and cuts it short.
struct Question {
    GCancellable* cancel = g_cancellable_new();
    GSocketConnection* connection = nullptr;
    char answer[16] = {};
    gsize got = 0;
    guint timer = 0;
    bool done = false;
    shell::HolderAnswer outcome = shell::HolderAnswer::Unreachable;

    void finish(shell::HolderAnswer result) {
        outcome = result;
        done = true;
    }
};

void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* q = static_cast<Question*>(data);
    (void)g_input_stream_read_all_finish(G_INPUT_STREAM(stream), result, &q->got, nullptr);
    q->finish(std::string(q->answer, q->got) == kShown ? shell::HolderAnswer::Shown : shell::HolderAnswer::Ending);
}

void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* q = static_cast<Question*>(data);
    // The copy answers without reading the question, and may have closed
    // already: its answer is still there to read.
    (void)g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
    g_input_stream_read_all_async(g_io_stream_get_input_stream(G_IO_STREAM(q->connection)), q->answer,
                                  sizeof q->answer - 1, G_PRIORITY_DEFAULT, q->cancel, on_read, q);
}

void on_connected(GObject* client, GAsyncResult* result, gpointer data) {
    auto* q = static_cast<Question*>(data);
    q->connection = g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, nullptr);
    if (!q->connection) return q->finish(shell::HolderAnswer::Unreachable);
    g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(q->connection)), "present\n", 8,
                                    G_PRIORITY_DEFAULT, q->cancel, on_written, q);
}

// Asks the copy holding the lock to present its window. One whose loop has
// ended takes the question but answers only by closing, when it gives up the
// lock or ends: that counts as ending too. One that can't be connected to (no
// one listening, its queue full) is out of reach; either way the start waits
// on. A request to end stops the question at once.
shell::HolderAnswer ask_to_present(const std::filesystem::path& folder, const std::function<bool()>& stopped) {
    Question q;
    GSocketAddress* address = address_for(folder);
    GSocketClient* client = g_socket_client_new();
    g_socket_client_connect_async(client, G_SOCKET_CONNECTABLE(address), q.cancel, on_connected, &q);
    q.timer = g_timeout_add(kAnswerMs, +[](gpointer data) -> gboolean {
        auto* question = static_cast<Question*>(data);
        question->timer = 0;
        g_cancellable_cancel(question->cancel);
        return G_SOURCE_REMOVE;
    }, &q);
    // Cancelled, every step still completes (with an error): its callback
    // ends the question.
    while (!q.done) {
        if (stopped()) g_cancellable_cancel(q.cancel);
        g_main_context_iteration(nullptr, TRUE);
    }
    if (q.timer) g_source_remove(q.timer);
    if (q.connection) g_object_unref(q.connection);
    g_object_unref(q.cancel);
    g_object_unref(client);
    g_object_unref(address);
    return q.outcome;
}

// Waits on the default main context, so its signal handlers run meanwhile;
// answers false once `stopped` says a request to end came.
bool pause_on_loop(std::chrono::milliseconds time, const std::function<bool()>& stopped) {
    bool woke = false;
    const guint timer = g_timeout_add(static_cast<guint>(time.count()), +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &woke);
    while (!woke && !stopped()) g_main_context_iteration(nullptr, TRUE);
    if (!woke) g_source_remove(timer);
    return !stopped();
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* present = static_cast<std::function<bool()>*>(data);
    const char* answer = (*present)() ? kShown : kEnding;
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(out, answer, std::char_traits<char>::length(answer), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (service_) {
        g_socket_service_stop(service_);
        g_object_unref(service_);
    }
    if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const std::filesystem::path& folder,
                                                    std::function<bool()> present, const std::function<bool()>& stopped,
                                                    shell::StartWait& outcome,
                                                    std::chrono::steady_clock::duration bound) {
    std::unique_ptr<InstanceLock> lock(new InstanceLock());
    lock->present_ = std::move(present);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / "instance.lock").string();
    lock->fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock->fd_ < 0) {
        outcome = shell::StartWait::Unlocked;
        return lock;
    }
    shell::StartWaitSteps steps;
    steps.try_lock = [fd = lock->fd_] {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return shell::LockTry::Taken;
        return errno == EWOULDBLOCK ? shell::LockTry::Held : shell::LockTry::Failed;
    };
    steps.ask_holder = [&folder, &stopped] { return ask_to_present(folder, stopped); };
    steps.pause = [&stopped](std::chrono::milliseconds time) { return pause_on_loop(time, stopped); };
    outcome = shell::wait_for_lock(steps, bound);
    if (outcome == shell::StartWait::Unlocked) return lock;
    if (outcome != shell::StartWait::Own) return nullptr;
    lock->service_ = g_socket_service_new();
    GSocketAddress* address = address_for(folder);
    if (g_socket_listener_add_address(G_SOCKET_LISTENER(lock->service_), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr)) {
        g_signal_connect(lock->service_, "incoming", G_CALLBACK(on_incoming), &lock->present_);
        g_socket_service_start(lock->service_);
    }
    g_object_unref(address);
    return lock;
}

}  // namespace platform
