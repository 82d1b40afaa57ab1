#include "tests/testcore/session.h"

#include <utility>

#include "base/exceptions.h"

namespace testcore {

FailingSession::FailingSession(std::string text, std::string fileName, bool readOnly)
    : text_(std::move(text)), fileName_(std::move(fileName)), readOnly_(readOnly) {}

provider::OpenResult FailingSession::Open(const std::string&, provider::SourceKind,
                                          const std::vector<provider::Param>&) {
    throw base::EProviderError(text_);
}

std::int64_t FailingSession::InsertRow(const provider::Rowset&, const provider::RowImage&) {
    return provider::kNoRowid;
}

ScopedSessionFactory::ScopedSessionFactory(provider::SessionFactory factory) {
    provider::SetSessionFactory(std::move(factory));
}

ScopedSessionFactory::~ScopedSessionFactory() {
    provider::SetSessionFactory({});
}

}  // namespace testcore
