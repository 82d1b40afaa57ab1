// leap, the jump-by-count program, when the move must first save a record changed in the grid and
// the provider refuses the save (the record changed by another program, the disk full): the
// provider's message is shown, the move is not made, and the record stays in editing with what
// was typed; once the cause is gone the same press saves it and moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/dbgrid/grid_driver.h"
#include "tests/reliability/files.h"
#include "tests/reliability/program_window.h"
#include "tests/reliability/refusal_causes.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using db::TDataSetState;
using testsupport::Boxes;

constexpr const char* kFile = "SALES.mdb";

class LeapRefusedSave : public reliability::ProgramWindow<TForm1>,
                        public testing::WithParamInterface<reliability::Cause> {
protected:
    void SetUp() override {
        reliability::CopySample(kFile);
        providertest::Exec(kFile,
                           "DELETE FROM SALES;"
                           "INSERT INTO SALES VALUES (1, 'A', 1, 10, '2024-01-01 00:00:00', 1),"
                           " (2, 'B', 1, 10, '2024-01-01 00:00:00', 1),"
                           " (3, 'C', 1, 10, '2024-01-01 00:00:00', 1);");
        ASSERT_TRUE(Start());
    }

    // Replaces the edit box's text as a user does (select all, type), then clicks "快速移动".
    void Leap(const std::string& count) {
        QWidget* box = form_->Edit1->Widget();
        testsupport::ClickAt(box, box->rect().center());
        testsupport::PressKey(box, Qt::Key_A, Qt::ControlModifier);
        testsupport::PressKey(box, Qt::Key_Delete);
        testsupport::TypeText(box, count);
        QWidget* button = form_->Button1->Widget();
        testsupport::ClickAt(button, button->rect().center());
    }
    std::vector<std::string> Stored() {
        return gridtest::Query(kFile, "SELECT 编号, 产品 FROM SALES ORDER BY 编号");
    }
    db::TADOTable& Table() { return *form_->ADOTable1; }
};

TEST_P(LeapRefusedSave, ShowsTheProvidersMessageAndDoesNotMove) {
    const reliability::Cause& cause = GetParam();
    gridtest::ClickCell(*form_->DBGrid1, 1, 1);
    gridtest::Type(*form_->DBGrid1, "改");
    ASSERT_EQ(Table().State(), TDataSetState::dsEdit);
    auto held = cause.start();
    const auto during = Stored();
    Leap("1");
    EXPECT_EQ(Boxes().Shown(),
              std::vector<forms::BoxRequest>{testsupport::ErrorBox(cause.message)});
    EXPECT_EQ(Table().State(), TDataSetState::dsEdit);
    EXPECT_EQ(Table().RecNo(), 2);
    EXPECT_EQ(Table().FieldByName("产品")->AsString(), "改");
    held.reset();
    EXPECT_EQ(Stored(), during);
    if (cause.passes) {
        Leap("1");
        EXPECT_EQ(Boxes().Shown().size(), 1u);
        EXPECT_EQ(Table().State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Table().FieldByName("产品")->AsString(), "C");
        EXPECT_EQ(Stored(), (std::vector<std::string>{"1|A", "2|改", "3|C"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, LeapRefusedSave,
                         testing::Values(reliability::ChangedByAnotherProgram(
                                             kFile, "SALES",
                                             "UPDATE SALES SET 数量 = 5 WHERE 编号 = 2"),
                                         reliability::DiskFull(kFile)),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
