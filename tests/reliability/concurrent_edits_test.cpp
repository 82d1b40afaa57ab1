// Many edits from two processes at once (editor "race" mode), on the same few rows, each made
// from what its process last read: one through a table, one through a statement. A trigger logs
// every change the file takes. The run must end with no save lost (each row's count is the number
// of saves made on it), none made twice from one reading (no two changes of a row start from the
// same value), every change one the processes were told was saved, and every refused save still
// in editing with what was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/files.h"

namespace {

using reliability::ChildProcess;

constexpr const char* kFile = "COUNT.mdb";
constexpr int kRows = 5;
constexpr int kEditsEach = 200;

struct Tally {
    int saved = 0, conflicts = 0, locked = 0, failed = 0;
    bool done = false;
    std::map<std::string, int> savesOf;  // 编号 -> saves
    std::set<std::string> marks;         // 标记 of every save
    std::vector<std::string> problems;   // lines that report a fault
};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; std::getline(in, word, '\t');) {
        words.push_back(word);
    }
    return words;
}

void Take(const std::string& line, Tally& tally) {
    const auto w = Split(line);
    if (w.empty()) {
        return;
    }
    if (w[0] == "saved" && w.size() == 4) {
        ++tally.savesOf[w[1]];
        tally.marks.insert(w[3]);
    } else if (w[0] == "done" && w.size() == 5) {
        tally.saved = std::stoi(w[1]);
        tally.conflicts = std::stoi(w[2]);
        tally.locked = std::stoi(w[3]);
        tally.failed = std::stoi(w[4]);
        tally.done = true;
    } else if (w[0] != "conflict" && w[0] != "locked") {
        tally.problems.push_back(line);
    }
}

TEST(ConcurrentEdits, TwoProcessesLoseNoSaveAndMakeNoneTwice) {
    providertest::TempFolder folder;
    std::string rows;
    for (int i = 1; i <= kRows; ++i) {
        rows += std::string(rows.empty() ? "" : ", ") + "(" + std::to_string(i) + ", 0, '')";
    }
    providertest::Exec(
        kFile,
        "CREATE TABLE 计数 (编号 INTEGER PRIMARY KEY, 次数 INTEGER NOT NULL, 标记 TEXT);"
        "CREATE TABLE 日志 (编号 INTEGER, 旧 INTEGER, 新 INTEGER, 标记 TEXT);"
        "CREATE TRIGGER 记下 AFTER UPDATE ON 计数 BEGIN "
        "INSERT INTO 日志 VALUES (old.编号, old.次数, new.次数, new.标记); END;"
        "INSERT INTO 计数 VALUES " +
            rows + ";");

    ChildProcess byTable(reliability::EditorCommand(
        "race", {kFile, "20240611", std::to_string(kEditsEach), "T", "table"}));
    ChildProcess byQuery(reliability::EditorCommand(
        "race", {kFile, "20240612", std::to_string(kEditsEach), "Q", "query"}));
    ASSERT_EQ(byTable.ReadLine(std::chrono::seconds(10)), "ok\tready");
    ASSERT_EQ(byQuery.ReadLine(std::chrono::seconds(10)), "ok\tready");
    byTable.Send("go");
    byQuery.Send("go");

    Tally tallies[2];
    ChildProcess* editors[2] = {&byTable, &byQuery};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while ((!tallies[0].done || !tallies[1].done) && std::chrono::steady_clock::now() < deadline) {
        for (int e = 0; e < 2; ++e) {
            while (auto line = editors[e]->ReadLine(std::chrono::milliseconds(5))) {
                Take(*line, tallies[e]);
            }
        }
    }
    ASSERT_TRUE(tallies[0].done && tallies[1].done) << "the run did not end";
    for (const Tally& t : tallies) {
        EXPECT_TRUE(t.problems.empty()) << testing::PrintToString(t.problems);
        EXPECT_EQ(t.failed, 0);
    }

    EXPECT_EQ(reliability::IntegrityCheck(kFile), "ok");
    // No save lost: each row counts exactly the saves made on it, by either process.
    int saves = 0;
    int lost = 0;
    for (const auto& row :
         providertest::Query(kFile, "SELECT 编号, 次数 FROM 计数 ORDER BY 编号")) {
        const int made = tallies[0].savesOf[row[0]] + tallies[1].savesOf[row[0]];
        EXPECT_EQ(std::stoi(row[1]), made) << "row " << row[0];
        saves += made;
        lost += std::max(0, made - std::stoi(row[1]));
    }
    EXPECT_EQ(saves, tallies[0].saved + tallies[1].saved);
    // Every change the file took: one step up from the value before it, each from a different
    // value of its row, each one the processes were told was saved, and each such save once.
    const auto log = providertest::Query(kFile, "SELECT 编号, 旧, 新, 标记 FROM 日志");
    EXPECT_EQ(static_cast<int>(log.size()), saves);
    std::set<std::pair<std::string, std::string>> startedFrom;
    std::set<std::string> logged;
    for (const auto& change : log) {
        EXPECT_EQ(std::stoi(change[2]), std::stoi(change[1]) + 1) << change[3];
        EXPECT_TRUE(startedFrom.insert({change[0], change[1]}).second)
            << "row " << change[0] << " changed twice from " << change[1];
        EXPECT_TRUE(logged.insert(change[3]).second) << change[3] << " saved twice";
        EXPECT_TRUE(tallies[0].marks.count(change[3]) + tallies[1].marks.count(change[3]) == 1)
            << change[3] << " reached the file without being reported saved";
    }
    // The two processes met: without refused saves the run would have shown nothing.
    const int conflicts = tallies[0].conflicts + tallies[1].conflicts;
    EXPECT_GT(conflicts, 0);

    std::ostringstream figures;
    figures << "edits " << 2 * kEditsEach << ", saved " << saves << " (table " << tallies[0].saved
            << ", statement " << tallies[1].saved << "), refused as changed since read "
            << conflicts << ", refused as locked " << tallies[0].locked + tallies[1].locked
            << ", lost " << lost;
    testing::Test::RecordProperty("figures", figures.str());
    std::cout << "[ figures  ] " << figures.str() << "\n";
}

}  // namespace
