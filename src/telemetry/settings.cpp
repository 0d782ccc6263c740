/*
 * Picks the address and the key for uploads from the environment, with built-in defaults. The
 * address comes as a Result that the caller must check, while a malformed key gives way to the
 * default without any message.
 */
#include "telemetry/settings.h"

#include <cstdlib>
#include <string_view>

#include "util/http.h"

namespace telemetry {

namespace {

constexpr std::string_view kDefaultTelemetryKey = "3f9c2a7d5e8b41c6a0d4e7f1b2c5a8d9";

bool is_key(std::string_view v) {
    if (v.size() != 32) return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

ledgrin::Result<std::string> site_url() { return util::http::base_url_setting("LEDGRIN_SITE_URL", kDefaultSiteUrl); }

std::string telemetry_key() {
    const char* v = std::getenv("LEDGRIN_TELEMETRY_KEY");
    if (v && is_key(v)) return v;
    return std::string(kDefaultTelemetryKey);
}

}  // namespace telemetry
