// Fields declared with their data set, as the score programs declare them, over a table that
// another tool filled with what a score column cannot hold: the table opens, the field reads as
// the stored text, and only a value changed through the field's conversion is written. The check
// of each declared field against its column's kind stays. And numbers set into a currency field
// directly keep within the currency's range.
#include <memory>
#include <string>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "db/fields.h"
#include "tests/testcore/on_both.h"

namespace {

// Over each store (tests/testcore/on_both.h), but for ForeignScore.
class DeclaredFields : public testcore::OnBothStores {
protected:
    void Make(const std::string& score) {
        Db().Make("STUDENTS1", "CREATE TABLE 成绩单 (姓名 TEXT(10), 语文 " + score +
                                   ", 英语 SMALLINT);\n"
                                   "INSERT INTO 成绩单 VALUES ('张三', '八十', 90), ('李四', "
                                   "3.75, 75);");
        table.SetName("ADOTable1");
        table.SetConnectionString(testcore::Backend::Connection("STUDENTS1.mdb"));
        table.SetTableName("成绩单");
        name = Declare<db::TWideStringField>("姓名");
        chinese = Declare<db::TSmallintField>("语文");
        english = Declare<db::TSmallintField>("英语");
        chinese->OnValidate = [this](db::TField& f) {
            validated.push_back(f.AsInteger());
            if (f.AsInteger() > 100) {
                throw base::EDatabaseError(f.DisplayLabel() + "分数超过范围");
            }
        };
    }
    template <class Field>
    Field* Declare(const std::string& fieldName) {
        auto field = std::make_unique<Field>(nullptr);
        field->SetFieldName(fieldName);
        field->SetDataSet(&table);
        Field* f = field.get();
        fields.push_back(std::move(field));
        return f;
    }
    // The rows with the kind of value SQLite stored for 语文 (file only).
    std::vector<std::string> File() {
        return Db().Rows(
            "STUDENTS1",
            "SELECT 姓名, typeof(语文) || ':' || 语文, 英语 FROM 成绩单 ORDER BY rowid");
    }

    db::TADOTable table;
    std::vector<std::unique_ptr<db::TField>> fields;
    db::TField* name = nullptr;
    db::TField* chinese = nullptr;
    db::TField* english = nullptr;
    std::vector<int> validated;
};

// File only: a text in a SMALLINT column, as another tool may write into a file; a server's
// column holds only its own kind.
class ForeignScore : public DeclaredFields {};

TEST_P(ForeignScore, OpensAsItsStoredTextAndIsWrittenOnlyWhenChanged) {
    Make("SMALLINT");
    table.Open();
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(chinese->DisplayText(), "八十");
    EXPECT_EQ(chinese->AsString(), "八十");
    EXPECT_THROW(chinese->AsInteger(), base::EVariantError) << "it is no whole number";
    table.Next();
    EXPECT_EQ(chinese->DisplayText(), "3.75");

    // Another score of the record is changed and saved: the foreign one stays as the file had it.
    table.First();
    table.Edit();
    english->SetAsString("95");
    table.Post();
    EXPECT_EQ(File()[0], "张三|text:八十|95");
    EXPECT_TRUE(validated.empty());

    // Changed, it goes through the conversion and the field's own check like any typed value.
    table.Edit();
    EXPECT_THROW(chinese->SetAsString("八十"), base::EDatabaseError);
    EXPECT_THROW(chinese->SetAsString("101"), base::EDatabaseError);
    chinese->SetAsString("80");
    table.Post();
    EXPECT_EQ(validated, (std::vector<int>{101, 80}));
    EXPECT_EQ(File()[0], "张三|integer:80|95");
    EXPECT_EQ(chinese->AsInteger(), 80);
}

INSTANTIATE_TEST_SUITE_P(, ForeignScore, ::testing::Values(testcore::Store::File),
                         testcore::StoreTestName);

TEST_P(DeclaredFields, AColumnOfAnotherKindStillFailsTheOpening) {
    Make("TEXT(10)");
    try {
        table.Open();
        FAIL() << "the table opened";
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(),
            "ADOTable1: Type mismatch for field '语文', expecting: Smallint actual: WideString");
    }
    EXPECT_FALSE(table.Active());
}

DBSUITE_ON_BOTH_STORES(DeclaredFields);

class CurrencyField : public testcore::OnBothStores {};

TEST_P(CurrencyField, ANumberSetDirectlyIsTakenToFourDecimalsWithinTheRange) {
    Db().Make("SALES",
              "CREATE TABLE SALES (产品 TEXT(20), 单价 CURRENCY);\n"
              "INSERT INTO SALES VALUES ('键盘', 89.9);");
    db::TADOTable table;
    table.SetConnectionString(testcore::Backend::Connection("SALES.mdb"));
    table.SetTableName("SALES");
    table.Open();
    db::TField& price = *table.FieldByName("单价");
    table.Edit();
    try {
        price.SetValue(base::Variant(1e20));
        FAIL() << "1e20 was taken";
    } catch (const base::EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "'1E+20' is not a valid currency value for field '单价'");
    }
    EXPECT_EQ(price.AsString(), "89.9");
    price.SetValue(base::Variant(12.34567));
    EXPECT_EQ(price.Value(), base::Variant(base::Currency{123457}));
    table.Post();
    EXPECT_EQ(Db().Rows("SALES", "SELECT 单价 FROM SALES"), (std::vector<std::string>{"12.3457"}));
}

DBSUITE_ON_BOTH_STORES(CurrencyField);

}  // namespace
