// The update check: fetches the manifest the product's site publishes and
// answers the entry for this platform. It keeps no state and compares no
// versions (the page does). Every failure is one line on standard error
// and the answer null.
#pragma once

#include <optional>
#include <string>

#include "types/json.h"

namespace commands::telemetry {

inline constexpr std::size_t kManifestLimit = 10 * 1024 * 1024;

struct PlatformAsset {
    std::string download_url;
};

// The manifest, "/bin/latest.json" of the site. Every platform entry must
// be well formed, though only this platform's is used.
struct RawManifest {
    std::string version;
    std::optional<PlatformAsset> windows;
    std::optional<PlatformAsset> macos;
    std::optional<PlatformAsset> linux_entry;  // key "linux"
    std::optional<std::string> release_notes;
};

struct UpdateManifest {
    std::string version;
    std::string download_url;
    std::optional<std::string> release_notes;
};

// `check_for_update`. Blocks for up to 15 s: the command table runs it off
// the command thread.
std::optional<UpdateManifest> check_for_update();

}  // namespace commands::telemetry

template <>
struct types::RecordInfo<commands::telemetry::PlatformAsset> {
    static constexpr const char* name = "PlatformAsset";
    static constexpr auto fields =
        std::make_tuple(types::field("download_url", &commands::telemetry::PlatformAsset::download_url));
};

template <>
struct types::RecordInfo<commands::telemetry::RawManifest> {
    using M = commands::telemetry::RawManifest;
    static constexpr const char* name = "RawManifest";
    static constexpr auto fields =
        std::make_tuple(types::field("version", &M::version), types::field("windows", &M::windows),
                        types::field("macos", &M::macos), types::field("linux", &M::linux_entry),
                        types::field("release_notes", &M::release_notes));
};

template <>
struct types::RecordInfo<commands::telemetry::UpdateManifest> {
    using M = commands::telemetry::UpdateManifest;
    static constexpr const char* name = "UpdateManifest";
    static constexpr auto fields =
        std::make_tuple(types::field("version", &M::version), types::field("download_url", &M::download_url),
                        types::field("release_notes", &M::release_notes));
};
