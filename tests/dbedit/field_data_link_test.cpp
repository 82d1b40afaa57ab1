// TFieldDataLink on its own, without a control's widget: binding the field by name, the mark of a
// changed value kept through a failed write, which changes it passes on, the focus request.
#include "forms/field_data_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exceptions.h"
#include "db/fields.h"
#include "tests/dbedit/control_window.h"

namespace {

using controltest::Rows;
using controltest::Window;

// A link on 分数 of Table1 that logs its callbacks; its write fails while `refuse` is set.
class FieldDataLink : public controltest::ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        Open(Window(""));
        link.OnDataChange = [this] { log.push_back("data"); };
        link.OnActiveChange = [this] { log.push_back("active"); };
        link.OnEditingChange = [this] { log.push_back("editing"); };
        link.OnFocusRequest = [this] { log.push_back("focus"); };
        link.OnUpdateData = [this] {
            log.push_back("update");
            if (refuse) {
                throw base::Exception("refused");
            }
            link.Field()->SetAsString(value);
        };
        link.SetFieldName("分数");
        link.SetDataSource(window().Get<db::TDataSource>("DataSource1"));
        log.clear();
    }
    void TearDown() override {
        link.SetDataSource(nullptr);
        ControlTest::TearDown();
    }

    forms::TFieldDataLink link;
    std::vector<std::string> log;
    bool refuse = false;
    std::string value;
};

TEST_F(FieldDataLink, BindsTheFieldByNameWhileTheDataSetIsOpen) {
    EXPECT_EQ(link.Field(), table().FieldByName("分数"));
    table().Close();
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(log, (std::vector<std::string>{"active", "data"}));
    table().Open();
    EXPECT_EQ(link.Field(), table().FieldByName("分数"));
    link.SetFieldName("无此字段");
    EXPECT_EQ(link.Field(), nullptr);
    link.SetFieldName("姓名");
    EXPECT_EQ(link.Field()->FieldName(), "姓名");
    link.SetReadOnly(true);
    EXPECT_FALSE(link.CanModify());
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(table().State(), db::TDataSetState::dsBrowse);
}

// A write that throws keeps the mark: the next request writes again; a good one drops it.
TEST_F(FieldDataLink, AFailedWriteStaysMarked) {
    ASSERT_TRUE(link.Edit());
    link.Modified();
    refuse = true;
    EXPECT_THROW(link.UpdateRecord(), base::Exception);
    EXPECT_TRUE(link.IsModified());
    EXPECT_THROW(table().Post(), base::Exception);
    EXPECT_TRUE(link.IsModified());
    EXPECT_EQ(table().State(), db::TDataSetState::dsEdit);
    refuse = false;
    value = "66";
    table().Post();
    EXPECT_FALSE(link.IsModified());
    EXPECT_EQ(Rows("SELECT 分数 FROM 学生 WHERE 姓名 = '张三'"), (std::vector<std::string>{"66"}));
    // The link's own write does not come back as a change to show; the save's re-read does.
    EXPECT_EQ(log, (std::vector<std::string>{"editing", "data", "update", "update", "update",
                                             "editing", "data"}));
}

// Without the mark nothing is written; a change of another field is not this link's news, a
// change of its own field by anyone else is, and drops the mark.
TEST_F(FieldDataLink, ShowsOnlyChangesOfItsOwnField) {
    table().Edit();
    log.clear();
    link.UpdateRecord();
    table().FieldByName("姓名")->SetAsString("某");
    EXPECT_TRUE(log.empty());
    link.Modified();
    table().FieldByName("分数")->SetAsInteger(1);
    EXPECT_EQ(log, (std::vector<std::string>{"data"}));
    EXPECT_FALSE(link.IsModified());
    link.Modified();
    link.Reset();
    EXPECT_FALSE(link.IsModified());
}

TEST_F(FieldDataLink, AnswersTheFocusRequestOfItsOwnFieldOnly) {
    table().FieldByName("姓名")->FocusControl();
    EXPECT_TRUE(log.empty());
    table().FieldByName("分数")->FocusControl();
    EXPECT_EQ(log, (std::vector<std::string>{"focus"}));
}

}  // namespace
