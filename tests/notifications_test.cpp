/*
 * Checks which invoices get_invoice_notifications answers for a number of days ahead, and with
 * what day count and amount. The tests store invoices and credit notes through the fixture and run
 * the command; reminders() flattens each record into one string, so a whole answer is compared at
 * once, order included. The day count runs from the fixture clock's local date to the due date and
 * is negative once that date has passed.
 */
#include <gtest/gtest.h>

#include "support/document_fixture.h"

namespace {

using testing_support::DocumentTest;
using testing_support::utc;
using types::Json;
using types::OJson;

struct NotificationTest : DocumentTest {
    // The credit note starts as a draft, so a second command has to mark it sent before it lowers
    // the invoice's amount.
    void sent_credit(const std::string& invoice_id, int64_t cents) {
        const OJson note = credit(invoice_id, cents);
        ok("update_credit_note_status", {{"creditNoteId", note.at("id").get<std::string>()}, {"status", "sent"}});
    }

    // "number days amount overdue" per reminder, in the order answered.
    std::vector<std::string> reminders(int32_t days) {
        std::vector<std::string> out;
        for (const auto& n : ok("get_invoice_notifications", {{"daysBeforeDue", days}})) {
            EXPECT_EQ(n.at("invoice_id").get<std::string>(), "id-" + n.at("invoice_number").get<std::string>());
            out.push_back(n.at("invoice_number").get<std::string>() + " " + n.at("due_date").get<std::string>() + " " +
                          std::to_string(n.at("days_until_due").get<int64_t>()) + " " +
                          std::to_string(n.at("amount").get<int64_t>()) +
                          (n.at("is_overdue").get<bool>() ? " overdue" : ""));
        }
        return out;
    }
};

}  // namespace

TEST_F(NotificationTest, ListsSentInvoicesDueWithinTheDaysOrPastDueWithTheirOutstandingAmount) {
    // Today is 15 June 2025 (local).
    const std::string partly = add_invoice("A", "sent", "2025-06-01", "2025-06-18", 12100);
    sent_credit(partly, 2100);
    credit(partly, 5000);  // a draft lowers nothing
    // B, C, D and E sit on the edges: one day late, due today, exactly 7 days ahead and 8 days
    // ahead.
    add_invoice("B", "sent", "2025-06-01", "2025-06-14", 5000);
    add_invoice("C", "sent", "2025-06-01", "2025-06-15", 5000);
    add_invoice("D", "sent", "2025-06-01", "2025-06-22", 5000);
    add_invoice("E", "sent", "2025-06-01", "2025-06-23", 5000);
    // The two sent credits, 6000 + 4000, cover the full 10000, so nothing is outstanding and F
    // gets no reminder.
    const std::string full = add_invoice("F", "sent", "2025-06-01", "2025-06-10", 10000);
    sent_credit(full, 6000);
    sent_credit(full, 4000);
    add_invoice("G", "paid", "2025-06-01", "2025-06-01", 5000);
    add_invoice("H", "draft", "2025-06-01", "2025-06-01", 5000);
    add_invoice("I", "overdue", "2025-06-01", "2025-06-01", 5000);
    add_invoice("K", "sent", "2019-12-01", "2020-01-01", 7500);
    // SQLite reads this as a date, but it isn't a whole day; the row is left
    // out and the others are still listed.
    add_invoice("L", "sent", "2025-06-01", "2025-06-12 12:00", 5000);
    add_invoice("M", "sent", "2025-06-01", "later", 5000);

    const std::vector<std::string> due_today = {"K 2020-01-01 -1992 7500 overdue", "B 2025-06-14 -1 5000 overdue",
                                                "C 2025-06-15 0 5000"};
    struct Case {
        int32_t days;
        std::vector<std::string> expected;
    };
    std::vector<std::string> week = due_today;
    week.insert(week.end(), {"A 2025-06-18 3 10000", "D 2025-06-22 7 5000"});
    // A negative limit acts as 0. Taken literally, -5 would drop B at -1 and C at 0.
    const std::vector<Case> cases = {{0, due_today}, {-5, due_today}, {7, week}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(reminders(c.days), c.expected);
    }
    // One day more than a week lets in E, due on 23 June.
    EXPECT_EQ(reminders(8).size(), 6u);
}

TEST_F(NotificationTest, DaysCountFromTheLocalCalendarDate) {
    // 00:30 local on 10 March in Amsterdam; the UTC date is still 9 March.
    clock.set(utc("2025-03-09T23:30:00Z"));
    add_invoice("A", "sent", "2025-03-01", "2025-03-09", 5000);
    add_invoice("B", "sent", "2025-03-01", "2025-03-10", 5000);
    EXPECT_EQ(reminders(0), (std::vector<std::string>{"A 2025-03-09 -1 5000 overdue", "B 2025-03-10 0 5000"}));
}

TEST_F(NotificationTest, ALimitBeyondTheWritableCalendarIsRefused) {
    // The refusal doesn't depend on stored invoices, as this test adds none.
    EXPECT_EQ(error("get_invoice_notifications", {{"daysBeforeDue", 2147483647}}), "Invalid date calculation");
    EXPECT_EQ(reminders(2000000).size(), 0u);  // year 7500 still counts
    EXPECT_EQ(types::dump(ok("get_invoice_notifications", {{"daysBeforeDue", 7}})), "[]");
}

TEST_F(NotificationTest, RecordIsWrittenWithItsKeysInOrder) {
    add_invoice("A", "sent", "2025-06-01", "2025-06-16", 5000);
    // Comparing the dumped text pins the key order, which reading the values key by key wouldn't
    // show.
    EXPECT_EQ(types::dump(ok("get_invoice_notifications", {{"daysBeforeDue", 7}})),
              "[{\"invoice_id\":\"id-A\",\"invoice_number\":\"A\",\"due_date\":\"2025-06-16\",\"days_until_due\":1,"
              "\"is_overdue\":false,\"amount\":5000}]");
}
