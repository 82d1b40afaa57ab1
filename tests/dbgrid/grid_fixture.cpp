// The grid tests' window and fixture; see grid_fixture.h.
#include "tests/dbgrid/grid_fixture.h"

#include "tests/dbgrid/grid_driver.h"
#include "tests/support/input.h"

namespace gridtest {

// Builds the database, the window and the read-back that the grid tests stand on. MakeScores has
// to run before Open, because the definition makes the table active at once on the same grid.mdb.
// Open turns that definition into a form, whose constructor picks up its components by the names
// written there.
TGridForm::TGridForm(const std::string& json) : forms::TForm("TGridForm") {
    ReadDefinitionText(json, [this] {
        DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
        Edit1 = Field<forms::TEdit>("Edit1");
        ADOTable1 = Field<db::TADOTable>("ADOTable1");
    });
}

// Each record brings its own parentheses and goes in unescaped. The INSERTs name 成绩单, so create
// must declare that table.
void GridTest::MakeScores(const std::vector<std::string>& records, const std::string& create) {
    std::string sql = create + ";";
    for (const std::string& record : records) {
        sql += "INSERT INTO 成绩单 VALUES " + record + ";";
    }
    Exec(kFile, sql);
}

// gridProperties is spliced in straight after the grid's TabOrder, so unless empty it must begin
// with a comma.
std::string GridTest::Definition(const std::string& table, const std::string& gridProperties) {
    return R"({"class": "TGridForm", "name": "GridForm",
      "properties": {"Left": 100, "Top": 100, "Width": 420, "Height": 300, "Caption": "grid"},
      "components": [
        {"name": "DBGrid1", "class": "TDBGrid",
         "properties": {"Left": 8, "Top": 8, "Width": 400, "Height": 150,
                        "DataSource": "DataSource1", "TabOrder": 0)" +
           gridProperties + R"(}},
        {"name": "Edit1", "class": "TEdit",
         "properties": {"Left": 8, "Top": 200, "Width": 100, "Height": 21, "TabOrder": 1}},
        {"name": "ADOTable1", "class": "TADOTable",
         "properties": {"Active": true,
                        "ConnectionString": "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=grid.mdb;Persist Security Info=False",
                        "TableName": ")" +
           table + R"("}},
        {"name": "DataSource1", "class": "TDataSource",
         "properties": {"DataSet": "ADOTable1"}}
      ]})";
}

void GridTest::Open(const std::string& table, const std::string& gridProperties) {
    form_ = forms::NewForm<TGridForm>(Definition(table, gridProperties));
    // A failed ASSERT returns from Open alone; the calling test runs on.
    ASSERT_TRUE(testsupport::ShowActive(*form_));
    ASSERT_TRUE(form_->DBGrid1->Focused());
}

// Reads the file and not the grid, so an edit not yet posted does not show.
std::vector<std::string> GridTest::StoredScores() const {
    return Query(kFile, "SELECT 姓名, 语文, 英语, 数学 FROM 成绩单 ORDER BY rowid");
}

}  // namespace gridtest
