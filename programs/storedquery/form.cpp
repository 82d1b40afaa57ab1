// storedquery's handlers.
#include "form.h"

#include "ado/automation.h"
#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/storedquery/form.json", [this] {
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

// A failing step leaves the later ones undone; the error is the class library's to show, and the
// window opens all the same. The command runs here only, never again on a press.
void TForm1::FormCreate(base::TComponent* /*sender*/) {
    // 1.
    Conn = ado::CreateOleObject("ADODB.Connection");
    // 2.
    Conn.Call("Open", {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=STUDENTS1.mdb"});
    // 3.
    Cmd = ado::CreateOleObject("ADODB.Command");
    // 4.
    Cmd.Put("ActiveConnection", Conn);
    // 5. The stored query's name; the command type stays the component's default.
    Cmd.Put("CommandText", "语文大于60");
    // 6.
    Rs = Cmd.Call("Execute");
}

// Every press walks the recordset again and appends its lines after those already listed.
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
