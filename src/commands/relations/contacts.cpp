/*
 * Lists, creates, changes and deletes the contacts of a relation. Create and update both trim and
 * check the names before they go to the database. Both also clear the primary flag on the
 * relation's other contacts when the saved one is primary, in the same transaction. Deleting first
 * looks for documents that refer to the contact and refuses while there are any.
 */
#include "commands/relations/contacts.h"

#include "commands/gone_records.h"
#include "database/row_reader.h"
#include "database/row_writer.h"
#include "util/clock.h"
#include "util/uuid.h"

namespace commands::relations {

using ledgrin::Err;
using ledgrin::Ok;
using ledgrin::Result;
using types::BusinessContact;

namespace {

// Trims both names, checking the first name before the last.
Result<BusinessContact> with_trimmed_names(const BusinessContact& contact) {
    // Works on a copy, so the other fields pass through untouched. A name left empty after
    // trimming ends the call with an error, and neither write then reaches the database.
    BusinessContact out = contact;
    LEDGRIN_TRY(out.first_name, types::require_non_empty(contact.first_name, "Voornaam"));
    LEDGRIN_TRY(out.last_name, types::require_non_empty(contact.last_name, "Achternaam"));
    return out;
}

}  // namespace

Result<std::vector<BusinessContact>> get_business_contacts(database::DatabaseState& state,
                                                           const std::string& business_id) {
    return state.with_db([&](db::Connection& conn) -> Result<std::vector<BusinessContact>> {
        LEDGRIN_TRY(auto stmt, conn.prepare("SELECT " + db::column_list<BusinessContact>() +
                                            " FROM business_contacts WHERE business_id = ?1"
                                            " ORDER BY is_primary DESC, last_name, first_name"));
        stmt.bind(1, business_id);
        return db::read_rows<BusinessContact>(stmt);
    });
}

Result<BusinessContact> create_business_contact(database::DatabaseState& state, const BusinessContact& contact) {
    LEDGRIN_TRY(BusinessContact stored, with_trimmed_names(contact));
    return state.with_db([&](db::Connection& conn) -> Result<BusinessContact> {
        // Id and creation time are set here and replace whatever the request carried; the returned
        // record tells the caller the new id.
        stored.id = util::new_uuid_v4();
        stored.created_at = util::rfc3339_utc_now();
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Clearing comes before the insert, as it would otherwise reset the new row as well. With
        // A primary and B created as primary, A goes to 0 and B is stored with 1; B created
        // without the flag leaves A alone.
        if (stored.is_primary) {
            LEDGRIN_TRY(auto clear, conn.prepare("UPDATE business_contacts SET is_primary = 0 WHERE business_id = ?1"));
            clear.bind(1, stored.business_id);
            LEDGRIN_CHECK(clear.run());
        }
        LEDGRIN_CHECK(db::insert_row(conn, "business_contacts", stored));
        LEDGRIN_CHECK(tx.commit());
        return stored;
    });
}

Result<BusinessContact> update_business_contact(database::DatabaseState& state, const BusinessContact& contact) {
    LEDGRIN_TRY(BusinessContact sent, with_trimmed_names(contact));
    return state.with_db([&](db::Connection& conn) -> Result<BusinessContact> {
        LEDGRIN_TRY(auto tx, db::Transaction::begin(conn));
        // Taking the flag away touches no other contact, so a relation can end up without a
        // primary one.
        if (sent.is_primary) {
            // The update never moves a contact to another relation, so the
            // flags to clear are those of the relation it is stored under,
            // whatever business_id the request carries.
            LEDGRIN_TRY(auto clear, conn.prepare("UPDATE business_contacts SET is_primary = 0 WHERE business_id = "
                                                 "(SELECT business_id FROM business_contacts WHERE id = ?1) "
                                                 "AND id <> ?1"));
            clear.bind(1, sent.id);
            LEDGRIN_CHECK(clear.run());
        }
        LEDGRIN_TRY(auto update, conn.prepare("UPDATE business_contacts SET gender = ?1, first_name = ?2, "
                                              "middle_name = ?3, last_name = ?4, role = ?5, email = ?6, phone = ?7, "
                                              "is_primary = ?8, receives_invoices = ?9, notes = ?10 WHERE id = ?11"));
        update.bind_all(sent.gender, sent.first_name, sent.middle_name, sent.last_name, sent.role, sent.email,
                        sent.phone, sent.is_primary, sent.receives_invoices, sent.notes, sent.id);
        // For an id that is gone the clearing above matched nothing either, since its subquery
        // gives NULL.
        LEDGRIN_CHECK(update_stored(conn, update, kContactGone));
        LEDGRIN_CHECK(tx.commit());
        // The record returned is the one sent, with trimmed names, and is not read back: its
        // business_id and created_at are the request's, while the row keeps its own.
        return sent;
    });
}

ledgrin::Status delete_business_contact(database::DatabaseState& state, const std::string& id) {
    return state.with_db([&](db::Connection& conn) -> ledgrin::Status {
        // Credit notes count too: they block the delete just the same.
        LEDGRIN_TRY(auto check, conn.prepare("SELECT EXISTS (SELECT 1 FROM invoices WHERE contact_id = ?1)"
                                             " OR EXISTS (SELECT 1 FROM offertes WHERE contact_id = ?1)"
                                             " OR EXISTS (SELECT 1 FROM credit_notes WHERE contact_id = ?1)"));
        check.bind(1, id);
        LEDGRIN_TRY(const bool row, check.step());
        // The SELECT yields a row holding 0 or 1 in either case, so the value decides and not the
        // presence of the row.
        if (row && check.int64(0) != 0) return Err(kContactInUse);
        LEDGRIN_TRY(auto del, conn.prepare("DELETE FROM business_contacts WHERE id = ?1"));
        del.bind(1, id);
        // The number of deleted rows is not looked at: an id with neither a contact nor documents
        // passes the check and answers Ok.
        LEDGRIN_CHECK(del.run());
        return Ok();
    });
}

}  // namespace commands::relations
