// A second reference for a program's start, for comparison only: static's window made directly
// with Qt, a table of the first eight of the sample's score records (more than its height shows)
// with the same column titles, so that the cost of Qt's own text and table machinery can be told
// apart from the suite's.
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>
#include <array>

#include "start_probe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::InstallFirstPaintProbe();
    QWidget window;
    window.setWindowTitle("static");
    window.setGeometry(130, 109, 342, 164);
    const std::array<std::array<const char*, 4>, 8> records = {{{"张三", "80", "90", "70"},
                                                                {"李四", "61", "75", "88"},
                                                                {"王五", "60", "82", "93"},
                                                                {"赵六", "95", "67", "72"},
                                                                {"陈明", "58", "73", "66"},
                                                                {"刘洋", "72", "", "85"},
                                                                {"杨帆", "88", "91", "79"},
                                                                {"黄丽", "45", "60", "52"}}};
    QTableWidget table(static_cast<int>(records.size()), 4, &window);
    table.setGeometry(16, 40, 320, 120);
    table.setHorizontalHeaderLabels({"姓名", "语文", "英语", "数学"});
    for (int r = 0; r < static_cast<int>(records.size()); ++r) {
        for (int c = 0; c < 4; ++c) {
            table.setItem(r, c, new QTableWidgetItem(QString::fromUtf8(records[r][c])));
        }
    }
    window.show();
    return app.exec();
}
