// ScopedTempDir: a fresh temporary folder that is the current directory for one test, as the
// programs open their databases by relative name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ScopedTempDir {
public:
    // Creates the folder, copies each of `files` (names relative to `fromDir`) into it and makes
    // it the current directory. Throws std::runtime_error when a file cannot be copied.
    explicit ScopedTempDir(const std::filesystem::path& fromDir = {},
                           const std::vector<std::string>& files = {});
    // Restores the previous current directory and removes the folder with what it holds.
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

}  // namespace testsupport
