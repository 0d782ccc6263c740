// The running-copy lock with its real lock file and socket, against copies
// that hold the lock and answer that they are ending, answer nothing, or
// can't be reached at all: the start waits for each up to the bound.
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::InstanceLock;
using shell::StartWait;

namespace {

struct Folder {
    fs::path path;
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "ledgrin-lock-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(path); }
};

// Another copy: it holds the lock file, and listens on the socket (or not).
struct OtherCopy {
    enum class Socket { None, AnswersEnding, QueueFull };
    int lock = -1;
    int listener = -1;
    std::vector<int> queued;
    std::atomic<bool> stop{false};
    std::thread answering;

    OtherCopy(const fs::path& folder, Socket socket) {
        lock = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        if (socket == Socket::None) return;
        const std::string name = platform::instance_socket_name(folder);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(::listen(listener, 0), 0);
        if (socket == Socket::QueueFull) {
            // Its loop is busy: nothing is taken from the queue, which fills.
            for (int i = 0; i < 64; ++i) {
                const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                queued.push_back(s);
                if (::connect(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
                    EXPECT_EQ(errno, EAGAIN);
                    return;
                }
            }
            ADD_FAILURE() << "the queue never filled";
            return;
        }
        answering = std::thread([this] {
            while (!stop) {
                pollfd p{listener, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const int c = ::accept(listener, nullptr, nullptr);
                if (c < 0) continue;
                char question[16];
                (void)::read(c, question, sizeof question);
                (void)::write(c, "ending\n", 7);
                ::close(c);
            }
        });
    }
    ~OtherCopy() {
        stop = true;
        if (answering.joinable()) answering.join();
        for (const int s : queued) ::close(s);
        if (listener >= 0) ::close(listener);
        ::close(lock);
    }
};

struct Start {
    StartWait outcome = StartWait::Own;
    std::unique_ptr<InstanceLock> lock;
};

Start start(const fs::path& folder, std::chrono::steady_clock::duration bound,
            const std::function<bool()>& stopped = [] { return false; }) {
    Start s;
    s.lock = InstanceLock::acquire(folder, [] { return true; }, stopped, s.outcome, bound);
    return s;
}

}  // namespace

// The bound lies past the time a start once took a copy out of reach to be
// the one that shows its window.
TEST(InstanceLock, AStartWaitsToTheBoundForACopyEndingOrOutOfReachAndNeverRuns) {
    for (const auto socket : {OtherCopy::Socket::AnswersEnding, OtherCopy::Socket::None, OtherCopy::Socket::QueueFull}) {
        SCOPED_TRACE(static_cast<int>(socket));
        Folder folder;
        OtherCopy other(folder.path, socket);
        const Start s = start(folder.path, 3s);
        EXPECT_EQ(s.outcome, StartWait::StillEnding);
        EXPECT_EQ(s.lock, nullptr);
    }
}

TEST(InstanceLock, ARequestToEndStopsTheWait) {
    Folder folder;
    OtherCopy other(folder.path, OtherCopy::Socket::QueueFull);
    bool stopped = false;
    g_timeout_add(300, +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
    }, &stopped);
    const Start s = start(folder.path, 1h, [&] { return stopped; });
    EXPECT_EQ(s.outcome, StartWait::Stopped);
    EXPECT_EQ(s.lock, nullptr);
}

// The copy that runs answers a later start on its loop: shown while its
// window is, ending once it is not.
TEST(InstanceLock, TheCopyThatRunsTellsALaterStartWhetherItShowsItsWindow) {
    Folder folder;
    bool shown = true;
    StartWait first_outcome = StartWait::Stopped;
    const auto first = InstanceLock::acquire(folder.path, [&] { return shown; }, [] { return false; }, first_outcome);
    ASSERT_EQ(first_outcome, StartWait::Own);
    ASSERT_NE(first, nullptr);

    EXPECT_EQ(start(folder.path, 1h).outcome, StartWait::AnotherShown);
    shown = false;
    EXPECT_EQ(start(folder.path, 1s).outcome, StartWait::StillEnding);
}
