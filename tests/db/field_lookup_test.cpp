// A field found by name is the field of the list as it is at that moment: after a reopen on
// other columns, a renamed, removed or added field, and in any ASCII case.
#include <memory>
#include <string>
#include <vector>

#include "base/exceptions.h"
#include "base/variant.h"
#include "db/ado_components.h"
#include "db/fields.h"
#include "tests/testcore/on_both.h"

namespace {

// The tests that open a table, over each store (tests/testcore/on_both.h).
class FieldLookup : public testcore::OnBothStores {};

TEST_P(FieldLookup, AReopenedTableReadsItsNewColumnsByName) {
    Db().Make("S",
              "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);\n"
              "INSERT INTO 成绩单 VALUES ('A', 50), ('B', 61), ('C', 90);\n"
              "CREATE TABLE 补考 (语文 SMALLINT, 姓名 TEXT(10));\n"
              "INSERT INTO 补考 VALUES (70, 'D'), (40, 'E');");
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(testcore::Backend::Connection("S.mdb"));
    table.OnFilterRecord = [](db::TDataSet& ds, bool& accept) {
        accept = ds.FieldValues("语文").AsInteger() > 60;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"成绩单", {"B", "C"}}, {"补考", {"D"}}, {"成绩单", {"B", "C"}}};
    for (const auto& [name, expected] : tables) {
        table.SetTableName(name);
        table.Open();
        table.SetFiltered(true);
        std::vector<std::string> seen;
        for (; !table.Eof(); table.Next()) {
            seen.push_back(table.FieldByName("姓名")->AsString());
        }
        EXPECT_EQ(seen, expected) << name;
        EXPECT_EQ(table.FindField("语文"), table.Fields()[name == "补考" ? 0 : 1]) << name;
        table.SetFiltered(false);
        table.Close();
    }
}

class DeclaredLookup : public ::testing::Test {
protected:
    db::TField* Declare(const std::string& fieldName) {
        auto field = std::make_unique<db::TSmallintField>(nullptr);
        field->SetFieldName(fieldName);
        field->SetDataSet(&table);
        fields.push_back(std::move(field));
        return fields.back().get();
    }

    db::TADOTable table;
    std::vector<std::unique_ptr<db::TField>> fields;
};

TEST_F(DeclaredLookup, ARenamedFieldIsFoundByItsNewNameOnly) {
    db::TField* first = Declare("英语");
    db::TField* second = Declare("语文");
    EXPECT_EQ(table.FindField("语文"), second);
    second->SetFieldName("数学");
    EXPECT_EQ(table.FindField("语文"), nullptr);
    EXPECT_EQ(table.FindField("数学"), second);
    // Two fields of one name: the first in the list is the one found.
    second->SetFieldName("语文");
    EXPECT_EQ(table.FindField("语文"), second);
    first->SetFieldName("语文");
    EXPECT_EQ(table.FindField("语文"), first);
}

TEST_F(DeclaredLookup, ARemovedOrAddedFieldChangesWhatANameFinds) {
    Declare("英语");
    db::TField* chinese = Declare("语文");
    EXPECT_EQ(table.FindField("语文"), chinese);
    fields.pop_back();
    EXPECT_EQ(table.FindField("语文"), nullptr);
    EXPECT_THROW(table.FieldByName("语文"), base::EDatabaseError);
    db::TField* again = Declare("语文");
    EXPECT_EQ(table.FindField("语文"), again);
    again->SetDataSet(nullptr);
    EXPECT_EQ(table.FindField("语文"), nullptr);
}

TEST_F(DeclaredLookup, SeveralNamesReadSeveralFieldsEvenWhenOneFieldBearsThemAll) {
    Declare("甲");
    Declare("乙");
    db::TField* both = Declare("甲;乙");
    EXPECT_EQ(table.FindField("甲;乙"), both);
    EXPECT_EQ(table.FieldValues("甲;乙").Type(), base::VarType::Array);
    EXPECT_EQ(table.FieldValues("甲").Type(), base::VarType::Null);
    table.FindField("甲")->SetFieldName("丙");
    EXPECT_THROW(table.FieldValues("甲"), base::EDatabaseError);
}

TEST_F(DeclaredLookup, ANameIsFoundInAnyAsciiCase) {
    db::TField* score = Declare("Score");
    for (const char* name : {"Score", "SCORE", "score", "Score"}) {
        EXPECT_EQ(table.FindField(name), score) << name;
    }
    EXPECT_EQ(table.FindField("Scores"), nullptr);
}

// The name last asked for is kept with its field; a name that differs from it in any one byte,
// at any place, and of any length, finds its own field.
TEST_F(DeclaredLookup, ANameDifferingInOneByteFindsItsOwnField) {
    std::vector<db::TField*> byLength = {nullptr};  // the field named length times 'a'
    for (size_t length = 1; length <= 20; ++length) {
        const std::string name(length, 'a');
        db::TField* field = Declare(name);
        byLength.push_back(field);
        std::vector<std::pair<std::string, db::TField*>> others;
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'b';
            others.emplace_back(other, Declare(other));
        }
        for (const auto& [other, itsField] : others) {
            EXPECT_EQ(table.FindField(name), field) << name;
            EXPECT_EQ(table.FindField(other), itsField) << other;
        }
        EXPECT_EQ(table.FindField(name + "a"), nullptr) << name;
        EXPECT_EQ(table.FindField(name.substr(1)), byLength[length - 1]) << name;
    }
}

// A field read by name while its OnValidate runs reads the value being written, as the field
// itself does, also when the name is the one last asked for.
TEST_P(FieldLookup, AFieldBeingValidatedReadsByNameAsTheValueBeingWritten) {
    Db().Make("S",
              "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT);\n"
              "INSERT INTO 成绩单 VALUES ('A', 50);");
    db::TADOTable table;
    table.SetConnectionString(testcore::Backend::Connection("S.mdb"));
    table.SetTableName("成绩单");
    table.Open();
    std::vector<std::int32_t> seen;
    db::TField* chinese = table.FieldByName("语文");
    chinese->OnValidate = [&](db::TField&) {
        seen.push_back(table.FieldValues("语文").AsInteger());
        seen.push_back(table.FieldValues("语文").AsInteger());
    };
    table.Edit();
    chinese->SetAsInteger(77);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{77, 77}));
    EXPECT_EQ(table.FieldValues("语文").AsInteger(), 77);
    table.Cancel();
    EXPECT_EQ(table.FieldValues("语文").AsInteger(), 50);
}

// In a filter's test a field read by name reads the record under the test, as the field itself
// does, for every kind of column and for null, whether the name is the one last asked for or
// the test reads several names in turn.
TEST_P(FieldLookup, AFilterReadsTheRecordUnderTheTestByAnyName) {
    Db().Make("S",
              "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 SMALLINT, 编号 INTEGER,"
              " 平均 DOUBLE PRECISION);\n"
              "INSERT INTO 成绩单 VALUES ('A', 50, 70000, 1.5), (NULL, NULL, NULL, NULL),"
              " ('C', -3, -2, 0.25), ('丁', 100, 2147483647, -1e300);");
    db::TADOTable table;
    table.SetConnectionString(testcore::Backend::Connection("S.mdb"));
    table.SetTableName("成绩单");
    table.Open();
    const std::vector<std::string> names = {"姓名", "语文", "编号", "平均"};
    for (const std::vector<std::string>& order :
         {std::vector<std::string>{"语文"}, names,
          std::vector<std::string>{"平均", "平均", "姓名", "语文", "语文"}}) {
        std::vector<std::vector<base::Variant>> byName, byField;
        table.OnFilterRecord = [&](db::TDataSet& ds, bool& accept) {
            byName.emplace_back();
            byField.emplace_back();
            for (const std::string& name : order) {
                byName.back().push_back(ds.FieldValues(name));
                byField.back().push_back(ds.FindField(name)->Value());
            }
            accept = false;
        };
        table.SetFiltered(true);
        EXPECT_TRUE(table.Eof());
        table.SetFiltered(false);
        ASSERT_GE(byName.size(), 4u);
        EXPECT_EQ(byName, byField);
        EXPECT_EQ(byName[0][0], table.FieldByName(order[0])->Value());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_TRUE(byName[1][i].IsNull()) << order[i];
        }
    }
    EXPECT_EQ(table.FieldValues("语文").AsInteger(), 50);
}

DBSUITE_ON_BOTH_STORES(FieldLookup);

}  // namespace
