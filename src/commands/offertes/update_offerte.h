// `update_offerte`: saves the edited header and the complete new line list
// of a concept quote, with totals computed from the lines.
#pragma once

#include <tuple>
#include <vector>

#include "database/database.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

inline constexpr const char* kOnlyConceptEditable = "Alleen concept-offertes kunnen worden bewerkt.";

struct UpdateOfferteRequest {
    types::Offerte offerte{};
    std::vector<types::OfferteLine> lines{};
};

// Of the sent record only the id and the editable header fields (relation,
// contact, dates, texts, notes) are used; number, company, status, invoice
// link, archive state and creation time stay as stored. Every line is
// replaced. All or nothing.
ledgrin::Status update_offerte(database::DatabaseState& state, const UpdateOfferteRequest& request);

}  // namespace commands::offertes

template <>
struct types::RecordInfo<commands::offertes::UpdateOfferteRequest> {
    using R = commands::offertes::UpdateOfferteRequest;
    static constexpr const char* name = "UpdateOfferteRequest";
    static constexpr auto fields = std::make_tuple(field("offerte", &R::offerte), field("lines", &R::lines));
};
