// Handler tables of window classes; see bind.h.
#include "forms/bind.h"

#include "base/component.h"

namespace forms {

std::any LookupHandler(const std::string& name, std::initializer_list<Handler> table) {
    for (const Handler& row : table) {
        if (base::SameText(row.name, name)) {
            return row.handler;
        }
    }
    return {};
}

}  // namespace forms
