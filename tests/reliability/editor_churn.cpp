// The editor's "churn" mode: a writer that is killed while it writes. Through db::TADOTable it
// rewrites random rows of 版本 with their next 版本 and adds a row now and then, saving each at
// once, as fast as it can. After each save it writes a line, flushed before the next save starts:
//   ok ready            opened
//   posted ID VERSION   row ID now holds VERSION
//   added ID            row ID now exists, at 版本 1
// so the lines read after the kill are the saves that were certainly made. A refused save is
// written as "error<tab>message" and ends it. It stops by itself after 20 seconds.
#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "tests/reliability/churn_rows.h"
#include "tests/reliability/editor.h"

namespace reliability {

int Churn(const std::string& file, unsigned seed) {
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(ProgramConnection(file));
    table.SetTableName("版本");
    table.Open();
    std::int64_t nextId = 1;
    for (table.First(); !table.Eof(); table.Next()) {
        nextId = std::max<std::int64_t>(nextId, table.FieldByName("编号")->AsInteger() + 1);
    }
    Say("ok\tready");

    std::mt19937 random(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            if (random() % 8 == 0 || table.RecordCount() == 0) {
                const std::int64_t id = nextId++;
                table.Append();
                table.FieldByName("编号")->SetAsInteger(static_cast<std::int32_t>(id));
                table.FieldByName("版本")->SetAsInteger(1);
                table.FieldByName("内容")->SetAsString(ChurnContent(id, 1));
                table.Post();
                Say("added\t" + std::to_string(id));
            } else {
                table.First();
                table.MoveBy(static_cast<int>(random() % table.RecordCount()));
                const std::int64_t id = table.FieldByName("编号")->AsInteger();
                const std::int64_t version = table.FieldByName("版本")->AsInteger() + 1;
                table.Edit();
                table.FieldByName("版本")->SetAsInteger(static_cast<std::int32_t>(version));
                table.FieldByName("内容")->SetAsString(ChurnContent(id, version));
                table.Post();
                Say("posted\t" + std::to_string(id) + "\t" + std::to_string(version));
            }
        } catch (const base::Exception& e) {
            Say("error\t" + e.Message());
            return 1;
        }
    }
    return 0;
}

}  // namespace reliability
