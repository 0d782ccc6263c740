// The twelve document designs, each the Typst markup of one file in
// designs/invoice/ (invoices and credit notes) or designs/offerte/, compiled
// into the program at build time. «name» marks a slot that the templates fill;
// every other character is literal.
//
// Studio (both kinds): the coloured band closes the flow after flexible space
// instead of being placed over it, so with many lines it moves on rather than
// covering the totals.
#pragma once

namespace pdf::designs {

extern const char* const kInvoiceModern;
extern const char* const kInvoiceClassic;
extern const char* const kInvoiceMinimal;
extern const char* const kInvoiceBold;
extern const char* const kInvoiceStudio;
extern const char* const kInvoiceFooter;

extern const char* const kOfferteModern;
extern const char* const kOfferteClassic;
extern const char* const kOfferteMinimal;
extern const char* const kOfferteBold;
extern const char* const kOfferteStudio;
extern const char* const kOfferteFooter;

}  // namespace pdf::designs
