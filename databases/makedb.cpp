// makedb: builds the sample databases from their SQL text.
//
//   makedb SQL_FOLDER OUTPUT_FOLDER
//   makedb --server SERVER SQL_FOLDER
//   makedb --server SQL_FOLDER         (SERVER from DBSUITE_SERVER, kept off the command line)
//
// For each NAME.sql in SQL_FOLDER (in name order) it makes OUTPUT_FOLDER/NAME.mdb, a SQLite
// database holding what the text creates, unless that file is already there: a database the
// user has edited is never overwritten. A database is built under a hidden temporary name in
// the output folder, in one transaction, and only then renamed into place (refusing to replace
// a file that appeared meanwhile), so no half-made .mdb is ever left behind.
// With --server, each NAME.sql is loaded instead into the schema NAME of the PostgreSQL server
// SERVER (a libpq URI, connection string or service name), unless that schema is there already;
// a schema is made in one transaction, so none is left half-made (server_load.h). Without SERVER
// the server is the one DBSUITE_SERVER names: a password in it stays out of sight of other users
// (a command line is shown to every user of the machine, the environment to its owner alone).
// Exit status: 0 when every database is there, 1 when one could not be built (the message
// names the file and the line of the failing statement), 2 for a wrong command line.
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifdef DBSUITE_WITH_SERVER
#include "databases/server_load.h"
#include "provider/pg_session.h"
#endif

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string message;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure{"cannot read " + path.string() + ": " + std::strerror(errno)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int LineOf(const std::string& text, size_t offset) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// Runs every statement of `sql` on `db` in one transaction.
void RunScript(sqlite3* db, const std::string& sql, const fs::path& source) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw Failure{source.string() + ": " + sqlite3_errmsg(db)};
    }
    const char* begin = sql.c_str();
    const char* next = begin;
    while (*next != '\0') {
        size_t start = static_cast<size_t>(next - begin);
        start = sql.find_first_not_of(" \t\r\n", start);
        if (start == std::string::npos) {
            break;
        }
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, next, -1, &stmt, &tail);
        if (rc == SQLITE_OK && stmt) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        std::string error = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            throw Failure{source.string() + ", line " + std::to_string(LineOf(sql, start)) + ": " +
                          error};
        }
        next = tail;
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw Failure{source.string() + ": " + sqlite3_errmsg(db)};
    }
}

void RemoveTemporary(const std::string& temp) {
    ::unlink(temp.c_str());
    ::unlink((temp + "-journal").c_str());
}

// Moves `from` to `to` unless `to` exists. Returns false when `to` was there already.
bool MoveIntoPlace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    if (errno == EINVAL || errno == ENOSYS) {  // a file system without the no-replace rename
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        if (errno == EEXIST) {
            return false;
        }
    }
    throw Failure{"cannot move the new database to " + to + ": " + std::strerror(errno)};
}

// Builds `target` from `source`; returns false when `target` was already there.
bool BuildDatabase(const fs::path& source, const fs::path& target) {
    std::string sql = ReadFile(source);
    std::string temp =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw Failure{"cannot create a file in " + target.parent_path().string() + ": " +
                      std::strerror(errno)};
    }
    temp = name.data();
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);

    sqlite3* db = nullptr;
    try {
        if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw Failure{"cannot open " + temp + ": " + sqlite3_errmsg(db)};
        }
        RunScript(db, sql, source);
        if (sqlite3_close(db) != SQLITE_OK) {
            throw Failure{"cannot close " + temp + ": " + sqlite3_errmsg(db)};
        }
        db = nullptr;
        bool moved = MoveIntoPlace(temp, target.string());
        if (!moved) {
            RemoveTemporary(temp);
        }
        return moved;
    } catch (...) {
        if (db) {
            sqlite3_close(db);
        }
        RemoveTemporary(temp);
        throw;
    }
}

std::vector<fs::path> SqlFiles(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        throw Failure{"no such folder: " + folder.string()};
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".sql") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        throw Failure{"no .sql files in " + folder.string()};
    }
    return files;
}

}  // namespace

#ifdef DBSUITE_WITH_SERVER
int LoadServer(const std::string& server, const fs::path& sqlFolder) {
    // Said once, naming no part of the string (it may hold a password).
    if (!provider::ServerCanBeRead(server)) {
        std::cerr << "makedb: the connection string of the server cannot be read\n";
        return 1;
    }
    int status = 0;
    bool loaded = false;
    try {
        for (const fs::path& source : SqlFiles(sqlFolder)) {
            const std::string schema = source.stem().string();
            try {
                if (databases::LoadIntoServer(server, schema, ReadFile(source), source.string())) {
                    std::cout << "makedb: loaded the schema " << schema << "\n";
                    loaded = true;
                } else {
                    std::cout << "makedb: kept the schema " << schema << " (already there)\n";
                }
            } catch (const std::runtime_error& e) {
                std::cerr << "makedb: the schema " << schema << " was not loaded: " << e.what()
                          << "\n";
                status = 1;
            }
        }
        // Said once, when the samples were loaded.
        if (loaded && !databases::FoldsOnlyAToZ(server)) {
            std::cerr << "makedb: note: this database's locale ignores the letter case of more "
                         "letters than A-Z (Ä and ä compare equal): a database made with the "
                         "locale C compares text as the files do\n";
        }
    } catch (const Failure& f) {
        std::cerr << "makedb: " << f.message << "\n";
        return 1;
    } catch (const std::runtime_error& e) {
        std::cerr << "makedb: " << e.what() << "\n";
        return 1;
    }
    return status;
}
#endif

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--server") {
#ifdef DBSUITE_WITH_SERVER
        if (argc == 4) {
            return LoadServer(argv[2], argv[3]);
        }
        const char* server = std::getenv("DBSUITE_SERVER");
        if (!server || !*server) {
            std::cerr << "makedb: --server without a SERVER needs DBSUITE_SERVER set to one\n";
            return 2;
        }
        return LoadServer(server, argv[2]);
#else
        std::cerr << "makedb: this build cannot load a database server (libpq was not found "
                     "when it was built)\n";
        return 2;
#endif
    }
    if (argc != 3) {
        std::cerr << "usage: makedb SQL_FOLDER OUTPUT_FOLDER | makedb --server SERVER SQL_FOLDER\n"
                     "Builds OUTPUT_FOLDER/NAME.mdb from each SQL_FOLDER/NAME.sql that has no "
                     ".mdb yet.\n";
        return 2;
    }
    fs::path sqlFolder = argv[1];
    fs::path outFolder = argv[2];
    int status = 0;
    try {
        std::vector<fs::path> files = SqlFiles(sqlFolder);
        std::error_code ec;
        fs::create_directories(outFolder, ec);
        if (!fs::is_directory(outFolder)) {
            throw Failure{"cannot create the folder " + outFolder.string() +
                          (ec ? ": " + ec.message() : std::string())};
        }
        for (const fs::path& source : files) {
            fs::path target = outFolder / (source.stem().string() + ".mdb");
            try {
                std::error_code exists;
                if (fs::symlink_status(target, exists).type() != fs::file_type::not_found) {
                    std::cout << "makedb: kept " << target.string() << " (already there)\n";
                    continue;
                }
                if (BuildDatabase(source, target)) {
                    std::cout << "makedb: built " << target.string() << "\n";
                } else {
                    std::cout << "makedb: kept " << target.string() << " (already there)\n";
                }
            } catch (const Failure& f) {
                std::cerr << "makedb: " << target.filename().string()
                          << " was not built: " << f.message << "\n";
                status = 1;
            }
        }
    } catch (const Failure& f) {
        std::cerr << "makedb: " << f.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "makedb: " << e.what() << "\n";
        return 1;
    }
    return status;
}
