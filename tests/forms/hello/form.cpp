// The window of "hello"; see form.h.
#include "form.h"

#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/hello/form.json", [this] {
        // Both pointers are null until this callback looks the controls up by name, so a control
        // renamed in the definition must be renamed here too.
        Label1 = Field<forms::TLabel>("Label1");
        Button1 = Field<forms::TButton>("Button1");
    });
}

void TForm1::Button1Click(base::TComponent*) {
    Label1->SetCaption("你好，世界");
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name, {{"Button1Click", forms::Bind(this, &TForm1::Button1Click)}});
}
