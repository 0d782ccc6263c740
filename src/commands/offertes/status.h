// The status values of an offerte; the page names the same ones in
// `OfferteEffectiveStatus` (ui/src/lib/types.ts). kVerlopen is never stored:
// it is the effective status of a sent offerte after its last valid day.
#pragma once

namespace commands::offertes {

struct OfferteStatus {
    static constexpr const char* kConcept = "concept";
    static constexpr const char* kVerstuurd = "verstuurd";
    static constexpr const char* kGeaccepteerd = "geaccepteerd";
    static constexpr const char* kAfgewezen = "afgewezen";
    static constexpr const char* kVerlopen = "verlopen";
};

}  // namespace commands::offertes
