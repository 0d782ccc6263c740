// `create_offerte_with_lines`: a new concept quote with its lines and the
// next number of its company's year; and that numbering step, which copying
// a quote uses too.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "database/database.h"
#include "database/sqlite.h"
#include "types/json.h"
#include "types/records.h"
#include "util/result.h"

namespace commands::offertes {

struct CreateOfferteInput {
    std::string company_id{};
    std::string business_id{};
    types::OptText contact_id{};
    std::string offerte_date{};
    std::string valid_until{};
    types::OptText subject{};
    types::OptText intro_text{};
    types::OptText outro_text{};
    types::OptText notes{};
};

struct CreateOfferteRequest {
    CreateOfferteInput offerte{};
    std::vector<types::OfferteLine> lines{};
};

// "OFF-<year>-<sequence>", the sequence padded to three digits and written
// in full beyond (OFF-2026-001, OFF-2026-1000). Advances the company's
// counter for the year in the caller's transaction, skipping any number a
// quote of the company already carries, so a counter that lags behind the
// stored quotes can't block every new quote.
ledgrin::Result<std::string> next_offerte_number(db::Connection& conn, const std::string& company_id, int year);

// All or nothing: a refusal or failure leaves no quote, no line and no used
// number behind. The totals are computed from the lines.
ledgrin::Result<types::Offerte> create_offerte_with_lines(database::DatabaseState& state,
                                                          const CreateOfferteRequest& request);

}  // namespace commands::offertes

template <>
struct types::RecordInfo<commands::offertes::CreateOfferteInput> {
    using R = commands::offertes::CreateOfferteInput;
    static constexpr const char* name = "CreateOfferteInput";
    static constexpr auto fields = std::make_tuple(
        field("company_id", &R::company_id), field("business_id", &R::business_id),
        field("contact_id", &R::contact_id), field("offerte_date", &R::offerte_date),
        field("valid_until", &R::valid_until), field("subject", &R::subject), field("intro_text", &R::intro_text),
        field("outro_text", &R::outro_text), field("notes", &R::notes));
};

template <>
struct types::RecordInfo<commands::offertes::CreateOfferteRequest> {
    using R = commands::offertes::CreateOfferteRequest;
    static constexpr const char* name = "CreateOfferteRequest";
    static constexpr auto fields = std::make_tuple(field("offerte", &R::offerte), field("lines", &R::lines));
};
