// TADOConnection: the connection component shared by the data sets that name it.
#include <algorithm>

#include "base/events.h"
#include "db/ado_components.h"

namespace db {

// Holds one open connection and hands it out as a shared pointer, connecting on the first request.
// Data sets enter themselves in a list of unowned pointers, and disconnecting walks that list to
// close them before the connection is let go. A connect asked for during loading is only noted,
// then carried out by Loaded().
TADOConnection::TADOConnection(base::TComponent* owner) : base::TComponent(owner) {}

TADOConnection::~TADOConnection() {
    // Walks a copy, since SetConnection(nullptr) calls back into UnregisterDataSet, which erases
    // from dataSets_.
    auto sets = dataSets_;
    for (TDataSet* ds : sets) {
        if (auto* ado = dynamic_cast<TCustomADODataSet*>(ds)) {
            ado->SetConnection(nullptr);
        }
    }
    connection_.reset();
}

bool TADOConnection::Connected() const {
    return connection_ && connection_->Connected();
}

void TADOConnection::SetConnected(bool connected) {
    if (connected == Connected()) {
        return;
    }
    if (connected) {
        if (Loading()) {
            connectPending_ = true;
            return;
        }
        // With provider_ "P" and the string "Data Source=x", the text opened is "Provider=P;Data
        // Source=x". The search leaves out the first letter so that "Provider" and "provider" both
        // match.
        std::string text = connectionString_;
        // A provider given on its own counts as the string's first pair.
        if (!provider_.empty() && text.find("rovider") == std::string::npos) {
            text = "Provider=" + provider_ + ";" + text;
        }
        // Held in a local until Open succeeds, so a throw leaves connection_ as it was.
        auto connection = std::make_shared<ado::Connection>();
        connection->Open(text);
        connection_ = std::move(connection);
    } else {
        auto sets = dataSets_;
        for (TDataSet* ds : sets) {
            ds->Close();
        }
        connection_.reset();
    }
}

void TADOConnection::Loaded() {
    base::TComponent::Loaded();
    if (connectPending_) {
        connectPending_ = false;
        try {
            SetConnected(true);
        } catch (const base::Exception& e) {
            base::ShowException(e);
        }
    }
}

std::shared_ptr<ado::Connection> TADOConnection::Handle() {
    if (!Connected()) {
        SetConnected(true);
    }
    return connection_;
}

void TADOConnection::RegisterDataSet(TDataSet* dataSet) {
    if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end()) {
        dataSets_.push_back(dataSet);
    }
}

void TADOConnection::UnregisterDataSet(TDataSet* dataSet) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace db
