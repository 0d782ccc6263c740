// A small HTTP client over libcurl, for the few requests the program makes
// (update manifest, telemetry upload, font downloads).
//
// Safety rules that hold for every request: certificate checks are always
// on; plain http:// is refused unless the host is a loopback address; no
// redirect is followed unless the request's policy allows it; the whole
// request, redirects included, has one time limit.
//
// Thread safety: a Client may be used from any thread at the same time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace util::http {

enum class Redirects {
    None,           // a 3xx answer is the final response
    HttpsOnly,      // follow redirects to https:// addresses on any host
    HttpsSameHost,  // follow redirects only to https:// on the same host name
};

struct Request {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST only
    std::chrono::milliseconds timeout{15'000};
    // Time allowed to connect, per address asked; none leaves libcurl's own.
    std::optional<std::chrono::milliseconds> connect_timeout;
    Redirects redirects = Redirects::None;
    // Keep at most this many body bytes; a longer body is a body error.
    // Without a limit the body is not kept at all.
    std::optional<std::size_t> body_limit;
    // Asked during the transfer, at least about once a second also while
    // nothing arrives; true ends the request with "<url>: given up".
    std::function<bool()> given_up;
};

struct Response {
    long status = 0;
    std::string url;        // the address that gave this response
    std::string first_url;  // the address first asked for, when redirected
    std::string body;
    // Set when the response head arrived but its body could not be read.
    std::optional<std::string> body_error;
    // Set (with body_error) when the body was longer than the body_limit.
    bool body_over_limit = false;
};

// "<url>: status code <n>", plus " (redirected from <first>)" after a redirect.
std::string status_error(const Response& r);

class Client {
public:
    virtual ~Client() = default;
    // Errors are "<url>: <reason>". A response of any status is a value.
    virtual ledgrin::Result<Response> send(const Request& request) const = 0;
};

// The process-wide libcurl client.
const Client& default_client();

// "localhost", 127.0.0.0/8 and ::1 (with or without brackets).
bool is_loopback_host(std::string_view host);

// Accepts an absolute https:// address, or http:// to a loopback host.
ledgrin::Status check_url(std::string_view url);

// The base address of a web service from an environment setting, or the
// fallback when the variable is unset or empty: checked with check_url,
// without user name, query or fragment, and without a trailing slash.
ledgrin::Result<std::string> base_url_setting(const char* env_var, std::string_view fallback);

}  // namespace util::http
