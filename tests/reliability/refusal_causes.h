// What keeps the provider from saving a record that the user has typed: the file locked by
// another program, the record changed by another program since it was read, the disk full. The
// window tests set a cause up once the user has typed, let the save be refused, then let the
// cause go and try again.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace reliability {

struct Cause {
    const char* name;
    std::string message;  // the provider's message, as the error box shows it before its stop
    // Sets the cause up; it lasts until the returned holder is released.
    std::function<std::shared_ptr<void>()> start;
    bool passes;  // once the cause is gone, the same save goes through
};

void PrintTo(const Cause& cause, std::ostream* out);

// Another process holds a write lock on `file` (saves wait, then fail; reading still works).
Cause LockedByAnotherProgram(const std::string& file);
// Another process holds an exclusive lock on `file`: neither saving nor reading gets through.
Cause ShutOutByAnotherProgram(const std::string& file);
// Another program runs `sql` on `file`, changing the record being edited, of `table`.
Cause ChangedByAnotherProgram(const std::string& file, const std::string& table,
                              const std::string& sql);
// No file may grow beyond 1 KB while the cause lasts: not even a save's journal can be written.
Cause DiskFull(const std::string& file);

}  // namespace reliability
