// Windows and components for the tests of forms/: a window read from a JSON text whose handlers
// the test gives, and a component that logs its life.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/component.h"
#include "base/events.h"
#include "forms/form.h"

namespace formstest {

// The log that TLogComponent writes to; cleared by the tests that read it.
std::vector<std::string>& Log();

// A non-visual component that logs its destruction ("destroy <name>"). Class "TLogComponent".
class TLogComponent : public base::TComponent {
public:
    using base::TComponent::TComponent;
    ~TLogComponent() override;
    std::string ClassName() const override { return "TLogComponent"; }
    static void Register();
};

// A window of class "TTestForm" read from `json` (a whole definition, see Window()), with the
// handlers `handlers` by name.
class TTestForm : public forms::TForm {
public:
    using Handlers = std::vector<std::pair<std::string, std::any>>;
    explicit TTestForm(const std::string& json, Handlers handlers = {});

    std::any FindHandler(const std::string& name) const override;
    template <class T>
    T* Get(const std::string& name) const {
        return Field<T>(name);
    }

private:
    Handlers handlers_;
};

// A handler for a TNotifyEvent, as a handler table holds it.
inline std::any Notify(std::function<void(base::TComponent*)> handler) {
    return base::TNotifyEvent(std::move(handler));
}

// A whole window definition of class TTestForm named Form1: `properties` and `components` are
// the JSON texts of the window's "properties" object members and "components" list items.
std::string Window(const std::string& components, const std::string& properties = "");

}  // namespace formstest
