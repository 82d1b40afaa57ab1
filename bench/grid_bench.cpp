// The grid's scenarios on Qt's offscreen platform, on a thousand and on a million records (the two
// must cost the same; scripts/bench pairs them up):
//   grid_paint/*     a window with a TDBGrid and a TDataSource over an open TADOTable, created,
//                    shown, and the events processed until the grid's cells have painted
//   grid_ctrl_end/*  Ctrl+End pressed in the shown grid (a real key event), until the cells have
//                    painted again; Ctrl+Home, untimed, brings it back for the next step
//   grid_ctrl_end_open/*  Ctrl+End pressed at once after a table of a million records is opened
//                    and its window painted, when only its first rows are read (the rest is read
//                    for the key): the same scenario as grid_ctrl_end, as a user meets it
//   filter_sieve/*   sieve's own window over a million records, shown, its "筛选" handler run
//                    with 语文 > 200 (nothing passes): filtering off, the condition captured,
//                    filtering on, both passes through sieve's own filter event (field by name,
//                    the text comparison), until the grid has painted again
// Except for grid_ctrl_end_open, the table is opened and read beforehand: opening is the open
// scenario's (dataset_bench.cpp).
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_data.h"
#include "bench/every_record.h"
#include "db/ado_components.h"
#include "db/datasource.h"
#include "form.h"  // sieve's window
#include "forms/application.h"
#include "forms/dbgrid.h"
#include "forms/form.h"

namespace {

constexpr std::int64_t kThousand = 1000;
constexpr std::int64_t kMillion = 1000000;

// A window with a grid and a data source, read from a definition like a program's; the data
// source is given its data set in code.
class TGridWindow : public forms::TForm {
public:
    TGridWindow() : forms::TForm("TGridWindow") {
        ReadDefinitionText(R"({"class": "TGridWindow", "name": "GridWindow",
          "properties": {"Left": 130, "Top": 109, "Width": 350, "Height": 191,
                         "Caption": "static"},
          "components": [
            {"name": "DBGrid1", "class": "TDBGrid",
             "properties": {"Left": 16, "Top": 40, "Width": 320, "Height": 120,
                            "DataSource": "DataSource1", "TabOrder": 0}},
            {"name": "DataSource1", "class": "TDataSource", "properties": {}}
          ]})",
                           [this] {
                               DBGrid1 = Field<forms::TDBGrid>("DBGrid1");
                               DataSource1 = Field<db::TDataSource>("DataSource1");
                           });
    }

    forms::TDBGrid* DBGrid1 = nullptr;
    db::TDataSource* DataSource1 = nullptr;
};

// Counts the paint events that reach one widget (which may go before the counter does).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* watched) : watched_(watched) {
        watched->installEventFilter(this);
    }
    ~PaintCounter() override {
        if (watched_) {
            watched_->removeEventFilter(this);
        }
    }
    int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == QEvent::Paint) {
            ++count_;
        }
        return false;
    }

private:
    QPointer<QObject> watched_;
    int count_ = 0;
};

// Processes events until `counter` has seen a paint beyond `seen`; false if none came.
bool ProcessUntilPainted(const PaintCounter& counter, int seen) {
    for (int turn = 0; turn < 10000 && counter.Count() <= seen; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return counter.Count() > seen;
}

// The widget the rows are painted on: the viewport of the cell area, which is the grid's key
// target while no editor is open.
QWidget* Cells(forms::TDBGrid& grid) {
    auto* area = qobject_cast<QAbstractScrollArea*>(grid.KeyTarget());
    return area != nullptr ? area->viewport() : grid.KeyTarget();
}

db::TADOTable& OpenScores(std::int64_t rows) {
    static db::TADOTable* tables[2] = {nullptr, nullptr};
    db::TADOTable*& t = tables[rows == kMillion ? 1 : 0];
    if (t == nullptr) {
        t = new db::TADOTable();
        t->SetName("ADOTable1");
        t->SetConnectionString(bench::ConnectionString(bench::ScoresFile(rows)));
        t->SetTableName("成绩单");
        t->Open();
        bench::ReadEveryRecord(*t);
    }
    return *t;
}

void BM_GridFirstPaint(benchmark::State& state) {
    db::TADOTable& table = OpenScores(state.range(0));
    table.First();
    for (auto _ : state) {
        forms::FormPtr<TGridWindow> window = forms::NewForm<TGridWindow>();
        const PaintCounter painted(Cells(*window->DBGrid1));
        window->DataSource1->SetDataSet(&table);
        window->Show();
        if (!ProcessUntilPainted(painted, 0) || window->DBGrid1->VisibleRowCount() == 0) {
            state.SkipWithError("the grid did not paint its rows");
            break;
        }
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void SendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

void BM_GridCtrlEnd(benchmark::State& state) {
    db::TADOTable& table = OpenScores(state.range(0));
    table.First();
    forms::FormPtr<TGridWindow> window = forms::NewForm<TGridWindow>();
    window->DataSource1->SetDataSet(&table);
    window->Show();
    forms::TDBGrid& grid = *window->DBGrid1;
    const PaintCounter painted(Cells(grid));
    ProcessUntilPainted(painted, 0);
    for (auto _ : state) {
        const int seen = painted.Count();
        SendKey(grid.KeyTarget(), Qt::Key_End, Qt::ControlModifier);
        if (!ProcessUntilPainted(painted, seen) || table.RecNo() != state.range(0)) {
            state.SkipWithError("Ctrl+End did not reach and paint the last record");
            break;
        }
        state.PauseTiming();
        SendKey(grid.KeyTarget(), Qt::Key_Home, Qt::ControlModifier);
        ProcessUntilPainted(painted, painted.Count());
        state.ResumeTiming();
    }
    window.reset();
    QCoreApplication::processEvents();
}

void BM_GridCtrlEndAfterOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<db::TADOTable>();
        table->SetName("ADOTable1");
        table->SetConnectionString(bench::ConnectionString(bench::ScoresFile(state.range(0))));
        table->SetTableName("成绩单");
        table->Open();
        forms::FormPtr<TGridWindow> window = forms::NewForm<TGridWindow>();
        window->DataSource1->SetDataSet(table.get());
        window->Show();
        forms::TDBGrid& grid = *window->DBGrid1;
        const PaintCounter painted(Cells(grid));
        ProcessUntilPainted(painted, 0);
        const int seen = painted.Count();
        state.ResumeTiming();
        SendKey(grid.KeyTarget(), Qt::Key_End, Qt::ControlModifier);
        const bool shown = ProcessUntilPainted(painted, seen);
        state.PauseTiming();
        if (!shown || table->RecNo() != state.range(0)) {
            state.SkipWithError("Ctrl+End did not reach and paint the last record");
            break;
        }
        window.reset();
        table.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// sieve's window, in a folder whose STUDENTS1.mdb holds `rows` scores, every record read.
TForm1& SieveWindow(std::int64_t rows) {
    static TForm1* form = nullptr;
    if (form == nullptr) {
        const std::filesystem::path folder = bench::Folder() / "sieve";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(bench::ScoresFile(rows), folder / "STUDENTS1.mdb",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        form = forms::NewForm<TForm1>().release();
        std::filesystem::current_path(before);
        bench::ReadEveryRecord(*form->ADOTable1);
        form->Show();
        const PaintCounter painted(Cells(*form->DBGrid1));
        ProcessUntilPainted(painted, 0);
        form->ComboBox1->SetText("语文");
        form->ComboBox2->SetText(">");
        form->Edit1->SetText("200");
    }
    return *form;
}

void BM_FilterSieve(benchmark::State& state) {
    TForm1& form = SieveWindow(state.range(0));
    const PaintCounter painted(Cells(*form.DBGrid1));
    // sieve's own handler, counted on its way.
    std::int64_t tested = 0;
    const db::TFilterRecordEvent handler = form.ADOTable1->OnFilterRecord;
    form.ADOTable1->OnFilterRecord = [&tested, handler](db::TDataSet& ds, bool& accept) {
        ++tested;
        handler(ds, accept);
    };
    std::int64_t pressed = 0;
    for (auto _ : state) {
        ++pressed;
        const int seen = painted.Count();
        form.Button1Click(form.Button1);
        const bool shown = ProcessUntilPainted(painted, seen);
        state.PauseTiming();
        const bool none = shown && form.ADOTable1->Bof() && form.ADOTable1->Eof();
        form.ADOTable1->SetFiltered(false);
        ProcessUntilPainted(painted, painted.Count());
        state.ResumeTiming();
        if (!none) {
            state.SkipWithError("a record passed 语文 > 200");
            break;
        }
    }
    form.ADOTable1->OnFilterRecord = handler;
    // The records tested a press, as a multiple of the records: the passes the press made.
    state.counters["passes_a_press"] = static_cast<double>(tested) /
                                       static_cast<double>(std::max<std::int64_t>(pressed, 1)) /
                                       static_cast<double>(state.range(0));
}

void RegisterBenchmarks() {
    benchmark::RegisterBenchmark("grid_ctrl_end_open/dataset/1000000", BM_GridCtrlEndAfterOpen)
        ->Arg(kMillion)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("filter_sieve/form/1000000", BM_FilterSieve)
        ->Arg(kMillion)
        ->Unit(benchmark::kMillisecond);
    for (std::int64_t rows : {kThousand, kMillion}) {
        const std::string n = std::to_string(rows);
        benchmark::RegisterBenchmark(("grid_paint/dataset/" + n).c_str(), BM_GridFirstPaint)
            ->Arg(rows)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("grid_ctrl_end/dataset/" + n).c_str(), BM_GridCtrlEnd)
            ->Arg(rows)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    forms::Application().Initialize(argc, argv);
    // A box would wait for a user who is not there: any box fails the run instead.
    forms::Application().SetBoxHook([](const forms::BoxRequest& box) -> forms::BoxResult {
        std::fprintf(stderr, "unexpected box: %s: %s\n", box.title.c_str(), box.text.c_str());
        std::exit(3);
    });
    RegisterBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
