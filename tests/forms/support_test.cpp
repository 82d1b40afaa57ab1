// The test support itself: the temporary current folder, the box recorder's answers, typing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <fstream>

#include "forms/application.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks the helpers other tests rely on: folders that become current and can be nested, message
// boxes answered from a queue filled beforehand, and text typed into a widget.
TEST(ScopedTempDir, IsTheCurrentFolderWithTheNamedCopiesAndGoesAway) {
    testsupport::ScopedTempDir source;
    std::ofstream(source.Path() / "STUDENTS1.mdb") << "students";
    std::ofstream(source.Path() / "DEPT.mdb") << "dept";
    fs::path inside;
    {
        testsupport::ScopedTempDir dir(source.Path(), {"STUDENTS1.mdb"});
        inside = dir.Path();
        EXPECT_EQ(fs::current_path(), dir.Path());
        EXPECT_NE(dir.Path(), source.Path());
        // The relative name is found only if the new folder is the current one.
        std::ifstream copy("STUDENTS1.mdb");
        std::string text;
        copy >> text;
        EXPECT_EQ(text, "students");
        EXPECT_FALSE(fs::exists("DEPT.mdb"));
    }
    // Back to the enclosing folder, not to the one the test began in.
    EXPECT_EQ(fs::current_path(), source.Path());
    EXPECT_FALSE(fs::exists(inside));
}

TEST(ScopedTempDir, AMissingFileIsAnErrorAndLeavesTheCurrentFolder) {
    const fs::path before = fs::current_path();
    // No destructor runs after a throwing constructor, so the constructor itself has to restore
    // the folder.
    EXPECT_THROW(testsupport::ScopedTempDir(before, {"no-such-file.mdb"}), std::runtime_error);
    EXPECT_EQ(fs::current_path(), before);
}

TEST(BoxRecorder, AnswersWithTheQueuedButtonThenWithTheFirst) {
    // One answer for two boxes: the second finds the queue empty and gets the first button, which
    // confirms.
    testsupport::Boxes().Answer("Cancel");
    EXPECT_FALSE(forms::MessageDlgConfirm("Delete record?"));
    EXPECT_TRUE(forms::MessageDlgConfirm("Delete record?"));
    EXPECT_EQ(testsupport::Boxes().Shown().size(), 2u);
}

TEST(BoxRecorder, AnAnswerThatTheBoxDoesNotOfferFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::Boxes().Answer("Retry");
            forms::ShowMessage("only OK here");
        },
        "has no button \"Retry\"");
}

TEST(TypeText, TypesEachCharacterChineseIncluded) {
    QLineEdit edit;
    int edits = 0;
    QObject::connect(&edit, &QLineEdit::textEdited, [&] { ++edits; });
    testsupport::TypeText(&edit, "Ab 语文😀");
    EXPECT_EQ(edit.text().toStdString(), "Ab 语文😀");
    // A, b, the space, two Chinese characters and the emoji, which counts once although it takes
    // two UTF-16 units.
    EXPECT_EQ(edits, 6);
}

}  // namespace
