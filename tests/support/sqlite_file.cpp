/*
 * Gives tests a direct look at a database file by forwarding to testcore, where only the layout of
 * the rows is chosen here, and compares the boxes recorded so far with the error boxes that
 * ErrorBox builds.
 */
#include "tests/support/sqlite_file.h"

#include <gtest/gtest.h>

#include "tests/support/box_recorder.h"
#include "tests/testcore/sqlite_file.h"

namespace testsupport {

void ExecSql(const std::string& file, const std::string& sql) {
    testcore::Exec(file, sql);
}

std::vector<std::string> QueryRows(const std::string& file, const std::string& sql) {
    return testcore::QueryRows(file, sql);
}

std::vector<std::string> ListedLines(const std::string& file, const std::string& sql) {
    return testcore::QueryLines(file, sql, "\t");
}

void ExpectErrorBoxes(const std::vector<std::string>& texts, const std::string& where) {
    const auto& shown = Boxes().Shown();
    // ASSERT_EQ returns from this function when the counts differ, so the loop never indexes shown
    // past its end; the calling test itself goes on.
    ASSERT_EQ(shown.size(), texts.size()) << where << ": " << testing::PrintToString(shown);
    for (size_t i = 0; i < texts.size(); ++i) {
        const forms::BoxRequest want = ErrorBox(texts[i]);
        EXPECT_EQ(shown[i].text, texts[i]) << where;
        EXPECT_EQ(shown[i].title, want.title) << where;
        EXPECT_EQ(shown[i].icon, forms::BoxIcon::Error) << where;
        EXPECT_EQ(shown[i].buttons, want.buttons) << where;
    }
}

}  // namespace testsupport
