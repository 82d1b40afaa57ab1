// What the tests of the two score programs (entryguard, postguard) share: the score table of
// STUDENTS1.mdb in a fresh current folder, read and changed with SQLite itself, or the sample
// STUDENTS1 made as a file or as a server schema (ScoreOnBoth, tests/testcore/on_both.h); and a
// driver of the program's real window (the three score boxes, the name label, the navigator) that
// types, tabs and clicks as a user does and reads back what the user sees. The window class is
// the program's own TForm1, given as the template argument.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "db/dataset.h"
#include "forms/application.h"
#include "forms/beep_observer.h"
#include "forms/dbedit.h"
#include "forms/dbnavigator.h"
#include "forms/dbtext.h"
#include "tests/support/box_recorder.h"
#include "tests/support/input.h"
#include "tests/support/program_on_both.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_dir.h"
#include "tests/testcore/backend.h"

namespace scoretest {

inline constexpr const char* kDatabase = "STUDENTS1.mdb";
inline constexpr const char* kSample = "STUDENTS1";

// Runs `sql` on the database of the current folder (made when missing).
inline void Exec(const std::string& sql) {
    testsupport::ExecSql(kDatabase, sql);
}

// The rows of `sql` on the database, each as its values joined by "|", a null as "NULL".
inline std::vector<std::string> Rows(const std::string& sql) {
    return testsupport::QueryRows(kDatabase, sql);
}

// The stored scores of the student `name`, "语文|英语|数学", or "" when there is no such row.
inline std::string StoredScores(const std::string& name) {
    const auto rows = Rows("SELECT 语文, 英语, 数学 FROM 成绩单 WHERE 姓名 = '" + name + "'");
    return rows.empty() ? "" : rows.front();
}

inline int StoredCount() {
    return std::stoi(Rows("SELECT COUNT(*) FROM 成绩单").front());
}

// The navigator's buttons by the names the tests use, in the bar's order.
inline const char* const kButtonNames[forms::kNavigateBtnCount] = {
    "first", "prior", "next", "last", "insert", "delete", "edit", "post", "cancel", "refresh"};

// The program's window, as its user drives it. Box(0..2) are the 语文, 英语 and 数学 boxes.
template <class Form>
class ScoreWindow {
public:
    ScoreWindow() : form_(forms::Application().CreateForm<Form>()) {}

    Form& form() const { return *form_; }
    bool Created() const { return form_ != nullptr; }
    // Shows the window and waits until it is active (focus and keys work only then); false,
    // with the boxes shown, when the window could not be created.
    bool Show() const {
        if (!form_) {
            ADD_FAILURE() << "no window: " << testing::PrintToString(testsupport::Boxes().Shown());
            return false;
        }
        return testsupport::ShowActive(*form_);
    }

    forms::TDBEdit* Box(int index) const {
        forms::TDBEdit* boxes[] = {form_->DBEdit1, form_->DBEdit2, form_->DBEdit3};
        return boxes[index];
    }
    // The texts of the name label and the three boxes: "张三|80|90|70".
    std::string Shown() const {
        return form_->DBText1->Caption() + "|" + Box(0)->Text() + "|" + Box(1)->Text() + "|" +
               Box(2)->Text();
    }
    db::TDataSetState State() const { return form_->ADOTable1->State(); }
    bool Editing() const {
        return State() == db::TDataSetState::dsEdit || State() == db::TDataSetState::dsInsert;
    }

    // Clicks into the box (the one left writes its text, as a click elsewhere makes it).
    void Click(int index) const { Box(index)->SetFocus(); }
    // Clicks into the box, selects its whole text and types `text` over it.
    void Retype(int index, const std::string& text) const {
        Click(index);
        Box(index)->SelectAll();
        testsupport::TypeText(Box(index)->Widget(), text);
    }
    // Clicks into the box, selects its whole text and deletes it.
    void Empty(int index) const {
        Click(index);
        Box(index)->SelectAll();
        testsupport::PressKey(Box(index)->Widget(), Qt::Key_Backspace);
    }
    // A key on whatever has the focus.
    void Key(Qt::Key key) const {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        testsupport::PressKey(target, key);
    }
    void Tab() const { Key(Qt::Key_Tab); }

    // The box holding the focus: 0..2, or -1 when none of them.
    int FocusedBox() const {
        for (int i = 0; i < 3; ++i) {
            if (QApplication::focusWidget() == Box(i)->Widget()) {
                return i;
            }
        }
        return -1;
    }
    // The box's whole text is selected.
    bool AllSelected(int index) const {
        const forms::TDBEdit* box = Box(index);
        return !box->Text().empty() && box->SelText() == box->Text();
    }

    QAbstractButton* Button(forms::TNavigateBtn button) const {
        return form_->DBNavigator1->Button(button);
    }
    // A click on the navigator's button, with the mouse.
    void Press(forms::TNavigateBtn button) const {
        QAbstractButton* widget = Button(button);
        testsupport::ClickAt(widget, widget->rect().center());
    }
    // The names of the enabled buttons, in the bar's order.
    std::vector<std::string> EnabledButtons() const {
        std::vector<std::string> names;
        for (int i = 0; i < forms::kNavigateBtnCount; ++i) {
            if (Button(static_cast<forms::TNavigateBtn>(i))->isEnabled()) {
                names.push_back(kButtonNames[i]);
            }
        }
        return names;
    }

private:
    Form* form_;
};

// One step of the user's work in a score window: a score typed over a box's text (box >= 0),
// or a navigator button pressed, `answer` answering the box it asks (Delete's question).
struct Step {
    int box;
    const char* text;
    forms::TNavigateBtn button;
    const char* answer;
};
inline Step TypeScore(int box, const char* text) {
    return {box, text, forms::TNavigateBtn::nbFirst, nullptr};
}
inline Step PressButton(forms::TNavigateBtn button, const char* answer = nullptr) {
    return {-1, "", button, answer};
}

// The key a button's tool tip names, "下一笔记录 Next record (PgDown)": Page Down.
inline QKeyCombination KeyOfToolTip(const QAbstractButton* button) {
    const QString tip = button->toolTip();
    const qsizetype open = tip.lastIndexOf(QLatin1Char('('));
    const qsizetype close = tip.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return {};
    }
    const QKeySequence sequence = QKeySequence::fromString(tip.mid(open + 1, close - open - 1));
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

// The sample STUDENTS1 made anew in `db`'s store, as it was built.
inline void RemakeSample(testcore::Backend& db) {
    if (db.Kind() == testcore::Store::Server) {
        db.Exec(kSample, std::string("DROP SCHEMA \"") + kSample + "\" CASCADE");
    }
    db.Sample(kSample);
}

// Runs `steps` in a fresh window over the sample made anew in `db`'s store, the buttons pressed
// `byKey` (the key the button's tool tip names, on the focused box) or with the mouse, and gives
// after each step what the user meets: the name label and the boxes, the state, the enabled
// buttons, the focused box, the texts of every box shown so far and the stored rows.
template <class Form>
std::vector<std::string> RunSteps(testcore::Backend& db, const std::vector<Step>& steps,
                                  bool byKey) {
    try {
        RemakeSample(db);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {"no database"};
    }
    testsupport::Boxes().Clear();
    std::vector<std::string> seen;
    ScoreWindow<Form> w;
    if (!w.Show()) {
        return {"not shown"};
    }
    for (const Step& step : steps) {
        if (step.box >= 0) {
            w.Retype(step.box, step.text);
        } else {
            if (step.answer) {
                testsupport::Boxes().Answer(step.answer);
            }
            if (byKey) {
                const QKeyCombination key = KeyOfToolTip(w.Button(step.button));
                EXPECT_NE(key.key(), Qt::Key_unknown)
                    << w.Button(step.button)->toolTip().toStdString();
                testsupport::PressKey(QApplication::focusWidget(), key.key(),
                                      key.keyboardModifiers());
            } else {
                w.Press(step.button);
            }
        }
        std::string buttons;
        for (const std::string& b : w.EnabledButtons()) {
            buttons += b + " ";
        }
        std::string boxes;
        for (const std::string& text : testsupport::Boxes().Texts()) {
            boxes += text + "/";
        }
        std::string stored;
        for (const std::string& row :
             db.Rows(kSample, "SELECT * FROM 成绩单 ORDER BY " + db.AddedOrder())) {
            stored += row + ";";
        }
        seen.push_back(w.Shown() + " state " + std::to_string(static_cast<int>(w.State())) + " [" +
                       buttons + "] focus " + std::to_string(w.FocusedBox()) + " boxes " + boxes +
                       " stored " + stored);
    }
    forms::Application().DestroyForms();
    return seen;
}

// Runs `steps` twice, each time in a fresh window over a fresh sample (RunSteps): the navigator's
// buttons pressed by the keys their tool tips name, then clicked with the mouse; `byMouse` is what
// the user meets after each step of the clicks. Fails the test (fatally, when a run did not give
// every step) at each step after which the two runs differ: call it in ASSERT_NO_FATAL_FAILURE.
template <class Form>
void ExpectKeysDoWhatClicksDo(testcore::Backend& db, const std::vector<Step>& steps,
                              std::vector<std::string>& byMouse) {
    const std::vector<std::string> byKey = RunSteps<Form>(db, steps, true);
    byMouse = RunSteps<Form>(db, steps, false);
    ASSERT_EQ(byKey.size(), steps.size());
    ASSERT_EQ(byMouse.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(byKey[i], byMouse[i]) << "after step " << i;
    }
}

// The boxes shown so far are exactly error boxes of these messages (each with its closing full
// stop, the program's title, the error icon and OK), in this order.
inline void ExpectErrorMessages(const std::vector<std::string>& messages) {
    std::vector<std::string> texts;
    for (const std::string& message : messages) {
        texts.push_back(testsupport::ErrorBox(message).text);
    }
    testsupport::ExpectErrorBoxes(texts);
}

// The test of a score program: the sample database copied into a fresh current folder, beeps
// counted, the boxes recorded (by the test main), and the window gone before the folder goes.
class ScoreTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::ScopedTempDir>(DBSUITE_SAMPLE_DIR,
                                                               std::vector<std::string>{kDatabase});
        forms::SetBeepObserver([this] { ++beeps_; });
    }
    void TearDown() override {
        forms::Application().DestroyForms();
        forms::SetBeepObserver({});
        folder_.reset();
    }

    // The texts of the boxes shown so far.
    static std::vector<std::string> BoxTexts() { return testsupport::Boxes().Texts(); }
    static void ExpectErrors(const std::vector<std::string>& messages) {
        ExpectErrorMessages(messages);
    }

    int beeps_ = 0;

private:
    std::unique_ptr<testsupport::ScopedTempDir> folder_;
};

// The test of a score program over each store: the sample STUDENTS1 made as a file or as a server
// schema (unless WithSample says no), beeps counted, the boxes recorded (by the test main), the
// window gone before the store goes, and the score table read back from the store.
template <class Form>
class ScoreOnBoth : public testsupport::ProgramOnBoth<Form> {
protected:
    explicit ScoreOnBoth(std::string program)
        : testsupport::ProgramOnBoth<Form>(program), program_(std::move(program)) {}
    void SetUp() override {
        forms::SetBeepObserver([this] { ++beeps_; });
        forms::Application().SetExeName(program_);
        if (WithSample()) {
            ASSERT_NO_THROW(this->Db().Sample(kSample));
        }
    }
    void TearDown() override {
        testsupport::ProgramOnBoth<Form>::TearDown();
        forms::SetBeepObserver({});
    }
    virtual bool WithSample() const { return true; }

    // Runs `sql` on the store's STUDENTS1 (another program's change); fails the test on an error.
    void Exec(const std::string& sql) { ASSERT_NO_THROW(this->Db().Exec(kSample, sql)); }
    // The rows of `sql` on the store, each as its values joined by "|", a null as "NULL".
    std::vector<std::string> Rows(const std::string& sql) { return this->Db().Rows(kSample, sql); }
    // The stored scores of the student `name`, "语文|英语|数学", or "" when there is no such row.
    std::string StoredScores(const std::string& name) {
        const auto rows = Rows("SELECT 语文, 英语, 数学 FROM 成绩单 WHERE 姓名 = '" + name + "'");
        return rows.empty() ? "" : rows.front();
    }
    int StoredCount() { return std::stoi(Rows("SELECT COUNT(*) FROM 成绩单").front()); }

    // The texts of the boxes shown so far.
    static std::vector<std::string> BoxTexts() { return testsupport::Boxes().Texts(); }
    static void ExpectErrors(const std::vector<std::string>& messages) {
        ExpectErrorMessages(messages);
    }

    int beeps_ = 0;

private:
    std::string program_;
};

}  // namespace scoretest
