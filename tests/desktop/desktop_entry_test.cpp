// The desktop file name each program's window reports, against the desktop entries the build
// makes for the installation: for every program (folder of programs/) the application object
// started as that program names "dbsuite-<program>", an entry of that name exists, and the
// entry starts that program and matches its windows (StartupWMClass, the X11 class of a window).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "forms/application.h"

namespace {

// The programs as the build lists them, one name a line.
std::vector<std::string> Programs() {
    std::ifstream in(DBSUITE_PROGRAMS_FILE);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            names.push_back(line);
        }
    }
    return names;
}

// The folders under programs/ that hold a CMakeLists.txt, by name.
std::vector<std::string> ProgramFolders() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(DBSUITE_PROGRAMS_DIR)) {
        if (std::filesystem::exists(entry.path() / "CMakeLists.txt")) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The keys of a desktop entry's [Desktop Entry] group; empty when the file cannot be read.
std::map<std::string, std::string> EntryKeys(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::map<std::string, std::string> keys;
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos) {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

// The value of `key`, or "(missing)".
std::string Value(const std::map<std::string, std::string>& keys, const std::string& key) {
    auto it = keys.find(key);
    return it == keys.end() ? "(missing)" : it->second;
}

TEST(DesktopEntry, EachProgramNamesTheEntryThatStartsIt) {
    const std::vector<std::string> programs = Programs();
    ASSERT_FALSE(programs.empty());
    ASSERT_EQ(programs, ProgramFolders()) << "the build lists every folder of programs/";
    const std::string testName = forms::Application().ExeName();
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        int argc = 1;
        std::string path = "/opt/dbsuite/libexec/dbsuite/" + program;
        char* argv[] = {path.data(), nullptr};
        forms::Application().SetExeName(path);
        forms::Application().Initialize(argc, argv);
        const std::string desktopFile = QGuiApplication::desktopFileName().toStdString();
        EXPECT_EQ(desktopFile, "dbsuite-" + program);

        const auto keys =
            EntryKeys(std::filesystem::path(DBSUITE_DESKTOP_DIR) / (desktopFile + ".desktop"));
        ASSERT_FALSE(keys.empty()) << "no desktop entry " << desktopFile << ".desktop";
        EXPECT_EQ(Value(keys, "Type"), "Application");
        EXPECT_EQ(Value(keys, "Name"), program);
        EXPECT_NE(Value(keys, "Name[zh_CN]"), "(missing)");
        EXPECT_NE(Value(keys, "Comment"), "(missing)");
        EXPECT_NE(Value(keys, "Comment[zh_CN]"), "(missing)");
        EXPECT_EQ(Value(keys, "Icon"), desktopFile);
        EXPECT_EQ(Value(keys, "StartupWMClass"), program);
        const std::string exec = Value(keys, "Exec");
        EXPECT_TRUE(exec.ends_with("/dbsuite " + program)) << exec;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(DBSUITE_DESKTOP_DIR) / "icons" /
                                            "scalable" / (desktopFile + ".svg")))
            << "no icon " << desktopFile << ".svg";
    }
    forms::Application().SetExeName(testName);
}

}  // namespace
