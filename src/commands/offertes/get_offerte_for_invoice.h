// `get_offerte_for_invoice`: the quote an invoice was made from, if any.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "database/database.h"
#include "types/json.h"
#include "util/result.h"

namespace commands::offertes {

struct OfferteOrigin {
    std::string offerte_id{};
    std::string offerte_number{};
};

// Absent for an invoice that no quote links to.
ledgrin::Result<std::optional<OfferteOrigin>> get_offerte_for_invoice(database::DatabaseState& state,
                                                                      const std::string& invoice_id);

}  // namespace commands::offertes

template <>
struct types::RecordInfo<commands::offertes::OfferteOrigin> {
    using R = commands::offertes::OfferteOrigin;
    static constexpr const char* name = "OfferteOrigin";
    static constexpr bool write_only = true;
    static constexpr auto fields =
        std::make_tuple(field("offerte_id", &R::offerte_id), field("offerte_number", &R::offerte_number));
};
