/*
 * Sends HTTP requests through libcurl and follows redirects itself, so that each new address is
 * checked before anything connects to it. CurlClient::send() loops over hops: check_url() admits
 * the address, perform() makes one transfer on a fresh handle, and redirect_allowed() decides
 * whether to go on. One deadline covers the whole chain. A failure before a final status is an
 * error; one during the body still gives a Response, with body_error set.
 */
#include "util/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace util::http {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;

namespace {

constexpr int kMaxRedirects = 10;

// The last three record just that a part is present, so a user name is not kept here.
struct UrlParts {
    std::string scheme;
    std::string host;
    bool has_user = false;
    bool has_query = false;
    bool has_fragment = false;
};

// curl allocates the text, so it is copied and then released with curl_free. A part the address
// lacks gives none.
std::optional<std::string> url_part(CURLU* h, CURLUPart part) {
    char* p = nullptr;
    if (curl_url_get(h, part, &p, 0) != CURLUE_OK || !p) return std::nullopt;
    std::string s(p);
    curl_free(p);
    return s;
}

Result<UrlParts> parse_url(std::string_view url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> h(curl_url(), &curl_url_cleanup);
    if (!h) return Err(std::string(url) + ": out of memory");
    // The flag lets schemes that curl doesn't support parse too, so check_url() can refuse them
    // with its own message.
    const CURLUcode rc = curl_url_set(h.get(), CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return Err(std::string(url) + ": " + curl_url_strerror(rc));
    UrlParts parts;
    parts.scheme = url_part(h.get(), CURLUPART_SCHEME).value_or("");
    parts.host = url_part(h.get(), CURLUPART_HOST).value_or("");
    parts.has_user = url_part(h.get(), CURLUPART_USER).has_value();
    parts.has_query = url_part(h.get(), CURLUPART_QUERY).has_value();
    parts.has_fragment = url_part(h.get(), CURLUPART_FRAGMENT).has_value();
    return parts;
}

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool redirect_allowed(Redirects policy, const UrlParts& from, const UrlParts& to) {
    // A redirect must lead to https, even on loopback hosts where check_url() would accept plain
    // http.
    if (policy == Redirects::None || !iequals(to.scheme, "https")) return false;
    return policy == Redirects::HttpsOnly || iequals(from.host, to.host);
}

void ensure_curl_initialised() {
    // A function-local static is initialised once, and other threads entering meanwhile wait until
    // curl_global_init has finished.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

struct BodySink {
    std::string* body;
    std::optional<std::size_t> limit;
    bool over = false;
};

// Returning any number other than the size received makes curl stop with an error. The body
// pointer refers to the Hop that perform() is filling.
size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    // Without a limit the bytes are reported as taken but not kept, so the body stays empty.
    if (!sink->limit) return n;
    // Reaching the limit exactly is allowed: with a limit of 100 and 90 bytes held, 10 more pass
    // and 11 abort. The chunk that goes over is dropped whole.
    if (sink->body->size() + n > *sink->limit) {
        sink->over = true;
        return 0;  // aborts the transfer
    }
    sink->body->append(data, n);
    return n;
}

int check_given_up(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return (*static_cast<const std::function<bool()>*>(user))() ? 1 : 0;
}

struct Hop {
    long status = 0;
    std::string location;
    std::string body;
    std::optional<std::string> body_error;
    bool body_over_limit = false;
};

// Holds references to the caller's strings and functions, so it must not outlive the call to
// perform().
struct HopInput {
    const std::string& url;
    const std::string& method;
    const std::vector<std::string>& headers;
    const std::string& body;
    std::chrono::milliseconds timeout;
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::optional<std::size_t> body_limit;
    const std::function<bool()>& given_up;
    bool loopback;
};

Result<Hop> perform(const HopInput& in) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) return Err(in.url + ": failed to start the HTTP client");
    CURL* c = easy.get();
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list(nullptr, &curl_slist_free_all);
    for (const auto& h : in.headers) {
        curl_slist* next = curl_slist_append(list.get(), h.c_str());
        if (!next) return Err(in.url + ": out of memory");
        // Appending to a non-empty list returns the same head, so ownership is released before
        // reset(), which would otherwise free the list just extended. On failure the old list
        // still has its owner and is freed.
        list.release();
        list.reset(next);
    }
    Hop hop;
    BodySink sink{&hop.body, in.body_limit};
    char errbuf[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, in.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its timeouts, which would be unsuitable with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // send() has to see each redirect to apply the policy, so curl must not follow any.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // To curl 0 means no time limit; send() returns before calling with less than one whole
    // millisecond left.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(in.timeout.count()));
    if (in.connect_timeout)
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(in.connect_timeout->count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &write_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (list) curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    // An empty function would throw when called, so the callback is installed just when there is
    // one. curl calls it only with NOPROGRESS off.
    if (in.given_up) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &check_given_up);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &in.given_up);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    // A proxy from the environment must never see loopback traffic.
    if (in.loopback) curl_easy_setopt(c, CURLOPT_PROXY, "");
    if (in.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes; otherwise curl
        // would measure the body up to its first zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(in.body.size()));
        curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, in.body.c_str());
    } else {
        // Any method other than "POST" goes out as a GET, without the body.
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode rc = curl_easy_perform(c);
    // Read before the result is judged, since a transfer can fail after the status has arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &hop.status);
    if (rc == CURLE_ABORTED_BY_CALLBACK) return Err(in.url + ": given up");
    const std::string reason = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
    if (rc != CURLE_OK) {
        // Below 200 no final response came, so the whole request failed. From 200 on the status is
        // still of use, so the hop is returned with the error beside it, and without a location,
        // so send() won't follow it. sink.over implies a limit, which makes the dereference valid.
        if (hop.status < 200) return Err(in.url + ": " + reason);
        hop.body_error = sink.over ? "response body exceeds " + std::to_string(*in.body_limit) + " bytes" : reason;
        hop.body_over_limit = sink.over;
        return hop;
    }
    char* location = nullptr;
    // curl gives the target as an absolute address, with a relative Location already resolved. The
    // text belongs to the handle, so it is copied.
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) hop.location = location;
    return hop;
}

bool is_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

class CurlClient final : public Client {
public:
    Result<Response> send(const Request& request) const override {
        ensure_curl_initialised();
        using clock = std::chrono::steady_clock;
        // Later hops get what is left: with a timeout of 10 s and a first hop of 4 s, the second
        // has 6 s.
        const auto deadline = clock::now() + request.timeout;
        std::string url = request.url;
        std::string method = request.method;
        std::string body = request.body;
        for (int redirects = 0;; ++redirects) {
            LEDGRIN_CHECK(check_url(url));
            LEDGRIN_TRY(UrlParts parts, parse_url(url));
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            if (left.count() <= 0) return Err(url + ": operation timed out");
            LEDGRIN_TRY(Hop hop, perform({url, method, request.headers, body, left, request.connect_timeout,
                                          request.body_limit, request.given_up, is_loopback_host(parts.host)}));
            // With redirects off, or without a target, the redirect response itself is handed to
            // the caller.
            if (request.redirects != Redirects::None && is_redirect(hop.status) && !hop.location.empty()) {
                // The counter holds the redirects already followed, so ten are followed and an
                // eleventh is an error.
                if (redirects == kMaxRedirects) return Err(request.url + ": too many redirects");
                LEDGRIN_TRY(UrlParts target, parse_url(hop.location));
                if (!redirect_allowed(request.redirects, parts, target))
                    return Err(url + ": redirect to " + hop.location + " refused");
                // As browsers do: 303, and 301/302 after a POST, continue as a GET.
                if (hop.status == 303 || ((hop.status == 301 || hop.status == 302) && method == "POST")) {
                    // 307 and 308 don't come here and repeat the method and body unchanged.
                    method = "GET";
                    body.clear();
                }
                url = hop.location;
                continue;
            }
            Response r;
            r.status = hop.status;
            r.url = url;
            // Left empty without a redirect, which is how status_error() knows whether to mention
            // one.
            if (redirects > 0) r.first_url = request.url;
            r.body = std::move(hop.body);
            r.body_error = std::move(hop.body_error);
            r.body_over_limit = hop.body_over_limit;
            return r;
        }
    }
};

}  // namespace

std::string status_error(const Response& r) {
    std::string s = r.url + ": status code " + std::to_string(r.status);
    if (!r.first_url.empty()) s += " (redirected from " + r.first_url + ")";
    return s;
}

const Client& default_client() {
    static const CurlClient client;
    return client;
}

bool is_loopback_host(std::string_view host) {
    // An IPv6 host in an address stands in brackets, which inet_pton doesn't accept: "[::1]"
    // becomes "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (iequals(host, "localhost")) return true;
    const std::string h(host);
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

ledgrin::Status check_url(std::string_view url) {
    LEDGRIN_TRY(UrlParts parts, parse_url(url));
    if (parts.host.empty()) return Err(std::string(url) + ": the address has no host");
    if (iequals(parts.scheme, "https")) return Ok();
    if (iequals(parts.scheme, "http") && is_loopback_host(parts.host)) return Ok();
    return Err(std::string(url) + ": only https:// addresses are allowed (plain http:// only for loopback hosts)");
}

ledgrin::Result<std::string> base_url_setting(const char* env_var, std::string_view fallback) {
    const char* v = std::getenv(env_var);
    // A variable that is set but empty counts as unset.
    std::string url = (v && *v) ? std::string(v) : std::string(fallback);
    // Checked before the address is echoed, so no password reaches a log.
    auto parts = parse_url(url);
    if (parts.ok() && (parts->has_user || parts->has_query || parts->has_fragment))
        return Err(std::string(env_var) + ": a base address may not hold a user name, query or fragment");
    auto checked = check_url(url);
    if (!checked.ok()) return Err(std::string(env_var) + ": " + checked.error());
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Without trailing slashes a caller can append a path that begins with one: an address ending
    // in "/v1//" now ends in "/v1".
    return url;
}

}  // namespace util::http
