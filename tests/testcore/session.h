// Sessions of a test's own choosing in place of the provider's: one that fails every open, the
// scope in which provider::OpenSession makes them, and the provider's own session for those that
// wrap it.
#pragma once

#include <memory>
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

// The session that provider::OpenSession makes when no factory replaces it: on the server that
// DBSUITE_SERVER names while it is set (a test over the server, backend.h), else on the file. A
// factory that records what is asked of the real session opens it so, over either store.
std::unique_ptr<provider::Session> OpenRealSession(const std::string& connectionString);

}  // namespace testcore
