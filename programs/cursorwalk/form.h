// cursorwalk's window: a connection and a keyset, read-only recordset on "movetest" made by hand;
// five buttons move the recordset's current row and Edit1 shows its first field.
#pragma once

#include <any>
#include <string>

#include "base/component.h"
#include "base/variant.h"
#include "forms/button.h"
#include "forms/edit.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TLabel* Label2 = nullptr;
    forms::TEdit* Edit1 = nullptr;
    forms::TButton* Button1 = nullptr;
    forms::TButton* Button2 = nullptr;
    forms::TButton* Button3 = nullptr;
    forms::TButton* Button4 = nullptr;
    forms::TEdit* Edit2 = nullptr;
    forms::TButton* Button5 = nullptr;

    // The automation objects, each one reference, empty until FormCreate fills them; the
    // window's destruction releases them without closing them. The current row lives in the
    // recordset alone: the window keeps no position, count or copy of the rows.
    base::Variant Conn;
    base::Variant Rs;

    void FormCreate(base::TComponent* sender);
    void Button1Click(base::TComponent* sender);  // 最前
    void Button2Click(base::TComponent* sender);  // 最后
    void Button3Click(base::TComponent* sender);  // 上一笔
    void Button4Click(base::TComponent* sender);  // 下一笔
    void Button5Click(base::TComponent* sender);  // 快速移动

    std::any FindHandler(const std::string& name) const override;

private:
    // Field 0 of the current row, by the plain conversion (a null raises), into Edit1.
    void ShowField0();
};
