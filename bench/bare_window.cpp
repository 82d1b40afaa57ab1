// The reference for a program's start: a bare Qt window of the same size and title as static's,
// built with the same compiler and flags, ended by the first-paint probe.
#include <QApplication>
#include <QWidget>

#include "start_probe.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bench::InstallFirstPaintProbe();
    QWidget window;
    window.setWindowTitle("static");
    window.setGeometry(130, 109, 342, 164);
    window.show();
    return app.exec();
}
