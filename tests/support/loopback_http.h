// A loopback HTTP/1.1 server for tests: one thread listening on 127.0.0.1 on
// an ephemeral port, recording every request and answering each from a
// script. One request per connection; the server closes it after answering.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct RecordedRequest {
    std::string method;
    std::string target;                         // "/api/telemetry"
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct ScriptedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>"
    std::string base_url() const;

    // Every request gets this answer (200 with an empty body by default)...
    void respond(ScriptedResponse response);
    // ...or the handler's, called on the server thread.
    void set_handler(Handler handler);

    std::vector<RecordedRequest> requests() const;
    // Waits until at least n requests have been answered.
    bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    void serve();
    void handle(int client);

    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of
// the object, such as LEDGRIN_SITE_URL pointing at a loopback server.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace testing_support
