// Onboarding: whether a data folder is set up, and setting up a new one with
// the user's own company. The link to the data folder lives in config.json in
// the per-user configuration folder.
//
// These commands run as tasks on the runtime. They use connections of their
// own and never touch the managed database state: the new database becomes
// the active one when the page next calls reinitialize_database.
#pragma once

#include <optional>
#include <string>

#include "types/json.h"
#include "util/result.h"

namespace app {
class AppHandle;
}

namespace commands::data_folder {

// The content of config.json.
struct OnboardingConfig {
    std::string data_path;
    bool initialized = false;
};

// The company details entered during onboarding.
struct OnboardingCompany {
    std::string name;
    std::optional<std::string> kvk_number;
    std::optional<std::string> vat_number;
    std::optional<std::string> iban;
    std::optional<std::string> address;
    std::optional<std::string> email;
    std::optional<std::string> phone;
};

// `check_onboarding`: the stored configuration when it is initialised and its
// folder holds a database with a company; null when nothing is set up (no
// configuration, not initialised, a database without a company). A folder
// the configuration names whose database can't be opened is an error that
// says, in Dutch, which folder and why.
ledgrin::Result<std::optional<OnboardingConfig>> check_onboarding(const app::AppHandle& app);

// `initialize_onboarding`: creates the data folder, its database with the
// company and the default expense categories, and then writes config.json.
ledgrin::Status initialize_onboarding(const app::AppHandle& app, const std::string& data_path,
                                      const OnboardingCompany& company);

// Refuses a data folder path that is empty, relative or holds U+0000.
ledgrin::Status check_data_path(const std::string& data_path);

// Writes config.json (initialised, pointing at data_path) atomically, creating
// the configuration folder. Failures are logged with their context.
ledgrin::Status write_config(const app::AppHandle& app, const std::string& data_path);

}  // namespace commands::data_folder

template <>
struct types::RecordInfo<commands::data_folder::OnboardingConfig> {
    using R = commands::data_folder::OnboardingConfig;
    static constexpr const char* name = "OnboardingConfig";
    static constexpr auto fields = std::make_tuple(field("data_path", &R::data_path),
                                                   field("initialized", &R::initialized));
};

template <>
struct types::RecordInfo<commands::data_folder::OnboardingCompany> {
    using R = commands::data_folder::OnboardingCompany;
    static constexpr const char* name = "OnboardingCompany";
    static constexpr auto fields = std::make_tuple(
        field("name", &R::name), field("kvk_number", &R::kvk_number), field("vat_number", &R::vat_number),
        field("iban", &R::iban), field("address", &R::address), field("email", &R::email),
        field("phone", &R::phone));
};
