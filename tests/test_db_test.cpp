#include <gtest/gtest.h>

#include "support/test_db.h"

TEST(TestDbFixture, OpensAMigratedDatabaseWithTheCompanyAndCategories) {
    testing_support::TestApp t;
    testing_support::TestDb db(t);
    EXPECT_EQ(db.query("SELECT name FROM companies")[0][0], "Testbedrijf");
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM pragma_table_info('companies')")[0][0], "31");
    EXPECT_EQ(db.query("SELECT COUNT(*) FROM expense_categories WHERE company_id = '00000000-0000-0000-0000-000000000001'")[0][0], "7");
}
