// What keeps the provider from saving (see refusal_causes.h).
#include "tests/reliability/refusal_causes.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fixture.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/files.h"

namespace reliability {

// GoogleTest finds this by argument-dependent lookup, so a failing parameterized test names its
// cause instead of dumping the struct's bytes.
void PrintTo(const Cause& cause, std::ostream* out) {
    *out << cause.name;
}

namespace {

// `file` and `kind` are captured by value because `start` runs long after this call has returned.
Cause Lock(const char* name, const std::string& file, const std::string& kind) {
    return {name, "The database '" + file + "' is locked by another user or program",
            [file, kind]() -> std::shared_ptr<void> {
                auto holder = std::make_shared<ChildProcess>(EditorCommand("hold", {file, kind}));
                // Waiting for the child's report ensures the lock is held before the test tries
                // its save; otherwise the two would race.
                EXPECT_EQ(holder->ReadLine(std::chrono::seconds(10)), "ok\tlocked");
                return holder;
            },
            true};
}

}  // namespace

Cause LockedByAnotherProgram(const std::string& file) {
    return Lock("LockedByAnotherProgram", file, "immediate");
}

Cause ShutOutByAnotherProgram(const std::string& file) {
    return Lock("ShutOutByAnotherProgram", file, "exclusive");
}

Cause ChangedByAnotherProgram(const std::string& file, const std::string& table,
                              const std::string& sql) {
    return {"ChangedByAnotherProgram",
            "The record in '" + table +
                "' has been changed or deleted by another user since it was read",
            [file, sql]() -> std::shared_ptr<void> {
                providertest::Exec(file, sql);
                // There is nothing to hold: the change stays in the file after the release, so
                // `passes` is false and callers cancel instead of retrying.
                return nullptr;
            },
            false};
}

Cause DiskFull(const std::string& file) {
    // `file` only fills in the message; the cap itself is given just a size, 1024 bytes.
    return {"DiskFull", "The disk is full: the database '" + file + "' could not be changed",
            []() -> std::shared_ptr<void> { return std::make_shared<FileSizeCap>(1024); }, true};
}

}  // namespace reliability
