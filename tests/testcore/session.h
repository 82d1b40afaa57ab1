// Sessions of a test's own choosing in place of the provider's: one that fails every open, and
// the scope in which provider::OpenSession makes them.
#pragma once

#include <string>
#include <vector>

#include "provider/provider.h"

namespace testcore {

// A session on no file that fails every open with `text` (as base::EProviderError) and changes
// nothing when asked to write.
class FailingSession : public provider::Session {
public:
    explicit FailingSession(std::string text, std::string fileName = "FAKE.mdb",
                            bool readOnly = false);
    const std::string& FileName() const override { return fileName_; }
    bool ReadOnly() const override { return readOnly_; }
    provider::OpenResult Open(const std::string& source, provider::SourceKind kind,
                              const std::vector<provider::Param>& params) override;
    void UpdateRow(const provider::Rowset&, const provider::RowImage&) override {}
    std::int64_t InsertRow(const provider::Rowset&, const provider::RowImage&) override;
    void DeleteRow(const provider::Rowset&, const provider::RowImage&) override {}

private:
    std::string text_;
    std::string fileName_;
    bool readOnly_;
};

// While alive, provider::OpenSession makes its sessions with `factory`; the real factory comes
// back afterwards, also when the test fails on the way.
class ScopedSessionFactory {
public:
    explicit ScopedSessionFactory(provider::SessionFactory factory);
    ~ScopedSessionFactory();
    ScopedSessionFactory(const ScopedSessionFactory&) = delete;
    ScopedSessionFactory& operator=(const ScopedSessionFactory&) = delete;
};

}  // namespace testcore
