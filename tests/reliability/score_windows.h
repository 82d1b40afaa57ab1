// What the two score programs (entryguard, postguard) must do on files that fail them, written
// once for either program's window class: a save the provider refuses keeps the record in
// editing, a file that cannot be opened as the window expects opens the window with its table
// closed, and a read-only file refuses the save with the provider's message. Each test file
// instantiates these for its own TForm1 (the two programs cannot share one executable).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "forms/application.h"
#include "tests/entryguard/score_window.h"
#include "tests/reliability/files.h"
#include "tests/reliability/refusal_causes.h"
#include "tests/support/box_recorder.h"

namespace reliability {

inline std::vector<forms::BoxRequest> ErrorBoxes(const std::vector<std::string>& messages) {
    std::vector<forms::BoxRequest> boxes;
    for (const std::string& m : messages) {
        boxes.push_back(testsupport::ErrorBox(m));
    }
    return boxes;
}

inline std::vector<Cause> ScoreCauses() {
    return {LockedByAnotherProgram(kScoresFile),
            ChangedByAnotherProgram(kScoresFile, "成绩单",
                                    "UPDATE 成绩单 SET 数学 = 71 WHERE 姓名 = '张三'"),
            DiskFull(kScoresFile)};
}

// 张三's 语文 retyped to 66, a score both programs let in; the navigator's post is refused for
// `cause`; once the cause is gone the same post saves it, or Cancel gives it up.
template <class Form>
void ExpectARefusedSaveToKeepTheRecordInEditing(const Cause& cause) {
    MakeScores(kScoresFile);
    scoretest::ScoreWindow<Form> w;
    ASSERT_TRUE(w.Show());
    w.Retype(0, "66");
    auto held = cause.start();
    const auto during = StoredScores(kScoresFile);
    w.Press(forms::TNavigateBtn::nbPost);
    EXPECT_EQ(testsupport::Boxes().Shown(), ErrorBoxes({cause.message}));
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(w.Box(0)->Text(), "66");
    EXPECT_EQ(w.form().ADOTable1->FieldByName("语文")->AsInteger(), 66);
    held.reset();
    EXPECT_EQ(StoredScores(kScoresFile), during);
    if (cause.passes) {
        w.Press(forms::TNavigateBtn::nbPost);
        EXPECT_EQ(testsupport::Boxes().Shown().size(), 1u);
        EXPECT_FALSE(w.Editing());
        EXPECT_EQ(StoredScores(kScoresFile).front(), "张三|66|90|70");
    } else {
        w.Press(forms::TNavigateBtn::nbCancel);
        EXPECT_FALSE(w.Editing());
        EXPECT_EQ(w.Box(0)->Text(), "80");
        EXPECT_EQ(StoredScores(kScoresFile), during);
    }
}

// A file the window cannot open as it expects: one error box holding `mentions`, then the window
// with its table closed, its boxes empty and every navigator button disabled; the file and the
// folder are left as they were.
template <class Form>
void ExpectTheWindowToOpenWithTheTableClosed(const std::vector<std::string>& mentions) {
    const bool existed = std::filesystem::exists(kScoresFile);
    const std::string bytes = existed ? providertest::ReadBytes(kScoresFile) : "";
    const auto entries = FolderEntries();
    scoretest::ScoreWindow<Form> w;
    ASSERT_TRUE(w.Show());
    ASSERT_EQ(testsupport::Boxes().Shown().size(), 1u);
    const forms::BoxRequest& box = testsupport::Boxes().Shown().front();
    EXPECT_EQ(box.icon, forms::BoxIcon::Error);
    for (const std::string& part : mentions) {
        EXPECT_NE(box.text.find(part), std::string::npos) << box.text;
    }
    EXPECT_FALSE(w.form().ADOTable1->Active());
    EXPECT_EQ(w.Shown(), "|||");
    EXPECT_TRUE(w.EnabledButtons().empty());
    w.Click(0);
    testsupport::TypeText(w.Box(0)->Widget(), "5");
    EXPECT_EQ(w.Box(0)->Text(), "");
    EXPECT_EQ(testsupport::Boxes().Shown().size(), 1u);
    EXPECT_EQ(FolderEntries(), entries);
    if (existed) {
        EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
    }
}

// The window run as an ordinary user on a file only root may write: every record can be read,
// a retyped score is refused at the save with the provider's message and stays in editing, and
// the file is left as it was. False when typing did not even start an edit.
template <class Form>
bool ExpectAReadOnlyFileToRefuseTheSave() {
    MakeScores(kScoresFile);
    chmod(kScoresFile, 0444);
    const std::string bytes = providertest::ReadBytes(kScoresFile);
    const auto entries = FolderEntries();
    bool editing = false;
    {
        providertest::UnprivilegedScope user;
        scoretest::ScoreWindow<Form> w;
        EXPECT_TRUE(w.Show());
        EXPECT_TRUE(testsupport::Boxes().Shown().empty());
        EXPECT_EQ(w.Shown(), "张三|80|90|70");
        w.Press(forms::TNavigateBtn::nbLast);
        EXPECT_EQ(w.Shown(), "王五|60|70|80");
        w.Retype(0, "66");
        editing = w.Editing();
        if (editing) {
            w.Press(forms::TNavigateBtn::nbPost);
            EXPECT_EQ(
                testsupport::Boxes().Shown(),
                ErrorBoxes({"The database 'STUDENTS1.mdb' is read-only: it cannot be changed"}));
            EXPECT_TRUE(w.Editing());
            EXPECT_EQ(w.Box(0)->Text(), "66");
        }
        forms::Application().DestroyForms();
    }
    EXPECT_EQ(FolderEntries(), entries);
    EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
    return editing;
}

}  // namespace reliability
