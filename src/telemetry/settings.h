// Settings of the product's web services, read from the environment so a
// test (or a private deployment) can put other values in place.
#pragma once

#include <string>

#include "util/result.h"

namespace telemetry {

// The product's web site: base of the update manifest and the telemetry
// endpoint. LEDGRIN_SITE_URL overrides it; plain http:// is accepted only
// for loopback hosts.
inline constexpr const char* kDefaultSiteUrl = "https://ledgrin.nl";
ledgrin::Result<std::string> site_url();

// The key sent with every upload: LEDGRIN_TELEMETRY_KEY when it holds 32
// lower-case hexadecimal digits, else the built-in default. Never logged.
std::string telemetry_key();

}  // namespace telemetry
