// What one exported document is made of: its records as read from the
// database, the company's render settings, and the step that turns them into
// the markup of the company's design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "types/records.h"

namespace pdf {

struct InvoiceRenderData {
    types::Company company;
    types::Business business;
    types::Invoice invoice;
    std::vector<types::InvoiceLine> lines;     // in created_at order
    std::optional<std::string> contact_name;  // the invoice's own contact
};

struct CreditNoteRenderData {
    types::Company company;
    types::Business business;
    types::CreditNote credit_note;
    std::string original_invoice_number;
    std::string original_invoice_date;     // "YYYY-MM-DD" as stored
    std::vector<types::InvoiceLine> lines;  // the credit note's lines as invoice lines
    std::optional<std::string> contact_name;
};

struct OfferteRenderData {
    types::Offerte offerte;  // with its effective status
    types::Company company;
    types::Business business;
    std::optional<std::string> contact_name;
    std::vector<types::OfferteLine> lines;
};

struct Logo {
    std::string path;                   // as stored in the company record
    std::optional<std::string> format;  // "png", "jpg", ... when the extension does not tell
};

struct RenderSettings {
    std::string primary_color;
    std::string secondary_color;
    std::string accent_color;
    std::string template_name;
    std::optional<Logo> logo;
};

// The company's colours and design, each default replacing only an absent
// value ("#3b82f6", "#1e293b", "#10b981", "modern"), with the logo found for it.
RenderSettings render_settings_for(const types::Company& company, std::optional<Logo> logo);

std::vector<types::InvoiceLine> credit_note_lines_as_invoice_lines(const std::vector<types::CreditNoteLine>& lines);

// The markup of one document in the design of `settings`. `font_family` is the
// Typst family of the company's invoice font when its files are loaded.
std::string invoice_typst(const InvoiceRenderData& data, const RenderSettings& settings,
                          const std::optional<std::string>& font_family);
std::string credit_note_typst(const CreditNoteRenderData& data, const RenderSettings& settings,
                              const std::optional<std::string>& font_family);
std::string offerte_typst(const OfferteRenderData& data, const RenderSettings& settings,
                          const std::optional<std::string>& font_family);

}  // namespace pdf
