// The programs' icons as the installation carries them: for every program the build lists
// (programs.txt) an SVG and PNGs at 16, 24, 32 and 48 pixels, each PNG the picture the
// program's window shows, drawn (white on the tile, so readable), and no two programs' alike.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "forms/program_icon.h"

namespace {

std::vector<std::string> Programs() {
    std::ifstream in(DBSUITE_PROGRAMS_FILE);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() != '#') {
            names.push_back(line.substr(0, line.find('|')));
        }
    }
    return names;
}

QString IconFile(const std::string& program, const QString& folder, const QString& suffix) {
    return QStringLiteral(DBSUITE_ICON_DIR "/") + folder + QStringLiteral("/dbsuite-") +
           QString::fromStdString(program) + suffix;
}

// Which pixels are the picture's white ink (anti-aliased edges half counted in).
std::vector<bool> InkMask(const QImage& image) {
    std::vector<bool> mask;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            mask.push_back(c.alpha() > 200 && c.red() > 160 && c.green() > 160 && c.blue() > 160);
        }
    }
    return mask;
}

double Share(const std::vector<bool>& mask) {
    return static_cast<double>(std::count(mask.begin(), mask.end(), true)) /
           static_cast<double>(mask.size());
}

// The share of pixels where one picture has ink and the other none.
double Difference(const std::vector<bool>& a, const std::vector<bool>& b) {
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differ += a[i] != b[i] ? 1 : 0;
    }
    return static_cast<double>(differ) / static_cast<double>(a.size());
}

TEST(ProgramIcons, EveryProgramHasItsOwnDrawnIconAtEachSize) {
    const std::vector<std::string> programs = Programs();
    ASSERT_EQ(programs.size(), 18u);
    for (int size : {16, 24, 32, 48}) {
        const QString folder = QStringLiteral("%1x%1").arg(size);
        std::vector<std::vector<bool>> seen;
        for (const std::string& program : programs) {
            QImage png(IconFile(program, folder, QStringLiteral(".png")));
            ASSERT_FALSE(png.isNull()) << program << " " << size;
            png = png.convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(png.size(), QSize(size, size)) << program;
            EXPECT_EQ(png,
                      forms::ProgramIconImage(program, size).convertToFormat(QImage::Format_ARGB32))
                << program << ": the installed picture is the window's";
            const std::vector<bool> ink = InkMask(png);
            EXPECT_GT(Share(ink), 0.06) << program << " at " << size << ": too little drawn";
            EXPECT_LT(Share(ink), 0.5) << program << " at " << size << ": the tile is filled";
            // Told apart at a glance: the pictures differ in a tenth of the tile or more.
            for (size_t i = 0; i < seen.size(); ++i) {
                EXPECT_GT(Difference(ink, seen[i]), 0.1)
                    << program << " looks like " << programs[i] << " at " << size;
            }
            seen.push_back(ink);
        }
    }
}

TEST(ProgramIcons, EachSvgIsAnSvgDocumentWithoutText) {
    for (const std::string& program : Programs()) {
        QFile file(IconFile(program, QStringLiteral("scalable"), QStringLiteral(".svg")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << program;
        QXmlStreamReader xml(&file);
        bool root = true;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) {
                continue;
            }
            if (root) {
                EXPECT_EQ(xml.name().toString(), "svg") << program;
                EXPECT_EQ(xml.namespaceUri().toString(), "http://www.w3.org/2000/svg") << program;
                root = false;
            }
            EXPECT_NE(xml.name().toString(), "text") << program << ": needs a font";
        }
        EXPECT_FALSE(xml.hasError()) << program << ": " << xml.errorString().toStdString();
    }
    EXPECT_FALSE(forms::HasProgramIcon("unknown"));
    EXPECT_TRUE(forms::ProgramIcon("unknown").isNull());
}

}  // namespace
