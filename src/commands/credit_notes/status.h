// The status values of a credit note; the page names the same ones in
// `CreditNoteStatusValue` (ui/src/lib/types.ts).
#pragma once

namespace commands::credit_notes {

struct CreditNoteStatus {
    static constexpr const char* kDraft = "draft";
    static constexpr const char* kSent = "sent";
};

}  // namespace commands::credit_notes
