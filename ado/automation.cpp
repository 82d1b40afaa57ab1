// The factory of automation objects by program identifier; the objects are in
// ado/automation_objects.h.
#include "ado/automation.h"

#include "ado/automation_objects.h"
#include "ado/errors.h"
#include "base/component.h"
#include "base/exceptions.h"

namespace ado {

// Matches the identifier against three known ones, makes the object and hands it out in a variant
// as a shared reference. Each call gives a new object that shares nothing with earlier ones; text
// added to an identifier, such as a version suffix, matches none and raises.
base::Variant CreateOleObject(const std::string& progId) {
    std::shared_ptr<base::IDispatch> object;
    if (base::SameText(progId, "ADODB.Connection")) {
        object = std::make_shared<automation::ConnectionObject>();
    } else if (base::SameText(progId, "ADODB.Recordset")) {
        object = std::make_shared<automation::RecordsetObject>();
    } else if (base::SameText(progId, "ADODB.Command")) {
        object = std::make_shared<automation::CommandObject>();
    } else {
        throw base::EOleError(msg::NoSuchClass(progId));
    }
    return base::Variant(std::move(object));
}

}  // namespace ado
