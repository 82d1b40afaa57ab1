// The per-test temporary folder; see temp_dir.h.
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir(const fs::path& fromDir, const std::vector<std::string>& files) {
    std::string pattern = (fs::temp_directory_path() / "dbsuite-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern needs a writable buffer and holds
    // the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
    try {
        for (const auto& name : files) {
            std::error_code error;
            // Only the last part of a name is kept: "a/b.mdb" is copied to "b.mdb" directly in the
            // folder.
            fs::copy_file(fromDir / name, path_ / fs::path(name).filename(),
                          fs::copy_options::overwrite_existing, error);
            if (error) {
                throw std::runtime_error("cannot copy " + (fromDir / name).string() + ": " +
                                         error.message());
            }
        }
        previous_ = fs::current_path();
        fs::current_path(path_);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the folder is removed here;
        // the error code keeps a failed removal from replacing the exception.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        throw;
    }
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace testsupport
