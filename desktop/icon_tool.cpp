// dbsuite_icons FOLDER PROGRAM...: writes each program's icon for the installation, as
// FOLDER/scalable/dbsuite-PROGRAM.svg and FOLDER/SIZExSIZE/dbsuite-PROGRAM.png for the sizes a
// desktop shows (16, 24, 32, 48), all drawn from the one picture the program's window shows.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "forms/program_icon.h"

// Handles the programs in the order given, writing for each the SVG first and then the PNG sizes.
// The first unknown name or failed write ends the run with 1, so files already written for earlier
// programs stay in the folder. A call without at least one program after the folder ends with 2
// before Qt is started.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FOLDER PROGRAM...\n", argv[0]);
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is built, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string program = argv[i];
        if (!forms::HasProgramIcon(program)) {
            std::fprintf(stderr, "%s: no icon for the program %s\n", argv[0], program.c_str());
            return 1;
        }
        const QString file = QStringLiteral("dbsuite-%1").arg(QString::fromStdString(program));
        // The result is not looked at: without the folder, the open below fails and reports it.
        QDir().mkpath(folder + QStringLiteral("/scalable"));
        QFile svg(folder + QStringLiteral("/scalable/") + file + QStringLiteral(".svg"));
        if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            svg.write(forms::ProgramIconSvg(program).toUtf8()) < 0) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(svg.fileName()));
            return 1;
        }
        for (int size : {16, 24, 32, 48}) {
            // One arg() fills both places: 16 gives FOLDER/16x16.
            const QString dir = folder + QStringLiteral("/%1x%1").arg(size);
            QDir().mkpath(dir);
            const QString png = dir + QStringLiteral("/") + file + QStringLiteral(".png");
            if (!forms::ProgramIconImage(program, size).save(png, "PNG")) {
                std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(png));
                return 1;
            }
        }
    }
    return 0;
}
