// Property tables of component classes; see properties.h.
#include "forms/properties.h"

namespace forms {

void AddProperties(base::ClassInfo& info,
                   std::initializer_list<std::pair<const char*, base::PropertyDef>> table) {
    for (const auto& [name, def] : table) {
        info.properties[base::LowerAscii(name)] = def;
    }
}

}  // namespace forms
