// TempFolder: a fresh folder that is the current directory for one test, as the programs and the
// data components open their databases by names relative to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testcore {

class TempFolder {
public:
    // Creates the folder (enterable by every user, so that a test may act as an ordinary one),
    // copies each of `files` (names relative to `fromDir`) into it and makes it the current
    // directory (unless `enter` is false: a folder that outlives the tests' own, such as the test
    // server's). Throws std::runtime_error when the folder cannot be made or a file copied.
    explicit TempFolder(const std::filesystem::path& fromDir = {},
                        const std::vector<std::string>& files = {}, bool enter = true);
    // Restores the previous current directory (when it entered) and removes the folder with what it
    // holds, also folders a test left without write permission.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
    bool entered_;
};

}  // namespace testcore
