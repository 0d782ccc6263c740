// An open database for command tests: a data folder with ledgrin.db built
// from the base schema, the company row, the default categories, config.json
// pointing at it, and the database opened (schema steps run) into the app's
// managed state — as after onboarding and reinitialize_database.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/db_rows.h"
#include "support/test_support.h"

namespace testing_support {

inline constexpr const char* kCompanyId = "00000000-0000-0000-0000-000000000001";

struct TestDb {
    // Opens the database into t.app.database(); fails the test on error.
    explicit TestDb(TestApp& t);
    TestApp& t;
    std::filesystem::path data_dir;
    std::filesystem::path db_file() const { return data_dir / "ledgrin.db"; }

    // Runs SQL on the managed connection (fixtures); fails the test on error.
    void exec(std::string_view sql);
    Rows query(std::string_view sql);
};

}  // namespace testing_support
