// storedquery's window: a connection and a command made by hand run the query stored as
// "语文大于60"; the recordset it returns is listed row by row into a list box, every value
// followed by a tab.
#pragma once

#include <any>
#include <string>

#include "base/component.h"
#include "base/variant.h"
#include "forms/button.h"
#include "forms/form.h"
#include "forms/listbox.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TListBox* ListBox1 = nullptr;
    forms::TButton* Button1 = nullptr;

    // The automation objects, each one reference, empty until FormCreate fills them; the
    // window's destruction releases them without closing them. Rs is the recordset that the
    // command returned; it is filled last, so any failure at start leaves it empty.
    base::Variant Conn;
    base::Variant Rs;
    base::Variant Cmd;

    void FormCreate(base::TComponent* sender);
    void Button1Click(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
