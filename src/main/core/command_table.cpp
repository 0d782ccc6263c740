#include "main/core/command_table.h"

#include "commands/businesses.h"
#include "commands/company.h"
#include "commands/contacts.h"
#include "commands/create_business.h"
#include "commands/delete_business.h"
#include "commands/file_management.h"
#include "commands/get_logo_base64.h"
#include "commands/onboarding.h"
#include "commands/update_business.h"
#include "commands/use_existing_database.h"
#include "database/database.h"
#include "main/core/params.h"

namespace shell {

namespace {

ledgrin::Status reinitialize(const app::AppHandle& app, database::DatabaseState& state) {
    return database::reinitialize_database(app, state);
}

}  // namespace

std::vector<CommandEntry> command_table() {
    return {
        // Data store, data folder and attachments.
        command("check_onboarding", Mode::Async, &commands::onboarding::check_onboarding, App{}),
        command("initialize_onboarding", Mode::Async, &commands::onboarding::initialize_onboarding, App{},
                Req<std::string>{"dataPath"}, Req<commands::onboarding::OnboardingCompany>{"company"}),
        command("use_existing_database", Mode::Async, &commands::use_existing_database::use_existing_database, App{},
                Req<std::string>{"dataPath"}),
        command("reinitialize_database", Mode::Sync, &reinitialize, App{}, Db{}),
        command("copy_attachment", Mode::Async, &commands::file_management::copy_attachment, App{},
                Req<std::string>{"sourcePath"}),
        command("get_attachment_path", Mode::Async, &commands::file_management::get_attachment_path, App{},
                Req<std::string>{"relativePath"}),
        command("delete_attachment", Mode::Async, &commands::file_management::delete_attachment, App{},
                Req<std::string>{"relativePath"}),
        command("get_logo_base64", Mode::Async, &commands::get_logo_base64::get_logo_base64, App{},
                Req<std::string>{"relativePath"}),

        // Company profile, relations and contact persons.
        command("get_company", Mode::Sync, &commands::company::get_company, Db{}),
        command("update_company", Mode::Sync, &commands::company::update_company, Db{},
                Req<types::Company>{"company"}),
        command("get_businesses", Mode::Sync, &commands::businesses::get_businesses, Db{}),
        command("create_business", Mode::Sync, &commands::create_business::create_business, Db{},
                Req<types::Business>{"business"}),
        command("update_business", Mode::Sync, &commands::update_business::update_business, Db{},
                Req<types::Business>{"business"}),
        command("delete_business", Mode::Sync, &commands::delete_business::delete_business, Db{},
                Req<std::string>{"id"}),
        command("get_business_contacts", Mode::Sync, &commands::contacts::get_business_contacts, Db{},
                Req<std::string>{"businessId"}),
        command("create_business_contact", Mode::Sync, &commands::contacts::create_business_contact, Db{},
                Req<types::BusinessContact>{"contact"}),
        command("update_business_contact", Mode::Sync, &commands::contacts::update_business_contact, Db{},
                Req<types::BusinessContact>{"contact"}),
        command("delete_business_contact", Mode::Sync, &commands::contacts::delete_business_contact, Db{},
                Req<std::string>{"id"}),

        // Invoices and credit notes.

        // Quotes.

        // Expenses.

        // PDF documents.

        // Reports and dashboard.

        // Update check and telemetry.
    };
}

}  // namespace shell
