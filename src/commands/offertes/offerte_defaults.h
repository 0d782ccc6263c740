// The default introduction and closing texts that the quote editor offers
// for a new quote, kept in the company record.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "database/database.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

struct OfferteDefaults {
    types::OptText intro_text{};
    types::OptText outro_text{};
};

// Without a company row: "Query returned no rows".
ledgrin::Result<OfferteDefaults> get_offerte_defaults(database::DatabaseState& state);

// Writes both texts as sent; an absent one clears its default, so the editor
// offers the built-in text, while an empty one is kept and offered empty.
// Nothing is trimmed. Without a company row: kCompanyGone.
ledgrin::Status update_offerte_defaults(database::DatabaseState& state, const std::optional<std::string>& intro_text,
                                        const std::optional<std::string>& outro_text);

}  // namespace commands::offertes

template <>
struct types::RecordInfo<commands::offertes::OfferteDefaults> {
    using R = commands::offertes::OfferteDefaults;
    static constexpr const char* name = "OfferteDefaults";
    static constexpr bool write_only = true;
    static constexpr auto fields =
        std::make_tuple(field("intro_text", &R::intro_text), field("outro_text", &R::outro_text));
};
