// cursorwalk's handlers. None of them looks at the ends of the rows or their number: a move the
// recordset refuses, or a read with no current row, ends the press with the component's error.
#include "form.h"

#include "ado/automation.h"
#include "base/convert.h"
#include "forms/bind.h"

TForm1::TForm1() : forms::TForm("TForm1") {
    ReadDefinition(":/cursorwalk/form.json", [this] {
        Label1 = Field<forms::TLabel>("Label1");
        Label2 = Field<forms::TLabel>("Label2");
        Edit1 = Field<forms::TEdit>("Edit1");
        Button1 = Field<forms::TButton>("Button1");
        Button2 = Field<forms::TButton>("Button2");
        Button3 = Field<forms::TButton>("Button3");
        Button4 = Field<forms::TButton>("Button4");
        Edit2 = Field<forms::TEdit>("Edit2");
        Button5 = Field<forms::TButton>("Button5");
    });
}

std::any TForm1::FindHandler(const std::string& name) const {
    return forms::LookupHandler(name,
                                {
                                    {"FormCreate", forms::Bind(this, &TForm1::FormCreate)},
                                    {"Button1Click", forms::Bind(this, &TForm1::Button1Click)},
                                    {"Button2Click", forms::Bind(this, &TForm1::Button2Click)},
                                    {"Button3Click", forms::Bind(this, &TForm1::Button3Click)},
                                    {"Button4Click", forms::Bind(this, &TForm1::Button4Click)},
                                    {"Button5Click", forms::Bind(this, &TForm1::Button5Click)},
                                });
}

void TForm1::ShowField0() {
    Edit1->SetText(Rs.Get("Fields", {base::Variant(0)}).Get("Value").AsString());
}

// A failing step leaves the later ones undone and Edit1 empty; the error is the class library's
// to show, and the window opens all the same.
void TForm1::FormCreate(base::TComponent* /*sender*/) {
    // 1.
    Conn = ado::CreateOleObject("ADODB.Connection");
    // 2.
    Conn.Call("Open", {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=MOVE.mdb"});
    // 3.
    Rs = ado::CreateOleObject("ADODB.RecordSet");
    // 4. Keyset cursor (1), read-only lock (1); the options are not passed.
    Rs.Call("Open", {"movetest", Conn, base::Variant(1), base::Variant(1)});
    // 5. The first row is the current one after opening.
    ShowField0();
}

// "最前" and "最后" clear Edit1 before their move, so a refused move leaves it empty.
void TForm1::Button1Click(base::TComponent* /*sender*/) {
    Edit1->SetText("");
    Rs.Call("MoveFirst");
    ShowField0();
}

void TForm1::Button2Click(base::TComponent* /*sender*/) {
    Edit1->SetText("");
    Rs.Call("MoveLast");
    ShowField0();
}

// "上一笔", "下一笔" and "快速移动" clear Edit1 after their move, so a refused move leaves it as
// it was.
void TForm1::Button3Click(base::TComponent* /*sender*/) {
    Rs.Call("MovePrevious");
    Edit1->SetText("");
    ShowField0();
}

void TForm1::Button4Click(base::TComponent* /*sender*/) {
    Rs.Call("MoveNext");
    Edit1->SetText("");
    ShowField0();
}

// A text that is no whole number ends the press before any move.
void TForm1::Button5Click(base::TComponent* /*sender*/) {
    const std::int32_t n = base::StrToInt(Edit2->Text());
    Rs.Call("Move", {base::Variant(n), base::Variant(0)});
    Edit1->SetText("");
    ShowField0();
}
