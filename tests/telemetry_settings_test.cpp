#include <gtest/gtest.h>

#include "commands/telemetry/updater.h"
#include "support/loopback_http.h"
#include "telemetry/settings.h"

using testing_support::ScopedEnv;

TEST(TelemetrySettingsTest, SiteAddressIsHttpsOrPlainHttpOnlyForLoopbackHosts) {
    struct Case {
        std::optional<std::string> setting;
        std::optional<std::string> site;  // none: refused
    };
    const std::vector<Case> cases = {
        {std::nullopt, "https://ledgrin.nl"},
        {"", "https://ledgrin.nl"},
        {"https://example.org/", "https://example.org"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://127.1.2.3:8080", "http://127.1.2.3:8080"},
        {"http://localhost:3000/base//", "http://localhost:3000/base"},
        {"http://[::1]:4000", "http://[::1]:4000"},
        {"http://example.org", std::nullopt},
        {"http://127.0.0.1.example.org", std::nullopt},
        {"http://localhost.example.org", std::nullopt},
        {"http://10.0.0.1", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"https://example.org/?q=1", std::nullopt},
        {"https://example.org/#top", std::nullopt},
        {"not an address", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("(unset)"));
        ScopedEnv env{"LEDGRIN_SITE_URL", c.setting};
        auto site = telemetry::site_url();
        if (c.site) {
            ASSERT_TRUE(site.ok()) << site.error();
            EXPECT_EQ(*site, *c.site);
        } else {
            ASSERT_FALSE(site.ok()) << *site;
            EXPECT_EQ(site.error().rfind("LEDGRIN_SITE_URL: ", 0), 0u) << site.error();
        }
    }
}

TEST(TelemetrySettingsTest, RefusedSiteWithAPasswordIsNotEchoedAndNothingIsFetched) {
    ScopedEnv env{"LEDGRIN_SITE_URL", std::string("https://user:secret@example.org")};
    auto site = telemetry::site_url();
    ASSERT_FALSE(site.ok());
    EXPECT_EQ(site.error().find("secret"), std::string::npos) << site.error();

    ScopedEnv plain{"LEDGRIN_SITE_URL", std::string("http://example.org")};
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(commands::telemetry::check_for_update());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Updater] Failed to fetch manifest: LEDGRIN_SITE_URL: http://example.org: only https:// addresses are "
              "allowed (plain http:// only for loopback hosts)\n");
}

TEST(TelemetrySettingsTest, TelemetryKeySettingIsUsedOnlyWhenItIsThirtyTwoLowerCaseHexDigits) {
    const std::string built_in = [] {
        ScopedEnv env{"LEDGRIN_TELEMETRY_KEY", std::nullopt};
        return telemetry::telemetry_key();
    }();
    ASSERT_EQ(built_in.size(), 32u);
    EXPECT_EQ(built_in.find_first_not_of("0123456789abcdef"), std::string::npos);

    const std::string valid = "00112233445566778899aabbccddeeff";
    for (const auto& [setting, key] : std::vector<std::pair<std::string, std::string>>{
             {valid, valid},
             {"00112233445566778899AABBCCDDEEFF", built_in},
             {valid.substr(1), built_in},
             {valid + "0", built_in},
             {valid.substr(2) + "\r\n", built_in},
         }) {
        ScopedEnv env{"LEDGRIN_TELEMETRY_KEY", setting};
        EXPECT_EQ(telemetry::telemetry_key(), key) << setting;
    }
}
