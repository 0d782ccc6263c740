/*
 * Pins the exact text that the pdf::format functions return for dates, amounts, quantities, VAT
 * rates, free text and colours that go into Typst markup. Most tests walk a table of input and
 * expected output and stream the input into the failure message. The expected values are Typst
 * source and not printed text: a backslash in them is an escape that the engine takes away again.
 * C++ doubles it once more, so "\\#" below stands for the two characters \#. kDutch is the number
 * format that most amount tests share.
 */
#include <gtest/gtest.h>

#include <string>

#include "pdf/format.h"

namespace {

using namespace pdf::format;

// The members go in the order decimal separator, thousands separator, currency symbol. They are
// all texts, so swapping the first two still compiles and turns 1.234,50 into 1,234.50.
const NumberFormat kDutch{",", ".", "€"};

struct DateCase {
    const char* date;
    const char* pattern;
    const char* expected;
};

TEST(PdfFormatDate, FillsPatternAndEscapesTheResult) {
    // The parts of a date are copied as text and not read as numbers, so 2024-1-2 gives 2.1.2024
    // without zeros added. What follows the T is dropped. A date without three parts comes back
    // itself, escaped, whatever the pattern: 2024-3 stays 2024-3. Placeholders count only in
    // capitals, and one may occur twice.
    const DateCase cases[] = {
        {"2024-03-05", "DD-MM-YYYY", "05-03-2024"},
        {"2024-03-05T10:00:00Z", "YYYY/MM/DD", "2024\\/03\\/05"},
        {"2024-3", "DD-MM-YYYY", "2024-3"},
        {"", "DD-MM-YYYY", ""},
        {"2024-03-05", "dd-mm-yyyy", "dd-mm-yyyy"},
        {"2024-03-05", "DD MM YYYY, DD", "05 03 2024, 05"},
        {"2024-1-2", "DD.MM.YYYY", "2.1.2024"},
        // A stored pattern or date can hold markup; it prints as typed.
        {"2024-03-05", "DD #MM [YYYY] // $", "05 \\#03 \\[2024\\] \\/\\/ \\$"},
        {"2024-03-05", "= DD", "\\= 05"},
        {"2024-01-#{x}", "DD-MM-YYYY", "\\#\\{x\\}-01-2024"},
        {"#import x", "DD-MM-YYYY", "\\#import x"},
        {"2024-03-05T10:00:00Z/*", "DD", "05"},
        {"2024-03/*", "DD", "2024-03\\/\\*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_date(c.date, c.pattern), c.expected) << c.date << " / " << c.pattern;
    }
}

struct NumberCase {
    double value;
    unsigned decimals;
    NumberFormat fmt;
    const char* expected;
};

TEST(PdfFormatNumber, RoundsGroupsAndSeparates) {
    // Rounding works on the exact binary value, with ties going to the even digit: 0.125 gives
    // 0,12, 0.375 gives 0,38 and 2.5 without decimals gives 2. The double 1.005 lies just below
    // that decimal, so it gives 1,00. An empty thousands separator turns grouping off. A negative
    // value that rounds to zero keeps its sign, a negative zero does not.
    const NumberCase cases[] = {
        {1234567.891, 2, kDutch, "1.234.567,89"},
        {1234567.891, 2, {",", "", "€"}, "1234567,89"},
        {999.999, 2, kDutch, "1.000,00"},
        {0.125, 2, kDutch, "0,12"},
        {0.375, 2, kDutch, "0,38"},
        {2.5, 0, kDutch, "2"},
        {1.005, 2, kDutch, "1,00"},
        {1234.5, 0, kDutch, "1.234"},
        {123.0, 2, kDutch, "123,00"},
        {123456.0, 1, kDutch, "123.456,0"},
        {1.5, 2, {"", ".", "€"}, "150"},
        {-0.004, 2, kDutch, "-0,00"},
        {-0.0, 2, kDutch, "0,00"},
        {-1234.5, 2, kDutch, "-1.234,50"},
        // Separators are stored texts: markup in them prints as typed.
        {1234.5, 2, {"[", "#", "€"}, "1\\#234\\[50"},
        {1234.5, 2, {",", "/", "€"}, "1\\/234,50"},
        {1234567.0, 2, {",", "//", "€"}, "1\\/\\/234\\/\\/567,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_number(c.value, c.decimals, c.fmt), c.expected) << c.value;
    }
    EXPECT_EQ(format_number(0.5, 5, kDutch), "0,50000");
    // 1e21 is larger than a 64-bit integer can hold, so the digits cannot come from a cast to one.
    EXPECT_EQ(format_number(1e21, 0, kDutch), "1.000.000.000.000.000.000.000");
}

TEST(PdfFormatQuantity, PrintsEveryDecimalItHoldsAndAtLeastTwo) {
    // Two decimals are a minimum here and not a rounding: 2.5 is padded to 2,50, while 0.0625
    // keeps its four. Grouping touches only the digits before the separator, so 1234.125 gives
    // 1.234,125.
    const struct {
        double value;
        NumberFormat fmt;
        const char* expected;
    } cases[] = {
        {2, kDutch, "2,00"},
        {2.5, kDutch, "2,50"},
        {0.125, kDutch, "0,125"},
        {0.0625, kDutch, "0,0625"},
        {1.23456, kDutch, "1,23456"},
        {1.99999, kDutch, "1,99999"},
        {0.00004, kDutch, "0,00004"},
        // The doubles lie just off these decimals: the shortest text that reads back is printed.
        {0.1, kDutch, "0,10"},
        {1.005, kDutch, "1,005"},
        {0.1 + 0.2, kDutch, "0,30000000000000004"},
        {-1.5, kDutch, "-1,50"},
        {-0.125, kDutch, "-0,125"},
        {-0.0, kDutch, "0,00"},
        {1234.125, kDutch, "1.234,125"},
        {1234.125, {".", ",", "$"}, "1,234.125"},
        {1e21, kDutch, "1.000.000.000.000.000.000.000,00"},
        {0, kDutch, "0,00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_quantity(c.value, c.fmt), c.expected) << c.value;
    }
}

// Amounts are whole cents: 123456 gives 1.234,56. The minus sign comes after the symbol. Trimming
// also takes a no-break space, so a symbol of just that leaves the bare amount. The last amount
// needs more than 32 bits.
TEST(PdfFormatCurrency, PutsTrimmedEscapedSymbolBeforeTheAmount) {
    EXPECT_EQ(format_currency(123456, kDutch), "€1.234,56");
    EXPECT_EQ(format_currency(-500, kDutch), "€-5,00");
    EXPECT_EQ(format_currency(0, NumberFormat{",", ".", " € "}), "€0,00");
    EXPECT_EQ(format_currency(100, NumberFormat{".", ",", "$"}), "\\$1.00");
    EXPECT_EQ(format_currency(100, NumberFormat{",", ".", "\u00a0"}), "1,00");
    EXPECT_EQ(format_currency(100, NumberFormat{",", ".", "#{x}"}), "\\#\\{x\\}1,00");
    EXPECT_EQ(format_currency(123456789012, kDutch), "€1.234.567.890,12");
}

// No number format is passed in, so the decimal sign is a point even next to Dutch amounts. Whole
// rates print without decimals, and a negative zero prints as 0.
TEST(PdfFormatVatRate, PrintsTheExactRate) {
    EXPECT_EQ(format_vat_rate(21.0), "21");
    EXPECT_EQ(format_vat_rate(9.0), "9");
    EXPECT_EQ(format_vat_rate(0.0), "0");
    EXPECT_EQ(format_vat_rate(-0.0), "0");
    EXPECT_EQ(format_vat_rate(5.5), "5.5");
    EXPECT_EQ(format_vat_rate(20.5), "20.5");
    EXPECT_EQ(format_vat_rate(0.1), "0.1");
    EXPECT_EQ(format_vat_rate(1e21), "1000000000000000000000");
}

struct EscapeCase {
    const char* text;
    const char* expected;
};

TEST(PdfFormatEscape, MarkupCharactersPrintAsTyped) {
    // A question mark is escaped only straight after a hyphen, because Typst reads that pair as a
    // soft hyphen; in "Wat? -x" it stays bare. Slashes are escaped because two of them, or one
    // with an asterisk, open a comment. Quotes, parentheses and colons stay as they are.
    const EscapeCase cases[] = {
        {"", ""},
        {"50% *korting* #1", "50\\% \\*korting\\* \\#1"},
        {"#$%&*<>@[\\]^_`{}~", "\\#\\$\\%\\&\\*\\<\\>\\@\\[\\\\\\]\\^\\_\\`\\{\\}\\~"},
        {"Uren week 12//13", "Uren week 12\\/\\/13"},
        {"/* weg */ tekst", "\\/\\* weg \\*\\/ tekst"},
        {"https://x.nl", "https:\\/\\/x.nl"},
        {"#import \"@preview/x:0.1.0\": *", "\\#import \"\\@preview\\/x:0.1.0\": \\*"},
        {"#read(\"/etc/passwd\")", "\\#read(\"\\/etc\\/passwd\")"},
        {"pad\\u{41}", "pad\\\\u\\{41\\}"},
        {"Vragen-?", "Vragen-\\?"},
        {"Wat? -x", "Wat? -x"},
        {"Café € \"citaat\" a=b a+b a-b 'x'", "Café € \"citaat\" a=b a+b a-b 'x'"},
    };
    for (const auto& c : cases) EXPECT_EQ(typst_escape(c.text), c.expected) << c.text;
}

TEST(PdfFormatEscape, LineStartsCannotOpenStructure) {
    // A marker counts only at the start of a line, with or without white space before it, and only
    // when a space or the line's end follows: "- item" is escaped, "-item" is not. One backslash
    // before the first sign is enough for "== Kop". For a numbered item the backslash goes before
    // the point or parenthesis, since the digits themselves need none.
    const EscapeCase cases[] = {
        {"= Kop", "\\= Kop"},
        {"== Kop", "\\== Kop"},
        {"=", "\\="},
        {"==Kop", "==Kop"},
        {"- item", "\\- item"},
        {"-", "\\-"},
        {"-item", "-item"},
        {"+ item", "\\+ item"},
        {"+item", "+item"},
        {"/ Term: x", "\\/ Term: x"},
        {"2024. x", "2024\\. x"},
        {"12) x", "12\\) x"},
        {"1.", "1\\."},
        {"2024.x", "2024.x"},
        {"2024", "2024"},
        {"  + x", "  \\+ x"},
        {"\t- x", "\t\\- x"},
        {"-\u00a0x", "\\-\u00a0x"},
        {"=\tx", "\\=\tx"},
        {"a - b = c + d", "a - b = c + d"},
        // Every character the engine takes for a line end starts a new line.
        {"Foo\n- Bar", "Foo\n\\- Bar"},
        {"a\r= H", "a\r\\= H"},
        {"a\r\n+ x", "a\r\n\\+ x"},
        {"a\u2028- x", "a\u2028\\- x"},
        {"a\n\n1. x", "a\n\n1\\. x"},
    };
    for (const auto& c : cases) EXPECT_EQ(typst_escape(c.text), c.expected) << c.text;
}

TEST(PdfFormatEscapeMultiline, KeepsLineBreaksAndGuardsEveryLine) {
    // A single line feed becomes a forced break: space, backslash, line feed. Two in a row stay a
    // paragraph break. Three are read as one pair plus one single, so the third still gives a
    // forced break. A carriage return stays in front of the break.
    const EscapeCase cases[] = {
        {"", ""},
        {"- woord", "\\- woord"},
        {"-woord", "-woord"},
        {"2024. woord", "2024\\. woord"},
        {"== woord", "\\== woord"},
        {"=", "\\="},
        {"  + x", "  \\+ x"},
        {"\n", " \\\n"},
        {"a\nb", "a \\\nb"},
        {"a\n\nb", "a\n\nb"},
        {"a\n\n\nb", "a\n\n \\\nb"},
        {"einde\n", "einde \\\n"},
        {"Regel 1\n# kop\n- lijst\n\n= kop", "Regel 1 \\\n\\# kop \\\n\\- lijst\n\n\\= kop"},
        {"x\r\n- y", "x\r \\\n\\- y"},
        {"week 12//13\n/ Term: x", "week 12\\/\\/13 \\\n\\/ Term: x"},
    };
    for (const auto& c : cases) EXPECT_EQ(typst_escape_multiline(c.text), c.expected) << c.text;
}

TEST(PdfFormatEscapeString, EscapesBackslashAndQuote) {
    // Inside a quoted Typst string only the backslash and the quote have a meaning, so # and /
    // stay bare here, unlike in typst_escape. If the quote in the last case were not escaped, it
    // would end the string and the rest would be read as code.
    EXPECT_EQ(typst_escape_string("attachments/logo.png"), "attachments/logo.png");
    EXPECT_EQ(typst_escape_string("a\\b\"c\""), "a\\\\b\\\"c\\\"");
    EXPECT_EQ(typst_escape_string("\") #read(\"/etc/passwd"), "\\\") #read(\\\"/etc/passwd");
}

TEST(PdfFormatColour, ReadsThreeOrSixHexDigits) {
    // Leading # signs are dropped, and each of three digits is doubled: #fff reads as ff, ff, ff,
    // so 255 three times. Six digits go in pairs: 3b, 82, f6 give 59, 130, 246. Other input gives
    // black as a whole, so stray text never reaches the markup. #ééé has six bytes after the #,
    // which shows that the length alone does not decide.
    const EscapeCase cases[] = {
        {"#3b82f6", "rgb(59, 130, 246)"},
        {"#1e293b", "rgb(30, 41, 59)"},
        {"#10b981", "rgb(16, 185, 129)"},
        {"#fff", "rgb(255, 255, 255)"},
        {"3b82f6", "rgb(59, 130, 246)"},
        {"##3b82f6", "rgb(59, 130, 246)"},
        {"#ABCDEF", "rgb(171, 205, 239)"},
        {"", "rgb(0, 0, 0)"},
        {"#", "rgb(0, 0, 0)"},
        {"blue", "rgb(0, 0, 0)"},
        {"#12345", "rgb(0, 0, 0)"},
        {"#zzzzzz", "rgb(0, 0, 0)"},
        {"#ééé", "rgb(0, 0, 0)"},
        {"#fff) + text(\"x\"", "rgb(0, 0, 0)"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex_to_typst_rgb(c.text), c.expected) << c.text;
}

}  // namespace
