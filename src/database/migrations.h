// The schema steps that bring a database of any earlier layout up to date,
// run at every opening. They never fail the opening and log nothing.
//
// No schema version is stored: each step probes the schema itself and acts
// only on what is missing. A probe that fails counts as "missing".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "database/sqlite.h"
#include "util/result.h"

namespace database {

void run_schema_steps(db::Connection& conn);

bool has_table(db::Connection& conn, std::string_view table);
bool has_column(db::Connection& conn, std::string_view table, std::string_view column);

// A column that a step adds with ALTER TABLE ... ADD COLUMN.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* definition;  // type and constraints
};
std::string add_column_sql(const AddedColumn& c);

// The first four steps; onboarding checks the same columns in a database
// that already has its tables.
inline constexpr std::array<AddedColumn, 4> kEarlyColumns{{
    {"invoices", "sent_at", "TEXT"},
    {"business_contacts", "gender", "TEXT CHECK (gender IN ('male', 'female', 'other'))"},
    {"business_contacts", "middle_name", "TEXT"},
    {"business_contacts", "receives_invoices", "BOOLEAN NOT NULL DEFAULT 0"},
}};

struct DefaultCategory {
    const char* key;  // the fixed key an expense may hold in place of the name
    const char* name;
    const char* description;
};

// The expense categories every company starts with, in this order; the one
// table of the fixed category keys and the names they stand for.
inline constexpr std::array<DefaultCategory, 7> kDefaultCategories{{
    {"office", "Kantoorbenodigdheden", "Kantoor- en administratiekosten"},
    {"travel", "Reiskosten", "Reis en vervoer"},
    {"software", "Software & Abonnementen", "Software, apps en online diensten"},
    {"marketing", "Marketing & Advertenties", "Marketing en reclame uitgaven"},
    {"equipment", "Apparatuur", "Computers en randapparatuur"},
    {"professional_services", "Professionele diensten", "Consultancy en zakelijke diensten"},
    {"other", "Overig", "Overige bedrijfskosten"},
}};

// Inserts one category with a new id unless the company already has one of
// that name (a skipped row is no error).
ledgrin::Status insert_default_category(db::Connection& conn, const std::string& company_id,
                                        const DefaultCategory& category);

}  // namespace database
