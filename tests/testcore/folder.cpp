/*
 * Creates a uniquely named folder, copies the requested files into it and, if asked, makes it the
 * current directory. The destructor goes back before it removes the folder, and a constructor that
 * fails part way removes it as well; both use RemoveAll, which ignores errors.
 */
#include "tests/testcore/folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>
#include <system_error>

namespace testcore {

namespace fs = std::filesystem;

namespace {

void RemoveAll(const fs::path& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // The iterator opens a subfolder only when it is incremented, so granting the permissions
        // here comes in time for it to descend, and later for remove_all to delete what lies
        // inside.
        if (it->is_directory(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path, ignored);
}

}  // namespace

TempFolder::TempFolder(const fs::path& fromDir, const std::vector<std::string>& files, bool enter)
    : entered_(enter) {
    std::string pattern = (fs::temp_directory_path() / "dbsuite-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
    try {
        // mkdtemp creates the folder with mode 0700, which would shut out every other ordinary
        // user.
        chmod(path_.c_str(), 0755);
        for (const auto& name : files) {
            std::error_code error;
            fs::copy_file(fromDir / name, path_ / fs::path(name).filename(),
                          fs::copy_options::overwrite_existing, error);
            if (error) {
                throw std::runtime_error("cannot copy " + (fromDir / name).string() + ": " +
                                         error.message());
            }
        }
        if (entered_) {
            previous_ = fs::current_path();
            fs::current_path(path_);
        }
    } catch (...) {
        // The destructor will not run for a half-built object, so this is the only removal on
        // failure.
        RemoveAll(path_);
        throw;
    }
}

TempFolder::~TempFolder() {
    if (entered_) {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
    }
    RemoveAll(path_);
}

}  // namespace testcore
