// The explicit registration of every component class of forms/ with base::ClassRegistry. It is a
// function, not static initialisers, because a static library drops unreferenced objects and
// their initialisers with them.
#pragma once

namespace forms {

// Registers TControl, TWinControl, TForm, TLabel, TButton, TEdit, TListBox, TComboBox (and every
// further control of forms/ added here), parents before children. Safe to call again.
void RegisterClasses();

}  // namespace forms
