// Text helpers that turn stored values into Typst markup: dates, numbers,
// money, colours, and escaping of user text.
//
// Every function is pure and never fails. Whatever they return may be put
// straight into markup: user text can never start markup of its own (code,
// comments, headings, lists, emphasis), only print as typed. Which escaper
// fits depends on where the text lands:
//   - content (between [ and ], or at top level): typst_escape, or
//     typst_escape_multiline for free text whose line breaks must show;
//   - inside a string literal "...": typst_escape_string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "types/records.h"

namespace pdf::format {

// The company's number settings, used exactly as stored (the currency symbol
// is trimmed).
struct NumberFormat {
    std::string decimal_separator;
    std::string thousands_separator;
    std::string currency_symbol;
};

// The company's separators and currency symbol.
NumberFormat number_format_of(const types::Company& company);

// Fills the tokens YYYY, MM and DD of `pattern` with the three parts of a
// "YYYY-MM-DD" date (an RFC 3339 timestamp counts by its date); a date of
// another shape comes back as it is. The result is escaped for content.
std::string format_date(std::string_view date, std::string_view pattern);

// `value` correctly rounded to `decimals` digits, grouped in threes with the
// thousands separator, escaped for content. A value below zero keeps its
// minus sign even when it rounds to zero.
std::string format_number(double value, unsigned decimals, const NumberFormat& fmt);
std::string format_number(double value, unsigned decimals, const types::Company& company);

// A line's quantity as format_number writes it, with every decimal the value
// holds and at least two, so that a printed line multiplies out: 2 -> "2,00",
// 2.5 -> "2,50", 0.125 -> "0,125", 1.23456 -> "1,23456".
std::string format_quantity(double value, const NumberFormat& fmt);
std::string format_quantity(double value, const types::Company& company);

// The trimmed currency symbol followed directly by the amount (cents / 100,
// two decimals), escaped for content: 123456 -> "€1.234,56", -500 -> "€-5,00".
std::string format_currency(int64_t cents, const NumberFormat& fmt);
std::string format_currency(int64_t cents, const types::Company& company);

// A VAT rate as the shortest decimal text that reads back as the same number:
// 21 -> "21", 5.5 -> "5.5".
std::string format_vat_rate(double rate);

// Escapes text for Typst content: the markup characters
// # $ % & * < > @ [ \ ] ^ _ ` { } ~ and / get a backslash, as does the "?" of
// "-?" (a soft hyphen otherwise), and every line start that would open a
// heading, list, enumeration or term is guarded. Line breaks stay as they are.
std::string typst_escape(std::string_view text);

// Free text: escapes every line as typst_escape does; a single line feed
// becomes a forced line break, two line feeds a paragraph break.
std::string typst_escape_multiline(std::string_view text);

// Escapes text for the inside of a Typst string literal: \ and ".
std::string typst_escape_string(std::string_view text);

// "#3b82f6" / "3b82f6" / "#fff" -> "rgb(59, 130, 246)"; anything that is not
// three or six hexadecimal digits after the leading "#"s -> "rgb(0, 0, 0)".
std::string hex_to_typst_rgb(std::string_view colour);

}  // namespace pdf::format
