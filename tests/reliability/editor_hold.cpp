// The editor's "hold" mode: another program holding SQLite's lock on the file, with a connection
// of its own and no provider in between. "immediate" reserves the file for writing (others may
// still read); "exclusive" shuts everyone else out, readers too.
#include <sqlite3.h>

#include <iostream>
#include <string>

#include "tests/reliability/editor.h"

namespace reliability {

int Hold(const std::string& file, const std::string& kind) {
    if (kind != "immediate" && kind != "exclusive") {
        Say("error\tunknown lock: " + kind);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Say("error\t" + std::string(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return 1;
    }
    const std::string begin = kind == "immediate" ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE";
    if (sqlite3_exec(db, begin.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        Say("error\t" + std::string(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return 1;
    }
    Say("ok\tlocked");
    std::string line;
    std::getline(std::cin, line);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Say("ok\treleased");
    return 0;
}

}  // namespace reliability
