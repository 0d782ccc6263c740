/*
 * Renders Typst markup to PDF bytes by handing jobs to one long-lived child process, started on
 * demand and kept between jobs. compile() sends a JSON line through send() and takes a JSON line
 * back through read_line(), both under one deadline; start() launches the child and waits for its
 * ready line. When the child's output ends, describe_end() turns its exit status and last error
 * output into a message, and stop_and_reap() returns the descriptors, process id and folder to the
 * stopped state. The mutex covers that shared state for a whole call, so jobs run one at a time.
 * The helpers that assume the lock is held don't take it themselves.
 */
#include "pdf/typst_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "util/files.h"
#include "types/json.h"

// Passed to the spawn call, so the worker inherits this process's environment.
extern char** environ;

namespace pdf {

namespace {

using Clock = std::chrono::steady_clock;
using ledgrin::Err;

const std::string kCompileFailed = "Typst compilation failed: ";
const std::string kPdfFailed = "PDF generation failed: ";
constexpr size_t kErrorTailBytes = 2000;

// Resetting the caller's variable to -1 makes a second call do nothing, so a descriptor number
// that has been reused elsewhere is not closed by mistake.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Rounds down to whole milliseconds, so less than 1 ms left already counts as expired. The upper
// bound keeps the value within the int that poll() takes.
int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

std::string decimal(long long value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Whole seconds are printed as seconds and anything else as milliseconds: 30000 gives "30 s", 1500
// gives "1500 ms".
std::string limit_text(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    if (ms % 1000 == 0) return decimal(ms / 1000) + " s";
    return decimal(ms) + " ms";
}

std::string trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Strict decoder: the length must be a multiple of four, and line breaks or other foreign
// characters give nullopt. Empty input decodes to an empty string, which compile() refuses
// separately.
std::optional<std::string> base64_decode(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // Padding counts only in the last two places of the final group. Once one '=' is seen,
            // the pad > 0 test below rejects any other character, so "TQ=A" fails.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                v[k] = 0;
                ++pad;
            } else if (pad > 0 || (v[k] = value(c)) < 0) {
                return std::nullopt;
            }
        }
        // Four 6-bit values make 24 bits, or three bytes, less one byte for each '='. For "TQ=="
        // the values 19 and 16 give 0x4D0000, and only the first byte, "M", is kept.
        const unsigned n = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

// A missing key and a value that is not a string both give "", so callers need only one check for
// empty.
std::string text_field(const types::Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only the JSON value true counts; a number or the text "true" does not.
bool true_field(const types::Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && *it == true;
}

bool set_nonblocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// No process is started here; the first compile() does that.
WorkerTypstEngine::WorkerTypstEngine(Options options) : options_(std::move(options)) {}

// Taking the lock makes destruction wait for a compile() that is still running.
WorkerTypstEngine::~WorkerTypstEngine() {
    std::lock_guard lock(mutex_);
    if (pid_ <= 0) return;
    // End of input tells the worker to finish; give it a moment, then make sure.
    close_fd(to_worker_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    while (Clock::now() < deadline) {
        int status = 0;
        // Any result but 0 ends the wait, including an error. With pid_ at -1, stop_and_reap()
        // below then sends no signal and only cleans up; a worker still running after the second
        // is killed there.
        if (waitpid(pid_, &status, WNOHANG) != 0) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop_and_reap();
}

// Waits for a running compile(), since that holds the mutex throughout. The result is -1 after a
// worker was stopped.
pid_t WorkerTypstEngine::worker_pid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}


// Expects the lock to be held and no worker to be running. On success the worker has reported
// ready and the descriptors are non-blocking; on failure nothing of the attempt stays open.
ledgrin::Status WorkerTypstEngine::start() {
    if (options_.script.empty()) {
        return Err(kCompileFailed + "the render worker script was not found (set LEDGRIN_TYPST_WORKER)");
    }
    int in_pair[2];
    int out_pipe[2];
    int err_pipe[2];
    // Our end of the worker's input is a socket so that writing to a worker
    // that died fails with EPIPE instead of raising SIGPIPE in this process.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
        return Err(kCompileFailed + "cannot start the render worker: " + util::os_error_text(errno));
    }
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        // close() may overwrite errno, so it is saved before the cleanup.
        const int e = errno;
        close(in_pair[0]);
        close(in_pair[1]);
        return Err(kCompileFailed + "cannot start the render worker: " + util::os_error_text(e));
    }
    if (pipe2(err_pipe, O_CLOEXEC) != 0) {
        const int e = errno;
        for (int fd : {in_pair[0], in_pair[1], out_pipe[0], out_pipe[1]}) close(fd);
        return Err(kCompileFailed + "cannot start the render worker: " + util::os_error_text(e));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 lose the close-on-exec flag, so these three reach the worker.
    // Everything from 3 up is closed, including descriptors opened elsewhere in the process
    // without that flag.
    posix_spawn_file_actions_adddup2(&actions, in_pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // The worker starts with no blocked signals and default handlers, whatever
    // the calling thread had.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string node = options_.node;
    std::string script = options_.script;
    char* argv[] = {node.data(), script.data(), nullptr};
    pid_t pid = -1;
    // The call looks the program up in PATH and returns the error number itself, so the message
    // below uses rc and not errno.
    const int rc = posix_spawnp(&pid, node.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The worker's ends must be closed here. If this process kept a write end of the output pipe,
    // read_line() would never see end of file when the worker dies.
    close(in_pair[1]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (rc != 0) {
        close(in_pair[0]);
        close(out_pipe[0]);
        close(err_pipe[0]);
        return Err(kCompileFailed + "cannot start the render worker (" + options_.node + "): " + util::os_error_text(rc));
    }
    pid_ = pid;
    to_worker_ = in_pair[0];
    from_worker_ = out_pipe[0];
    worker_errors_ = err_pipe[0];
    // Leftovers of an earlier worker must go: half a line in pending_ would be glued to the new
    // worker's ready line, and old error text would be blamed on the new one.
    pending_.clear();
    error_tail_.clear();
    exit_known_ = false;
    set_nonblocking(to_worker_);
    set_nonblocking(from_worker_);
    set_nonblocking(worker_errors_);

    std::string line;
    // Starting has its own limit, so a slow start takes nothing from the time allowed for
    // rendering.
    const Failure failure = read_line(line, Clock::now() + options_.start_limit);
    if (failure == Failure::TimedOut) {
        stop_and_reap();
        return Err(kCompileFailed + "the render worker did not start within " + limit_text(options_.start_limit));
    }
    // describe_end() has already reaped the worker and closed the descriptors, so no
    // stop_and_reap() is needed here.
    if (failure == Failure::Ended) {
        const std::string why = describe_end();
        return Err(kCompileFailed + "the render worker could not start: " + why);
    }
    const auto ready = types::Json::parse(line, nullptr, false);
    if (!ready.is_object() || !true_field(ready, "ready")) {
        stop_and_reap();
        return Err(kCompileFailed + "the render worker did not start: unexpected output");
    }
    // The folder that stop_and_reap() removes later. Without a "root" in the ready line it stays
    // empty and nothing is removed.
    worker_root_ = text_field(ready, "root");
    return ledgrin::Ok();
}

// Also used when the process is already collected: with pid_ at -1 it skips the kill and only
// closes descriptors and removes the folder. Calling it again has no effect.
void WorkerTypstEngine::stop_and_reap() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        // SIGKILL cannot be caught or ignored, so this blocking wait ends; it is repeated only
        // when a signal interrupts it.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        if (!exit_known_) {
            exit_status_ = status;
            exit_known_ = true;
        }
    }
    pid_ = -1;
    close_fd(to_worker_);
    close_fd(from_worker_);
    close_fd(worker_errors_);
    // A worker that was killed could not remove its folder; it is empty (the
    // worker keeps every file in memory), so rmdir suffices and removes
    // nothing else.
    if (!worker_root_.empty()) rmdir(worker_root_.c_str());
    worker_root_.clear();
}

// Called once the worker's output ended: collects its exit status (it has
// normally exited by then) and whatever it last wrote to its error stream.
std::string WorkerTypstEngine::describe_end() {
    if (pid_ > 0) {
        // Output can end slightly before the process can be collected, so poll for up to half a
        // second to get its real exit status before stop_and_reap() resorts to killing it.
        const auto deadline = Clock::now() + std::chrono::milliseconds(500);
        int status = 0;
        while (true) {
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exit_status_ = status;
                exit_known_ = true;
                // Once collected, the number may be given to another process; -1 keeps
                // stop_and_reap() from signalling it.
                pid_ = -1;
                break;
            }
            if (r < 0 && errno != EINTR) break;
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Drain the error stream now that the worker is gone.
    if (worker_errors_ >= 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(worker_errors_, buf, sizeof buf)) > 0) error_tail_.append(buf, static_cast<size_t>(n));
    }
    // The exit status and error_tail_ survive this call, so the message can be built from them
    // afterwards.
    stop_and_reap();

    std::string why;
    if (!exit_known_) {
        why = "it stopped answering";
    } else if (WIFEXITED(exit_status_)) {
        why = "it exited with status " + decimal(WEXITSTATUS(exit_status_));
    } else if (WIFSIGNALED(exit_status_)) {
        why = "it was ended by signal " + decimal(WTERMSIG(exit_status_));
    } else {
        why = "it ended";
    }
    std::string tail = trim(error_tail_);
    // The end of the error output is kept, up to 2000 bytes.
    if (tail.size() > kErrorTailBytes) tail = tail.substr(tail.size() - kErrorTailBytes);
    if (!tail.empty()) why += ": " + tail;
    return why;
}

// Writes all of data or reports why not. The socket is non-blocking, so one call may take only
// part of it, and done marks where the next continues.
WorkerTypstEngine::Failure WorkerTypstEngine::send(const std::string& data, Clock::time_point deadline) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(to_worker_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket buffer is full: wait until the worker has read some, but no longer than the
        // shared deadline.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{to_worker_, POLLOUT, 0};
            const int ms = remaining_ms(deadline);
            if (ms == 0) return Failure::TimedOut;
            const int r = poll(&p, 1, ms);
            if (r == 0) return Failure::TimedOut;
            if (r < 0 && errno != EINTR) return Failure::Ended;
            if (r > 0 && (p.revents & (POLLERR | POLLHUP))) return Failure::Ended;
            continue;
        }
        return Failure::Ended;
    }
    return Failure::None;
}

// Returns one line without its newline and keeps the rest for the next call: "abc\nde" gives "abc"
// and leaves "de" in pending_. The error stream is read in the same loop, because a worker blocked
// on a full error pipe would never finish its answer.
WorkerTypstEngine::Failure WorkerTypstEngine::read_line(std::string& line, Clock::time_point deadline) {
    char buf[65536];
    while (true) {
        // Look in the buffer before polling, since a complete line may have arrived along with an
        // earlier read.
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return Failure::None;
        }
        pollfd fds[2] = {{from_worker_, POLLIN, 0}, {worker_errors_, POLLIN, 0}};
        const nfds_t count = worker_errors_ >= 0 ? 2 : 1;
        const int ms = remaining_ms(deadline);
        if (ms == 0) return Failure::TimedOut;
        const int r = poll(fds, count, ms);
        if (r == 0) return Failure::TimedOut;
        if (r < 0) {
            if (errno == EINTR) continue;
            return Failure::Ended;
        }
        if (count == 2 && fds[1].revents) {
            const ssize_t n = read(worker_errors_, buf, sizeof buf);
            if (n > 0) {
                error_tail_.append(buf, static_cast<size_t>(n));
                // Trimming starts above 4000 bytes and cuts back to the last 2000, so 4200 bytes
                // lose their first 2200. Long error output thus cannot grow the buffer without
                // end.
                if (error_tail_.size() > 2 * kErrorTailBytes) error_tail_.erase(0, error_tail_.size() - kErrorTailBytes);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // An ended pipe makes poll() return at once every time. Closing it drops it from
                // the poll set, while the wait for the answer goes on.
                close_fd(worker_errors_);
            }
        }
        // Any event leads to a read, including a hang-up, so output the worker wrote just before
        // exiting is still collected; the end shows as a read of 0 bytes.
        if (fds[0].revents) {
            const ssize_t n = read(from_worker_, buf, sizeof buf);
            if (n > 0) {
                pending_.append(buf, static_cast<size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                return Failure::Ended;
            }
        }
    }
}

// A job the worker rejects returns its error and leaves the worker running for the next one.
// Timeouts and answers that break the protocol stop it, and the next call starts a new one.
ledgrin::Result<std::string> WorkerTypstEngine::compile(const TypstJob& job) {
    std::lock_guard lock(mutex_);

    // Each call gets its own id; a second attempt resends the same line with the same id.
    const unsigned long long id = next_id_++;
    types::OJson request = types::OJson::object();
    request["id"] = id;
    request["source"] = job.source;
    request["fonts"] = types::OJson::array();
    for (const auto& font : job.font_files) request["fonts"].push_back(font);
    request["files"] = types::OJson::object();
    // If two files share a virtual path, the later one wins.
    for (const auto& file : job.files) request["files"][file.virtual_path] = file.real_path;
    const std::string line = types::dump(request) + "\n";

    // At most two attempts, and only a worker that ended earns the second; a timeout or an error
    // answer returns at once.
    for (int attempt = 0;; ++attempt) {
        if (pid_ > 0) {
            int status = 0;
            // The worker may have died since the last job. Noticing it here replaces it without
            // using up an attempt.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = status;
                exit_known_ = true;
                pid_ = -1;
                stop_and_reap();
            }
        }
        if (pid_ <= 0) LEDGRIN_CHECK(start());

        // Set after any start and anew for each attempt; sending the request and waiting for the
        // answer share it.
        const auto deadline = Clock::now() + options_.time_limit;
        std::string answer_line;
        Failure failure = send(line, deadline);
        if (failure == Failure::None) failure = read_line(answer_line, deadline);
        if (failure == Failure::TimedOut) {
            // The worker has to go: its late answer would otherwise be read as the reply to the
            // next request.
            stop_and_reap();
            return Err(kCompileFailed + "rendering took longer than " + limit_text(options_.time_limit));
        }
        if (failure == Failure::Ended) {
            const std::string why = describe_end();
            if (attempt == 0) continue;
            return Err(kCompileFailed + "the render worker stopped: " + why);
        }

        // Parsing without exceptions turns malformed text into a value that is not an object, so
        // it fails the same check as a wrong id.
        const auto answer = types::Json::parse(answer_line, nullptr, false);
        if (!answer.is_object() || !answer.contains("id") || answer["id"] != id) {
            stop_and_reap();
            return Err(kCompileFailed + "the render worker gave an answer that does not belong to the request");
        }
        if (true_field(answer, "ok")) {
            const auto pdf = base64_decode(text_field(answer, "pdf"));
            if (!pdf || pdf->empty()) {
                stop_and_reap();
                return Err(kPdfFailed + "the render worker gave no readable PDF");
            }
            return *pdf;
        }
        std::string error = text_field(answer, "error");
        if (error.empty()) error = "unknown error";
        // The worker's "kind" picks the prefix: "pdf" means the PDF step failed, anything else
        // counts as a compile error.
        return Err((text_field(answer, "kind") == "pdf" ? kPdfFailed : kCompileFailed) + error);
    }
}

// The environment variable wins, then a typst-worker folder beside the executable, then one a
// level higher, then the path set at build time if there is one. For a program in /opt/app/bin
// that means /opt/app/bin/typst-worker before /opt/app/typst-worker.
std::optional<std::string> find_worker_script() {
    namespace fs = std::filesystem;
    // A path set this way is returned without checking that it exists; a wrong one shows up as a
    // failed start.
    if (const char* env = std::getenv("LEDGRIN_TYPST_WORKER"); env && *env) return std::string(env);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        for (const fs::path& candidate :
             {dir / "typst-worker" / "worker.mjs", dir.parent_path() / "typst-worker" / "worker.mjs"}) {
            if (fs::is_regular_file(candidate, ec)) return candidate.string();
        }
    }
#ifdef LEDGRIN_TYPST_WORKER_SOURCE
    if (fs::is_regular_file(LEDGRIN_TYPST_WORKER_SOURCE, ec)) return std::string(LEDGRIN_TYPST_WORKER_SOURCE);
#endif
    return std::nullopt;
}

// The script is looked up once, on the first call, so later changes to the environment have no
// effect. If none is found the path is empty, and start() reports that on each compile().
TypstEngine& default_typst_engine() {
    // Kept for the life of the process: the worker ends by itself when its
    // input closes as the program exits.
    static auto* engine = new WorkerTypstEngine(WorkerTypstEngine::Options{"node", find_worker_script().value_or("")});
    return *engine;
}

}  // namespace pdf
