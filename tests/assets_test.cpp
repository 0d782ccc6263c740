/*
 * Checks the way from a request path to a served body: resolve_asset picks an entry of the table,
 * serve_asset unpacks it and adds type and headers, and build_app_context insists that the table
 * holds the start page. The tables are small and compressed in memory with Brotli, so the tests
 * need no built UI. Entries hold bare pointers into the fixture that made them, so a fixture has
 * to outlive its views and whatever was looked up in them.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <deque>

#include "app/version.h"
#include "shell/app_context.h"
#include "shell/assets.h"

using namespace shell;

namespace {

// An in-memory asset table built the way the build tool builds one.
struct Assets {
    // Entries of `table` point into these strings and those of `paths`. A copied Assets would
    // therefore still point into the original; a moved one takes the strings along.
    std::deque<std::string> packed;
    std::vector<std::string> paths;
    std::vector<EmbeddedAsset> table;

    void add(const std::string& path, const std::string& content) {
        std::string out(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
        // Goes in as the capacity of the buffer and comes back as the number of bytes written, to
        // which the buffer is then cut.
        size_t size = out.size();
        EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                          reinterpret_cast<const uint8_t*>(content.data()), &size,
                                          reinterpret_cast<uint8_t*>(out.data())));
        out.resize(size);
        packed.push_back(std::move(out));
        paths.push_back(path);
        // Rebuilt in full on each add: `paths` may have reallocated, and a short string keeps its
        // characters inside the string object, so older c_str() pointers could dangle.
        table.clear();
        for (size_t i = 0; i < packed.size(); ++i)
            table.push_back({paths[i].c_str(), reinterpret_cast<const unsigned char*>(packed[i].data()), packed[i].size()});
    }
    AssetTable view() const { return table; }
};

Assets sample() {
    Assets a;
    a.add("/index.html", "<!doctype html><title>Ledgrin</title>");
    a.add("/assets/index-BCWtYFlN.js", "console.log('ledgrin');");
    a.add("/assets/index-IPlRCVxJ.css", "body{margin:0}");
    // The explicit length of 10 keeps the two NUL bytes at the end, which a plain C string would
    // lose. The body test later expects them back.
    a.add("/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    a.add("/latest.json", "{\"version\":\"0.5.0\"}");
    a.add("/vite.svg", "<svg/>");
    a.add("/privacy.html", "<p>privacy</p>");
    a.add("/docs/index.html", "<p>docs</p>");
    return a;
}

}  // namespace

TEST(Assets, RequestPathsResolveWithTheFallbacksInOrder) {
    const Assets a = sample();
    // The rows cover an exact path, one with query and fragment cut off, a page named without
    // .html, a folder with its own index.html, and last the start page. So /privacy finds
    // /privacy.html, while a route such as /invoices, a missing script and a name in the wrong
    // case end at /index.html.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"/index.html", "/index.html"},
        {"/assets/index-BCWtYFlN.js", "/assets/index-BCWtYFlN.js"},
        {"/assets/index-BCWtYFlN.js?v=3#x", "/assets/index-BCWtYFlN.js"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/privacy", "/privacy.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/invoices", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/logo.png/", "/index.html"},
        {"/../etc/passwd", "/index.html"},
        {"/LOGO.PNG", "/index.html"},
    };
    for (const auto& [request, entry] : cases) {
        const EmbeddedAsset* found = resolve_asset(a.view(), request);
        ASSERT_NE(found, nullptr) << request;
        EXPECT_STREQ(found->path, entry) << request;
    }
}

TEST(Assets, WithoutTheStartPageAnUnknownPathHasNoAnswer) {
    // Without /index.html the last fallback has nothing to give: the lookup answers null and
    // serving answers an error, while a listed path still works.
    Assets a;
    a.add("/app.js", "1");
    EXPECT_EQ(resolve_asset(a.view(), "/nothing"), nullptr);
    EXPECT_FALSE(serve_asset(a.view(), "/nothing").ok());
    EXPECT_TRUE(serve_asset(a.view(), "/app.js").ok());
}

TEST(Assets, ServedBodiesAreDecompressedWithTypeAndPolicyOnPagesOnly) {
    const Assets a = sample();
    struct Case {
        const char* request;
        std::string body;
        const char* type;
        bool policy;
    };
    const std::vector<Case> cases = {
        {"/", "<!doctype html><title>Ledgrin</title>", "text/html", true},
        {"/privacy", "<p>privacy</p>", "text/html", true},
        {"/assets/index-BCWtYFlN.js", "console.log('ledgrin');", "text/javascript", false},
        {"/assets/index-IPlRCVxJ.css", "body{margin:0}", "text/css", false},
        {"/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png", false},
        {"/latest.json", "{\"version\":\"0.5.0\"}", "application/json", false},
        {"/vite.svg", "<svg/>", "image/svg+xml", false},
    };
    for (const auto& c : cases) {
        auto r = serve_asset(a.view(), c.request);
        ASSERT_TRUE(r.ok()) << c.request << ": " << r.error();
        EXPECT_EQ(r->body, c.body) << c.request;
        EXPECT_EQ(r->mime_type, c.type) << c.request;
        if (c.policy) {
            // The count is asserted first because the next lines index the list.
            ASSERT_EQ(r->headers.size(), 1u) << c.request;
            EXPECT_EQ(r->headers[0].first, "Content-Security-Policy");
            EXPECT_EQ(r->headers[0].second, content_security_policy());
        } else {
            EXPECT_TRUE(r->headers.empty()) << c.request;
        }
    }
}

TEST(Assets, PolicyHasTheFiveDirectivesAndNoUnsafeScripts) {
    // Compared as one text, so even a different order of directives fails. Inline content is
    // admitted for styles but not for scripts.
    EXPECT_STREQ(content_security_policy(),
                 "default-src 'self'; img-src 'self' asset: https://asset.localhost data: blob:; "
                 "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'");
}

TEST(Assets, DamagedDataIsAnErrorNotAPartialPage) {
    const Assets a = sample();
    // A separate list of entries, so the first can point at cut data without touching the fixture.
    // Entry 0 is /index.html, as sample() adds it first.
    std::vector<EmbeddedAsset> table(a.table.begin(), a.table.end());
    // Half a Brotli stream: a decoder may already produce some output from it before it finds the
    // end missing. `cut` has to live until the asset is served.
    std::string cut(a.packed[0].substr(0, a.packed[0].size() / 2));
    table[0].data = reinterpret_cast<const unsigned char*>(cut.data());
    table[0].size = cut.size();
    auto r = serve_asset(table, "/index.html");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "damaged asset /index.html");
}

TEST(AppContext, CarriesTheIdentityAndWindowAndNeedsTheStartPage) {
    const Assets a = sample();
    auto context = build_app_context(a.view());
    ASSERT_TRUE(context.ok());
    EXPECT_EQ(context->name, "Ledgrin");
    EXPECT_EQ(context->version, app::kAppVersion);
    EXPECT_EQ(context->identifier, "nl.morvik.ledgrin");
    const WindowConfig& w = context->main_window;
    // The start page is named here without the leading slash that its path in the asset table has.
    EXPECT_EQ(std::tie(w.label, w.title, w.start_page), std::make_tuple("main", "Ledgrin", "index.html"));
    EXPECT_EQ(std::tie(w.width, w.height, w.min_width, w.min_height), std::make_tuple(1280, 800, 1024, 680));

    Assets without;
    without.add("/app.js", "1");
    auto broken = build_app_context(without.view());
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), "the embedded assets hold no /index.html");
}
