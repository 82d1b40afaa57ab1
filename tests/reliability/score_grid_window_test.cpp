// The programs whose grid shows the score table from the start (querylist, sortcolumn, sieve,
// start), on a STUDENTS1.mdb that cannot be opened as they expect: damaged in any way, or without
// its table 成绩单. This file is built once for each program, with RELIABILITY_PROGRAM its name,
// RELIABILITY_DATASET the name of the data set that opens the table, and "form.h" its window.
// Each failing component shows the provider's message in an error box, creation goes on, and the
// window opens with the data set closed and the grid empty; the file is left as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dataset.h"
#include "fixture.h"
#include "form.h"
#include "forms/application.h"
#include "tests/reliability/files.h"
#include "tests/reliability/program_window.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"

namespace {

using reliability::kScoresFile;

void WithoutTheScoreTable(const std::string& file) {
    providertest::Exec(file, "CREATE TABLE 通讯录 (姓名 TEXT(10));");
}

// The files to start on; the missing file is each program's own tests'.
std::vector<reliability::DamagedFile> StartFiles() {
    std::vector<reliability::DamagedFile> files = {
        {"NoScoreTable", WithoutTheScoreTable, {"成绩单"}}};
    for (const auto& f : reliability::DamagedFiles()) {
        if (std::string(f.name) != "Missing") {
            files.push_back(f);
        }
    }
    return files;
}

class ScoreGridProgram : public reliability::ProgramWindow<TForm1>,
                         public testing::WithParamInterface<reliability::DamagedFile> {};

TEST_P(ScoreGridProgram, OpensTheWindowWithTheDataSetClosedAndTheGridEmpty) {
    GetParam().make(kScoresFile);
    const std::string bytes = providertest::ReadBytes(kScoresFile);
    const auto entries = reliability::FolderEntries();
    ASSERT_TRUE(Start());
    TForm1* form = form_;

    const auto& boxes = testsupport::Boxes().Shown();
    ASSERT_FALSE(boxes.empty());
    for (const forms::BoxRequest& box : boxes) {
        EXPECT_EQ(box.icon, forms::BoxIcon::Error);
        EXPECT_EQ(box.title, RELIABILITY_PROGRAM);
        for (const std::string& part : reliability::Mentions(GetParam(), kScoresFile)) {
            EXPECT_NE(box.text.find(part), std::string::npos) << box.text;
        }
    }
    EXPECT_TRUE(form->Visible());
    auto* dataSet = dynamic_cast<db::TDataSet*>(form->FindComponent(RELIABILITY_DATASET));
    ASSERT_NE(dataSet, nullptr);
    EXPECT_FALSE(dataSet->Active());
    EXPECT_EQ(form->DBGrid1->ColumnCount(), 0);
    EXPECT_EQ(form->DBGrid1->VisibleRowCount(), 0);
    EXPECT_EQ(reliability::FolderEntries(), entries);
    EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, ScoreGridProgram, testing::ValuesIn(StartFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
