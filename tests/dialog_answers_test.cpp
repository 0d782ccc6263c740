/*
 * Checks a queue of dialog answers kept in a JSON file: each take hands out the first element and
 * writes the remaining ones back, so the progress lives in the file.
 */
#include <gtest/gtest.h>

#include "shell/dialog_answers.h"
#include "support/test_support.h"

using shell::DialogAnswers;
using testing_support::read_text;
using testing_support::write_text;
using types::Json;

TEST(DialogAnswers, TakesAnswersInOrderAndWritesTheRestBack) {
    testing_support::TempDir dir;
    const auto file = dir / "answers.json";
    write_text(file, R"(["/home/anna/a.pdf", null, true, false, ["/x", "/y"]])");
    const DialogAnswers answers(file);
    EXPECT_EQ(answers.take(), Json("/home/anna/a.pdf"));
    EXPECT_EQ(Json::parse(read_text(file)), Json::parse(R"([null, true, false, ["/x", "/y"]])"));
    EXPECT_EQ(answers.take(), Json(nullptr));
    EXPECT_EQ(answers.take(), Json(true));
    EXPECT_EQ(answers.take(), Json(false));
    EXPECT_EQ(answers.take(), Json::parse(R"(["/x", "/y"])"));
    // The drained list stays behind as an empty array, and a further take then yields null just as
    // a stored null does.
    EXPECT_EQ(read_text(file), "[]");
    EXPECT_EQ(answers.take(), Json(nullptr));  // used up: a cancel
}

TEST(DialogAnswers, MissingOrUnreadableListAnswersAsCancel) {
    testing_support::TempDir dir;
    EXPECT_EQ(DialogAnswers(dir / "none.json").take(), Json(nullptr));
    // The last two texts are valid JSON but not arrays; they count as a cancel too, and the file
    // keeps its bytes.
    for (const char* text : {"", "not json", "{\"a\": 1}", "\"/path\""}) {
        write_text(dir / "bad.json", text);
        EXPECT_EQ(DialogAnswers(dir / "bad.json").take(), Json(nullptr)) << text;
        EXPECT_EQ(read_text(dir / "bad.json"), text);  // left as it was
    }
}
