// rowdump's handlers.
#include "form.h"

#include "ado/automation.h"
#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/rowdump/form.json", [this] {
        ListBox1 = Field<forms::TListBox>("ListBox1");
        Button1 = Field<forms::TButton>("Button1");
    });
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {
                                    {"FormCreate", forms::Bind(this, &TForm1::FormCreate)},
                                    {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
                                });
}

// A failing step leaves the later ones undone and the fields they would fill empty; the error
// is the class library's to show, and the window opens all the same.
void TForm1::FormCreate(base::TComponent* /*sender*/) {
    // 1.
    Conn = ado::CreateOleObject("ADODB.Connection");
    // 2.
    Rs = ado::CreateOleObject("ADODB.RecordSet");
    // 3.
    Conn.Call("Open", {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb"});
    // 4. Cursor type, lock type and options are left to the component's defaults.
    Rs.Call("Open", {"select * from 成绩单 where 语文>60", Conn});
}

// Every press walks the whole recordset again and appends its lines after those already listed.
void TForm1::Button1Click(base::TComponent* /*sender*/) {
    // 1.
    Rs.Call("MoveFirst");
    // 2.
    while (!Rs.Get("EOF").AsBoolean()) {
        // 3.
        std::string line;
        // 4. Read for every row, before its fields.
        const int last = Rs.Get("Fields").Get("Count").AsInteger() - 1;
        // 5. The last value too is followed by its tab; a null value gives an empty text.
        for (int i = 0; i <= last; ++i) {
            line += base::VarToStr(Rs.Get("Fields", {base::Variant(i)}).Get("Value"));
            line += '\t';
        }
        // 6.
        ListBox1->Items().Add(line);
        // 7.
        Rs.Call("MoveNext");
    }
}
