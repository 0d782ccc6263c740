/*
 * Accepts loopback connections on one background thread, parses each request by hand, records it
 * and sends back what the current handler returns. The constructor binds the socket, installs a
 * default handler and starts the thread; the destructor wakes it through a pipe and joins it. The
 * mutex guards the handler and the recorded requests, which are shared between the server thread
 * and the test. Connections are served one after another, so a slow handler delays the next
 * client. ScopedEnv, also here, swaps an environment variable and puts the old value back.
 */
#include "support/loopback_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

std::string lower(std::string s) {
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    // For " a b " the first kept index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3 and
    // the result is "a b".
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool send_all(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// Reads until `buf` holds at least `size` bytes; false on EOF or timeout.
bool read_until_size(int fd, std::string& buf, size_t size) {
    char chunk[16384];
    while (buf.size() < size) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one, so parallel
    // test runs don't collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    port_ = ntohs(addr.sin_port);
    // Set before the thread exists, so no lock is needed and a request can't meet an empty
    // handler.
    handler_ = [](const RecordedRequest&) { return ScriptedResponse{}; };
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    (void)!::write(wake_[1], "x", 1);
    // The byte written to the pipe ends serve()'s poll. Joining comes before the closes so the
    // thread never works on a closed descriptor; a request in progress is finished first.
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string LoopbackHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::respond(ScriptedResponse response) {
    // The lambda keeps its own copy of the response, so the same answer can be given any number of
    // times.
    set_handler([response](const RecordedRequest&) { return response; });
}

void LoopbackHttpServer::set_handler(Handler handler) {
    std::lock_guard lock(m_);
    handler_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_);
    return requests_;
}

bool LoopbackHttpServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_);
    // The predicate is tested before waiting too, so requests that arrived earlier count. The
    // result is false if the timeout passes with fewer than n. A request counts once it is
    // recorded, which is before its handler runs.
    return cv_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void LoopbackHttpServer::serve() {
    for (;;) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // Waits without a timeout; a failure such as an interrupting signal just polls again.
        if (::poll(fds, 2, -1) < 0) continue;
        // Checked before the listening socket, so shutdown wins over a client that is still
        // waiting to be accepted.
        if (fds[1].revents) return;
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Each recv gives up after 5 seconds, so a silent client can't hold the only server
        // thread, and with it the destructor's join, forever.
        timeval tv{5, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        handle(client);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

void LoopbackHttpServer::handle(int client) {
    std::string buf;
    size_t head_end;
    char chunk[16384];
    while ((head_end = buf.find("\r\n\r\n")) == std::string::npos) {
        // A head that passes 64 KiB without its closing blank line is dropped, unanswered and
        // unrecorded, as is a connection that ends or times out early.
        if (buf.size() > 65536) return;
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        buf.append(chunk, static_cast<size_t>(n));
    }
    RecordedRequest req;
    const std::string head = buf.substr(0, head_end);
    size_t line_end = head.find("\r\n");
    const std::string request_line = head.substr(0, line_end);
    const size_t sp1 = request_line.find(' ');
    const size_t sp2 = request_line.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    req.method = request_line.substr(0, sp1);
    // For "POST /a HTTP/1.1" the spaces are at 4 and 7, so the target starts at 5 and is 7 - 4 - 1
    // = 2 characters long: "/a".
    req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    // line_end is the break before the next header. The last header has no break after it, as the
    // head was cut at the blank line, so its count is npos and the loop ends.
    while (line_end != std::string::npos) {
        const size_t start = line_end + 2;
        line_end = head.find("\r\n", start);
        const size_t count = line_end == std::string::npos ? std::string::npos : line_end - start;
        const std::string line = head.substr(start, count);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) req.headers[lower(line.substr(0, colon))] = trim(line.substr(colon + 1));
    }
    // Stays 0 when the header is missing or isn't a number, since from_chars leaves it untouched
    // on failure; the body is then recorded as empty.
    size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), length);
    // A client that sent this header may hold its body back until it gets the interim answer, so
    // it must go out before the body is read.
    if (auto it = req.headers.find("expect"); it != req.headers.end() && lower(it->second) == "100-continue")
        if (!send_all(client, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    // The recv that completed the head may already have brought part of the body; the 4 skips the
    // blank line's "\r\n\r\n".
    std::string body = buf.substr(head_end + 4);
    if (!read_until_size(client, body, length)) return;
    req.body = body.substr(0, length);

    Handler handler;
    {
        std::lock_guard lock(m_);
        requests_.push_back(req);
        // Copied under the lock but called outside it, so a handler may itself call requests() or
        // set_handler() without a deadlock.
        handler = handler_;
    }
    cv_.notify_all();
    const ScriptedResponse r = handler(req);
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " Scripted\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += r.body;
    // The result is ignored: a client that hung up early has still had its request recorded.
    send_all(client, out);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied at once, because the setenv below may invalidate the pointer getenv returned. A
    // variable that was unset leaves previous_ empty, which the destructor tells apart from one
    // set to an empty string.
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace testing_support
