// A file the user may only read, opened through the data components as an ordinary user (root may
// write any file, so each test runs as "nobody", and the operating system itself would refuse a
// write): the data set opens and shows every record, every save is refused with the provider's
// message, the record stays in editing with what was typed, a refused delete keeps the record,
// and the file and its folder are left exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "fixture.h"
#include "tests/reliability/files.h"

namespace {

using db::TDataSetState;
using reliability::kScoresFile;

struct Access {
    const char* name;
    mode_t file;
    mode_t folder;
};

void PrintTo(const Access& access, std::ostream* out) {
    *out << access.name;
}

// A file without write permission; a writable file in a folder where no journal can be made.
const Access kAccesses[] = {{"ReadOnlyFile", 0444, 0777}, {"ReadOnlyFolder", 0666, 0555}};

enum class Kind { Table, Query };

void PrintTo(Kind kind, std::ostream* out) {
    *out << (kind == Kind::Table ? "Table" : "Query");
}

std::unique_ptr<db::TCustomADODataSet> ScoresDataSet(Kind kind) {
    std::unique_ptr<db::TCustomADODataSet> ds;
    if (kind == Kind::Table) {
        auto table = std::make_unique<db::TADOTable>();
        table->SetTableName("成绩单");
        ds = std::move(table);
    } else {
        auto query = std::make_unique<db::TADOQuery>();
        query->SQL().Add("SELECT * FROM 成绩单");
        ds = std::move(query);
    }
    ds->SetName("ADODataSet1");
    ds->SetConnectionString(providertest::ConnectionFor(kScoresFile));
    return ds;
}

const std::string kReadOnly = "The database 'STUDENTS1.mdb' is read-only: it cannot be changed";

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const base::Exception& e) {
        return e.Message();
    }
    return "(accepted)";
}

class ReadOnlyDataSet : public testing::TestWithParam<std::tuple<Access, Kind>> {
protected:
    void SetUp() override {
        const Access& access = std::get<0>(GetParam());
        reliability::MakeScores(kScoresFile);
        bytes_ = providertest::ReadBytes(kScoresFile);
        chmod(kScoresFile, access.file);
        chmod(".", access.folder);
        entries_ = reliability::FolderEntries();
        user_ = std::make_unique<providertest::UnprivilegedScope>();
        ds_ = ScoresDataSet(std::get<1>(GetParam()));
        ds_->Open();
    }
    void TearDown() override {
        ds_.reset();
        user_.reset();
        chmod(".", 0755);
        EXPECT_EQ(reliability::FolderEntries(), entries_) << "no journal is left";
        EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes_);
    }

    providertest::TempFolder folder_;
    std::string bytes_;
    std::vector<std::string> entries_;
    std::unique_ptr<providertest::UnprivilegedScope> user_;
    std::unique_ptr<db::TCustomADODataSet> ds_;
};

// Whichever step refuses it, no change of any kind reaches the file, and each refusal says why.
TEST_P(ReadOnlyDataSet, OpensWithEveryRecordAndNeverChangesTheFile) {
    db::TDataSet& ds = *ds_;
    ASSERT_TRUE(ds.Active());
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        names.push_back(ds.FieldByName("姓名")->AsString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"张三", "李四", "王五"}));
    ds.First();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"edit",
         [&] {
             ds.Edit();
             ds.FieldByName("语文")->SetAsInteger(99);
             ds.Post();
         }},
        {"insert",
         [&] {
             ds.Append();
             ds.FieldByName("姓名")->SetAsString("赵六");
             ds.Post();
         }},
        {"delete", [&] { ds.Delete(); }},
    };
    for (const auto& [what, change] : changes) {
        EXPECT_NE(ErrorOf(change).find("read-only"), std::string::npos) << what;
        ds.Cancel();
        EXPECT_EQ(ds.RecordCount(), 3) << what;
    }
}

// The file's refusal is the provider's, at the save, so that the user may type and is told why
// the save cannot be made, as for every other save the provider refuses.
TEST_P(ReadOnlyDataSet, EverySaveIsRefusedByTheProviderAndTheRecordStaysInEditing) {
    db::TDataSet& ds = *ds_;
    ASSERT_TRUE(ds.CanModify()) << "Edit() raises \"" << ErrorOf([&] { ds.Edit(); })
                                << "\" and no save reaches the provider";
    // An edit: refused at the save and by the move that would save it.
    ds.Edit();
    ds.FieldByName("语文")->SetAsInteger(99);
    EXPECT_EQ(ErrorOf([&] { ds.Post(); }), kReadOnly);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("语文")->AsInteger(), 99);
    EXPECT_EQ(ErrorOf([&] { ds.Next(); }), kReadOnly);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.FieldByName("语文")->AsInteger(), 99);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("语文")->AsInteger(), 80);

    // A new record: refused, still being inserted with its values.
    ds.Append();
    ds.FieldByName("姓名")->SetAsString("赵六");
    ds.FieldByName("数学")->SetAsInteger(66);
    EXPECT_EQ(ErrorOf([&] { ds.Post(); }), kReadOnly);
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(ds.FieldByName("姓名")->AsString(), "赵六");
    EXPECT_EQ(ds.FieldByName("数学")->AsInteger(), 66);
    ds.Cancel();
    EXPECT_EQ(ds.RecordCount(), 3);

    // A delete: refused, the record stays where it was.
    ds.First();
    ds.Next();
    EXPECT_EQ(ErrorOf([&] { ds.Delete(); }), kReadOnly);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("姓名")->AsString(), "李四");
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyDataSet,
                         testing::Combine(testing::ValuesIn(kAccesses),
                                          testing::Values(Kind::Table, Kind::Query)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Kind::Table ? "Table" : "Query");
                         });

}  // namespace
