// storedquery, the stored query listing, when the stored query is there but fails to run (its
// table is gone): the provider's message at start, the window opens all the same, and as Rs was
// never filled every press ends with the automation error for a variant holding no object.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/reliability/program_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using testsupport::Boxes;
using testsupport::ErrorBox;

using StoredQueryWindow = reliability::ProgramWindow<TForm1>;

TEST_F(StoredQueryWindow, AStoredQueryThatFailsLeavesRsEmptyAndEveryPressFindsNoObject) {
    providertest::Exec(
        "STUDENTS1.mdb",
        "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
        "CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;"
        "DROP TABLE 成绩单;");
    ASSERT_TRUE(Start());
    TForm1* form = form_;
    const forms::BoxRequest atStart =
        ErrorBox("Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'");
    EXPECT_EQ(Boxes().Shown(), std::vector<forms::BoxRequest>{atStart});
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Rs.IsEmpty());

    QTest::mouseClick(form->Button1->Widget(), Qt::LeftButton);
    QTest::mouseClick(form->Button1->Widget(), Qt::LeftButton);
    const forms::BoxRequest noObject = ErrorBox("Variant does not reference an automation object");
    EXPECT_EQ(Boxes().Shown(), (std::vector<forms::BoxRequest>{atStart, noObject, noObject}));
    EXPECT_TRUE(form->ListBox1->Items().Lines().empty());
}

}  // namespace
