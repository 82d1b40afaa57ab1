// A writer killed while it writes (editor "churn" mode, SIGKILL at random moments, by its process
// id): after every kill the file opens through the provider, passes SQLite's integrity check, and
// each row is whole, its old or its new self: every save the writer reported is there, and at most
// the one save in flight at the kill is there beyond them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "db/ado_components.h"
#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/churn_rows.h"
#include "tests/reliability/files.h"

namespace {

using reliability::ChildProcess;
using reliability::ChurnContent;

constexpr const char* kFile = "MOVE.mdb";
constexpr int kKills = 12;
constexpr unsigned kSeed = 20240613;

using Versions = std::map<std::int64_t, std::int64_t>;  // 编号 -> 版本

// The rows as the provider reads them; each must hold the content of its own version.
Versions ReadThroughTheProvider() {
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(providertest::ConnectionFor(kFile));
    table.SetTableName("版本");
    table.Open();
    Versions rows;
    for (table.First(); !table.Eof(); table.Next()) {
        const std::int64_t id = table.FieldByName("编号")->AsInteger();
        const std::int64_t version = table.FieldByName("版本")->AsInteger();
        EXPECT_EQ(table.FieldByName("内容")->AsString(), ChurnContent(id, version))
            << "row " << id << " is not whole at version " << version;
        rows[id] = version;
    }
    return rows;
}

TEST(KilledWriter, LeavesEveryRowItsOldOrItsNewSelf) {
    providertest::TempFolder folder;
    std::string rows;
    for (int id = 1; id <= 4; ++id) {
        rows += std::string(rows.empty() ? "" : ", ") + "(" + std::to_string(id) + ", 1, '" +
                ChurnContent(id, 1) + "')";
    }
    providertest::Exec(
        kFile, std::string(reliability::kChurnSchema) + "INSERT INTO 版本 VALUES " + rows + ";");

    std::mt19937 random(kSeed);
    Versions known = ReadThroughTheProvider();
    int saves = 0, inFlightKept = 0, halfWritten = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        Versions reported = known;
        {
            ChildProcess writer(
                reliability::EditorCommand("churn", {kFile, std::to_string(kSeed + kill)}));
            ASSERT_EQ(writer.ReadLine(std::chrono::seconds(10)), "ok\tready");
            const auto at =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(5 + random() % 60);
            while (std::chrono::steady_clock::now() < at) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            writer.Signal(SIGKILL);
            ASSERT_TRUE(writer.Wait(std::chrono::seconds(10)));
            // Every line written before the kill is a save that was made.
            while (auto line = writer.ReadLine(std::chrono::milliseconds(200))) {
                std::istringstream in(*line);
                std::string word;
                std::int64_t id = 0, version = 1;
                in >> word >> id;
                if (word == "posted") {
                    in >> version;
                } else {
                    ASSERT_EQ(word, "added") << *line;
                }
                reported[id] = version;
                ++saves;
            }
        }
        halfWritten += std::filesystem::exists(std::string(kFile) + "-journal") ? 1 : 0;

        const Versions found = ReadThroughTheProvider();
        ASSERT_EQ(reliability::IntegrityCheck(kFile), "ok");
        int beyond = 0;
        for (const auto& [id, version] : reported) {
            ASSERT_TRUE(found.count(id)) << "saved row " << id << " is gone";
            EXPECT_GE(found.at(id), version) << "row " << id << " lost a save";
            EXPECT_LE(found.at(id), version + 1) << "row " << id;
            beyond += found.at(id) > version ? 1 : 0;
        }
        for (const auto& [id, version] : found) {
            if (!reported.count(id)) {
                EXPECT_EQ(version, 1) << "row " << id;
                ++beyond;
            }
        }
        EXPECT_LE(beyond, 1) << "only the save in flight may be there unreported";
        inFlightKept += beyond;
        known = found;
    }
    // The kills came while the writer wrote: some left a journal for the next opening to undo.
    EXPECT_GT(halfWritten, 0);

    std::ostringstream figures;
    figures << "kills " << kKills << ", saves reported " << saves << ", kills mid-write "
            << halfWritten << ", saves in flight found whole " << inFlightKept
            << ", rows at the end " << known.size();
    testing::Test::RecordProperty("figures", figures.str());
    std::cout << "[ figures  ] " << figures.str() << "\n";
}

}  // namespace
