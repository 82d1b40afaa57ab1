// Test windows and components; see test_form.h.
#include "test_form.h"

#include "forms/bind.h"

namespace formstest {

// A test window keeps the handlers it is given and reads its definition from a JSON text, whose
// events are looked up by name in FindHandler, while each TLogComponent reports its end to the one
// log held here.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

TLogComponent::~TLogComponent() {
    Log().push_back("destroy " + Name());
}

void TLogComponent::Register() {
    base::ClassRegistry::Instance().Register("TLogComponent", "", [](base::TComponent* owner) {
        return std::unique_ptr<base::TComponent>(new TLogComponent(owner));
    });
}

TTestForm::TTestForm(const std::string& json, Handlers handlers)
    : forms::TForm("TTestForm"), handlers_(std::move(handlers)) {
    // Has to come before the reading, which creates components by class name.
    TLogComponent::Register();
    ReadDefinitionText(json);
}

std::any TTestForm::FindHandler(const std::string& name) const {
    // The first match wins, in any case of letters; an empty result means no such handler.
    for (const auto& [n, handler] : handlers_) {
        if (base::SameText(n, name)) {
            return handler;
        }
    }
    return {};
}

std::string Window(const std::string& components, const std::string& properties) {
    return R"({"class": "TTestForm", "name": "Form1", "properties": {)" + properties +
           R"(}, "components": [)" + components + "]}";
}

}  // namespace formstest
