// The score programs, entryguard (field validation) and postguard (record validation), on files
// that fail them, through their real windows. This file is built once for each program, with
// RELIABILITY_PROGRAM its name and "form.h" its window. A save the provider refuses (the file
// locked by another program, the record changed by another program, the disk full) shows the
// provider's message and keeps the record in editing; a file that is damaged, or whose score
// table is missing, lacks a field or holds one of another kind, opens the window with the table
// closed; a read-only file refuses the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form.h"
#include "tests/reliability/program_window.h"
#include "tests/reliability/score_windows.h"

namespace {

using reliability::kScoresFile;

// The window itself is made by the score window's driver.
class ScoreProgramWindow : public reliability::ProgramWindow<TForm1> {
protected:
    void SetUp() override { forms::Application().SetExeName(RELIABILITY_PROGRAM); }
};

class ScoreProgramRefusedSave : public ScoreProgramWindow,
                                public testing::WithParamInterface<reliability::Cause> {};

TEST_P(ScoreProgramRefusedSave, ShowsTheProvidersMessageAndKeepsTheRecordInEditing) {
    reliability::ExpectARefusedSaveToKeepTheRecordInEditing<TForm1>(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Causes, ScoreProgramRefusedSave,
                         testing::ValuesIn(reliability::ScoreCauses()),
                         [](const auto& info) { return std::string(info.param.name); });

class ScoreProgramOnADamagedFile : public ScoreProgramWindow,
                                   public testing::WithParamInterface<reliability::DamagedFile> {};

TEST_P(ScoreProgramOnADamagedFile, OpensTheWindowWithTheTableClosed) {
    GetParam().make(kScoresFile);
    reliability::ExpectTheWindowToOpenWithTheTableClosed<TForm1>(
        reliability::Mentions(GetParam(), kScoresFile));
}

INSTANTIATE_TEST_SUITE_P(Files, ScoreProgramOnADamagedFile,
                         testing::ValuesIn(reliability::DamagedFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

// A score table that is not the one the window's fields expect.
struct Schema {
    const char* name;
    const char* sql;
    const char* message;
};

void PrintTo(const Schema& schema, std::ostream* out) {
    *out << schema.name;
}

class ScoreProgramOnAnotherTable : public ScoreProgramWindow,
                                   public testing::WithParamInterface<Schema> {};

TEST_P(ScoreProgramOnAnotherTable, OpensTheWindowWithTheTableClosed) {
    providertest::Exec(kScoresFile, GetParam().sql);
    reliability::ExpectTheWindowToOpenWithTheTableClosed<TForm1>({GetParam().message});
    EXPECT_EQ(testsupport::Boxes().Shown(), reliability::ErrorBoxes({GetParam().message}));
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, ScoreProgramOnAnotherTable,
    testing::Values(
        Schema{"NoTable", "CREATE TABLE 通讯录 (姓名 TEXT(10));",
               "Cannot find the table or query '成绩单' in 'STUDENTS1.mdb'"},
        Schema{"NoMathColumn",
               "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 SMALLINT);"
               "INSERT INTO 成绩单 VALUES ('张三', 80, 90);",
               "ADOTable1: Field '数学' not found"},
        Schema{"NameAsNumber",
               "CREATE TABLE 成绩单 (姓名 INTEGER, 语文 SMALLINT, 英语 SMALLINT, 数学 SMALLINT);"
               "INSERT INTO 成绩单 VALUES (1, 80, 90, 70);",
               "ADOTable1: Type mismatch for field '姓名', expecting: WideString actual: Integer"},
        Schema{
            "ScoreAsText",
            "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 英语 TEXT(10), 数学 SMALLINT);"
            "INSERT INTO 成绩单 VALUES ('张三', 80, '90', 70);",
            "ADOTable1: Type mismatch for field '英语', expecting: Smallint actual: WideString"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScoreProgramWindow, AReadOnlyFileRefusesTheSaveWithTheProvidersMessage) {
    EXPECT_TRUE(reliability::ExpectAReadOnlyFileToRefuseTheSave<TForm1>())
        << "the score boxes took no typing on a read-only file";
}

}  // namespace
