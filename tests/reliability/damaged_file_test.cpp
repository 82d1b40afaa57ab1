// A file that is missing or is no sound database, opened through the data components as the
// programs open it: the opening fails with the provider's message naming the file and what is
// wrong, the data set stays closed, and the folder is left exactly as it was (no file made, none
// changed, no journal left behind).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "fixture.h"
#include "tests/reliability/files.h"

namespace {

using reliability::DamagedFile;
using reliability::kScoresFile;

std::string Connection(const std::string& file) {
    return providertest::ConnectionFor(file);
}

// One way the programs open the score table; returns the data set it opened (or tried to).
struct Opener {
    const char* name;
    std::function<db::TDataSet&(db::TADOConnection&, std::unique_ptr<db::TDataSet>&)> open;
};

const Opener kOpeners[] = {
    {"Table",
     [](db::TADOConnection&, std::unique_ptr<db::TDataSet>& holder) -> db::TDataSet& {
         auto table = std::make_unique<db::TADOTable>();
         table->SetName("ADOTable1");
         table->SetConnectionString(Connection(kScoresFile));
         table->SetTableName("成绩单");
         holder = std::move(table);
         holder->Open();
         return *holder;
     }},
    {"Query",
     [](db::TADOConnection&, std::unique_ptr<db::TDataSet>& holder) -> db::TDataSet& {
         auto query = std::make_unique<db::TADOQuery>();
         query->SetName("ADOQuery1");
         query->SetConnectionString(Connection(kScoresFile));
         query->SQL().Add("SELECT 姓名, 语文 FROM 成绩单 WHERE 语文 > 60");
         holder = std::move(query);
         holder->Open();
         return *holder;
     }},
    {"SharedConnection",
     [](db::TADOConnection& connection, std::unique_ptr<db::TDataSet>& holder) -> db::TDataSet& {
         connection.SetConnectionString(Connection(kScoresFile));
         connection.SetLoginPrompt(false);
         auto table = std::make_unique<db::TADODataSet>();
         table->SetName("ADODataSet1");
         table->SetConnection(&connection);
         table->SetCommandType(db::TCommandType::cmdTable);
         table->SetCommandText("成绩单");
         holder = std::move(table);
         holder->Open();
         return *holder;
     }},
};

void PrintTo(const Opener& opener, std::ostream* out) {
    *out << opener.name;
}

class DamagedFileOpen : public testing::TestWithParam<std::tuple<DamagedFile, Opener>> {};

TEST_P(DamagedFileOpen, FailsClearlyAndLeavesTheFolderAsItWas) {
    const auto& [damaged, opener] = GetParam();
    providertest::TempFolder folder;
    damaged.make(kScoresFile);
    const auto entries = reliability::FolderEntries();
    const bool existed = std::filesystem::exists(kScoresFile);
    const std::string bytes = existed ? providertest::ReadBytes(kScoresFile) : "";

    db::TADOConnection connection;
    std::unique_ptr<db::TDataSet> dataSet;
    try {
        opener.open(connection, dataSet);
        FAIL() << "opened";
    } catch (const base::Exception& e) {
        for (const std::string& part : reliability::Mentions(damaged, kScoresFile)) {
            EXPECT_NE(e.Message().find(part), std::string::npos) << e.Message();
        }
    }
    ASSERT_TRUE(dataSet);
    EXPECT_FALSE(dataSet->Active());
    EXPECT_EQ(reliability::FolderEntries(), entries);
    if (existed) {
        EXPECT_EQ(providertest::ReadBytes(kScoresFile), bytes);
    }
    // Opening again is refused again the same way: nothing is kept half open.
    EXPECT_THROW(dataSet->Open(), base::Exception);
    EXPECT_EQ(reliability::FolderEntries(), entries);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileOpen,
                         testing::Combine(testing::ValuesIn(reliability::DamagedFiles()),
                                          testing::ValuesIn(kOpeners)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "By" +
                                    std::get<1>(info.param).name;
                         });

// Root may read any file: the open is made as an ordinary user, to whom the file is closed.
TEST(UnreadableFileOpen, FailsSayingTheUserMayNotReadIt) {
    providertest::TempFolder folder;
    reliability::MakeScores(kScoresFile);
    chmod(kScoresFile, 0);
    const auto entries = reliability::FolderEntries();
    db::TADOTable table;
    table.SetName("ADOTable1");
    table.SetConnectionString(Connection(kScoresFile));
    table.SetTableName("成绩单");
    {
        providertest::UnprivilegedScope user;
        try {
            table.Open();
            FAIL() << "opened";
        } catch (const base::Exception& e) {
            EXPECT_EQ(e.Message(), std::string("Cannot open the file '") + kScoresFile +
                                       "': you are not allowed to read it");
        }
        EXPECT_FALSE(table.Active());
    }
    EXPECT_EQ(reliability::FolderEntries(), entries);
    chmod(kScoresFile, 0644);
    EXPECT_EQ(reliability::StoredScores(kScoresFile).size(), 3u);
}

}  // namespace
