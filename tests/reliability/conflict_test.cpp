// Two processes editing the same record, each through its own data set on the same file, as two
// running programs would: the second save reports that the record was changed (or deleted) since
// it was read, the second process keeps its record in editing with what it typed, and the file
// holds the first process's change. Re-read, the second process's next save goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/editor_script.h"
#include "tests/reliability/files.h"

namespace {

using reliability::Ok;
using reliability::Refused;
using reliability::Step;

const std::string kChanged =
    "The record in '成绩单' has been changed or deleted by another user since it was read";

struct Race {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> stored;  // 成绩单 afterwards, in table order
};

void PrintTo(const Race& race, std::ostream* out) {
    *out << race.name;
}

// How the second process opens the scores: by table name, or by a statement over the table.
const char* const kSecondOpens[] = {"table\t成绩单", "query\tSELECT * FROM 成绩单"};

class TwoEditors : public testing::TestWithParam<std::tuple<Race, const char*>> {};

TEST_P(TwoEditors, TheSecondSaveIsRefusedAndTheFirstChangeStays) {
    const auto& [race, secondOpens] = GetParam();
    providertest::TempFolder folder;
    reliability::MakeScores(reliability::kScoresFile);
    reliability::ChildProcess first(
        reliability::EditorCommand("serve", {reliability::kScoresFile}));
    reliability::ChildProcess second(
        reliability::EditorCommand("serve", {reliability::kScoresFile}));
    std::vector<Step> steps = {Ok(0, "table\t成绩单", "3"), Ok(1, secondOpens, "3")};
    steps.insert(steps.end(), race.steps.begin(), race.steps.end());
    reliability::RunScript({&first, &second}, steps);
    EXPECT_EQ(reliability::StoredScores(reliability::kScoresFile), race.stored);
    EXPECT_EQ(reliability::IntegrityCheck(reliability::kScoresFile), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Races, TwoEditors,
    testing::Combine(
        testing::Values(
            Race{"EditAgainstEdit",
                 {Ok(0, "goto\t1", "1"), Ok(1, "goto\t1", "1"), Ok(0, "set\t语文\t90"),
                  Ok(1, "set\t语文\t70"), Ok(0, "post"), Refused(1, "post", kChanged),
                  Ok(1, "state", "dsEdit"), Ok(1, "get\t语文", "70"),
                  // A move would save again, and is refused again, staying on the record.
                  Refused(1, "goto\t2", kChanged), Ok(1, "state", "dsEdit"),
                  Ok(1, "get\t姓名", "张三"), Ok(1, "cancel"), Ok(1, "refresh"),
                  Ok(1, "goto\t1", "1"), Ok(1, "get\t语文", "90"), Ok(1, "set\t英语\t91"),
                  Ok(1, "post")},
                 {"张三|90|91|70", "李四|61|75|88", "王五|60|70|80"}},
            Race{"EditAgainstDelete",
                 {Ok(0, "goto\t2", "2"), Ok(1, "goto\t2", "2"), Ok(1, "set\t语文\t50"),
                  Ok(0, "delete"), Refused(1, "post", kChanged), Ok(1, "state", "dsEdit"),
                  Ok(1, "get\t语文", "50"), Ok(1, "cancel"), Ok(1, "refresh"), Ok(1, "count", "2")},
                 {"张三|80|90|70", "王五|60|70|80"}},
            Race{"DeleteAgainstEdit",
                 {Ok(0, "goto\t2", "2"), Ok(1, "goto\t2", "2"), Ok(0, "set\t语文\t50"),
                  Ok(0, "post"), Refused(1, "delete", kChanged), Ok(1, "count", "3"),
                  Ok(1, "get\t姓名", "李四"), Ok(1, "refresh"), Ok(1, "goto\t2", "2"),
                  Ok(1, "get\t语文", "50")},
                 {"张三|80|90|70", "李四|50|75|88", "王五|60|70|80"}},
            // Another field of the same record changed is a change of the record: the second
            // save would write a record that no longer is what its user saw.
            Race{"EditAgainstEditOfAnotherField",
                 {Ok(0, "goto\t3", "3"), Ok(1, "goto\t3", "3"), Ok(0, "set\t英语\t71"),
                  Ok(0, "post"), Ok(1, "set\t数学\t81"), Refused(1, "post", kChanged),
                  Ok(1, "get\t数学", "81")},
                 {"张三|80|90|70", "李四|61|75|88", "王五|60|71|80"}}),
        testing::ValuesIn(kSecondOpens)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::string(std::get<1>(info.param)).rfind("table", 0) == 0 ? "ByTable"
                                                                            : "ByStatement");
    });

}  // namespace
