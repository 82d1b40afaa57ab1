// Registration of the classes of forms/; see registry.h. A new class of forms/ adds its
// Register() call here, after its parent class's.
#include "forms/registry.h"

#include "db/ado_components.h"
#include "forms/button.h"
#include "forms/combobox.h"
#include "forms/control.h"
#include "forms/dbedit.h"
#include "forms/dbgrid.h"
#include "forms/dblookup.h"
#include "forms/dbnavigator.h"
#include "forms/dbtext.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"
#include "forms/listbox.h"

namespace forms {

void RegisterClasses() {
    TControl::Register();
    TWinControl::Register();
    TForm::Register();
    TLabel::Register();
    TButton::Register();
    TEdit::Register();
    TListBox::Register();
    TComboBox::Register();
    TDBText::Register();
    TDBEdit::Register();
    TDBLookupComboBox::Register();
    TDBNavigator::Register();
    TDBGrid::Register();
    // The data components that the window definitions name beside the controls.
    db::RegisterDbClasses();
}

}  // namespace forms
