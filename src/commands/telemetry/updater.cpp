/*
 * Fetches the update manifest from the site and answers its version, Linux download URL and
 * release notes. Each failure is logged to stderr and answered with nullopt, so a caller can't
 * tell a failed request from a manifest without a Linux entry. Versions aren't compared here: a
 * manifest naming the running version is answered too.
 */
#include "commands/telemetry/updater.h"

#include <iostream>

#include "telemetry/settings.h"
#include "telemetry/text.h"
#include "util/http.h"

namespace commands::telemetry {

namespace {

// Returning nullopt_t lets check_for_update log and leave in one statement, since it converts to
// an empty optional.
std::nullopt_t fail(const std::string& line) {
    std::cerr << "[Updater] " << line << '\n';
    return std::nullopt;
}

}  // namespace

std::optional<UpdateManifest> check_for_update() {
    auto site = ::telemetry::site_url();
    if (!site.ok()) return fail("Failed to fetch manifest: " + site.error());
    util::http::Request req;
    req.url = *site + "/bin/latest.json";
    req.timeout = std::chrono::seconds(15);
    req.redirects = util::http::Redirects::HttpsOnly;
    req.body_limit = kManifestLimit;
    auto r = util::http::default_client().send(req);
    if (!r.ok()) return fail("Failed to fetch manifest: " + r.error());
    if (r->status >= 400) return fail("Failed to fetch manifest: " + util::http::status_error(*r));
    // A good status doesn't prove the body arrived whole, so this comes before parsing.
    if (r->body_error) return fail("Failed to read manifest body: " + *r->body_error);

    auto json = ::telemetry::parse_json_strict(::telemetry::utf8_lossy(r->body));
    if (!json.ok()) return fail("Failed to parse manifest JSON: " + json.error());
    if (!json->is_object())
        return fail("Failed to parse manifest JSON: " +
                    types::invalid_type(*json, types::record_short_text<RawManifest>()));
    auto manifest = types::read<RawManifest>(*json);
    if (!manifest.ok()) return fail("Failed to parse manifest JSON: " + manifest.error());
    if (!manifest->linux_entry) return fail("No download URL for this platform in manifest");
    return UpdateManifest{manifest->version, manifest->linux_entry->download_url, manifest->release_notes};
}

}  // namespace commands::telemetry
