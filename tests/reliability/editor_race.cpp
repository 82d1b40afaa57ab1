// The editor's "race" mode: one of two processes that edit the same rows of 计数 at once, each
// from what it last read. Every edit adds 1 to 次数 as this process last saw it and writes the
// edit's own mark into 标记; the provider must refuse an edit whose row another process changed
// since it was read, so that no save is lost and none is made from a stale row.
//
// Lines written (tab-separated):
//   ok ready                        opened; waits for a line "go"
//   saved ID NEW MARK               a save the provider accepted: 次数 of row ID is now NEW
//   conflict ID                     refused as changed since it was read (then re-read)
//   locked ID                       refused as locked by the other process after the wait
//   failed ID MESSAGE               refused for another reason
//   dropped ID                      a refused save that did not keep the record in editing with
//                                   the typed value: the user's typing would be lost
//   done SAVED CONFLICTS LOCKED FAILED
//
// It stops after COUNT edits or 20 seconds, whichever comes first.
#include <chrono>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "base/exceptions.h"
#include "db/ado_components.h"
#include "tests/reliability/editor.h"

namespace reliability {

namespace {

std::unique_ptr<db::TDataSet> OpenCounters(const std::string& file, const std::string& kind) {
    std::unique_ptr<db::TCustomADODataSet> ds;
    if (kind == "query") {
        auto query = std::make_unique<db::TADOQuery>();
        query->SQL().Add("SELECT 编号, 次数, 标记 FROM 计数");
        ds = std::move(query);
    } else {
        auto table = std::make_unique<db::TADOTable>();
        table->SetTableName("计数");
        ds = std::move(table);
    }
    ds->SetName("ADODataSet1");
    ds->SetConnectionString(ProgramConnection(file));
    ds->Open();
    return ds;
}

bool Holds(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

int Race(const std::string& file, unsigned seed, int count, const std::string& tag,
         const std::string& kind) {
    std::unique_ptr<db::TDataSet> ds = OpenCounters(file, kind);
    const auto rows = static_cast<unsigned>(ds->RecordCount());
    Say("ok\tready");
    std::string line;
    if (!std::getline(std::cin, line) || line != "go" || rows == 0) {
        return 1;
    }

    std::mt19937 random(seed);
    int saved = 0, conflicts = 0, locked = 0, failed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; i < count && std::chrono::steady_clock::now() < deadline; ++i) {
        if (random() % 6 == 0) {
            try {
                ds->Refresh();
            } catch (const base::Exception&) {
                // Read again later: a refresh refused while the other process writes loses nothing.
            }
        }
        ds->First();
        ds->MoveBy(static_cast<int>(random() % rows));
        const std::string id = ds->FieldByName("编号")->AsString();
        const int next = ds->FieldByName("次数")->AsInteger() + 1;
        const std::string mark = tag + "-" + std::to_string(i);
        ds->Edit();
        ds->FieldByName("次数")->SetAsInteger(next);
        ds->FieldByName("标记")->SetAsString(mark);
        try {
            ds->Post();
            ++saved;
            Say("saved\t" + id + "\t" + std::to_string(next) + "\t" + mark);
        } catch (const base::Exception& e) {
            const std::string message = e.Message();
            if (Holds(message, "has been changed or deleted by another user since it was read")) {
                ++conflicts;
                Say("conflict\t" + id);
            } else if (Holds(message, "is locked by another user or program")) {
                ++locked;
                Say("locked\t" + id);
            } else {
                ++failed;
                Say("failed\t" + id + "\t" + message);
            }
            if (ds->State() != db::TDataSetState::dsEdit ||
                ds->FieldByName("次数")->AsInteger() != next ||
                ds->FieldByName("标记")->AsString() != mark) {
                Say("dropped\t" + id);
            }
            ds->Cancel();
            try {
                ds->Refresh();
            } catch (const base::Exception&) {
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
    }
    Say("done\t" + std::to_string(saved) + "\t" + std::to_string(conflicts) + "\t" +
        std::to_string(locked) + "\t" + std::to_string(failed));
    return 0;
}

}  // namespace reliability
