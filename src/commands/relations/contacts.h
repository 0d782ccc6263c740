// Contact persons of a relation (`business_contacts`). A relation has at
// most one primary contact: storing a contact as primary clears the flag on
// the other contacts of the same relation, in the same transaction.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::relations {

inline constexpr const char* kContactInUse =
    "Dit contact kan niet worden verwijderd omdat er nog facturen of offertes aan gekoppeld zijn.";

// `get_business_contacts`: the primary contact first, then by last and first
// name in byte order.
ledgrin::Result<std::vector<types::BusinessContact>> get_business_contacts(database::DatabaseState& state,
                                                                           const std::string& business_id);

// `create_business_contact`: refuses empty names ("Voornaam …", then
// "Achternaam … mag niet leeg zijn.") before looking at the database; stores
// the trimmed names with a fresh id and creation time and answers the stored
// record.
ledgrin::Result<types::BusinessContact> create_business_contact(database::DatabaseState& state,
                                                                const types::BusinessContact& contact);

// `update_business_contact`: the same name checks; `business_id` and
// `created_at` keep their stored values. Answers the sent record with the
// trimmed names. A contact person no longer stored is refused with
// kContactGone, and nothing is stored.
ledgrin::Result<types::BusinessContact> update_business_contact(database::DatabaseState& state,
                                                                const types::BusinessContact& contact);

// `delete_business_contact`: refused with kContactInUse while an invoice, quote or
// credit note names the contact. An id that matches no row succeeds.
ledgrin::Status delete_business_contact(database::DatabaseState& state, const std::string& id);

}  // namespace commands::relations
