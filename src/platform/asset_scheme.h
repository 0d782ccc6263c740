// Serves the embedded page under ledgrin://app/ from memory.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/assets.h"

namespace platform {

// Registers the scheme on the context, marked secure and CORS-enabled so
// module scripts and fetch() of the page's own files work as on https.
// The table must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const shell::AssetTable* assets);

}  // namespace platform
