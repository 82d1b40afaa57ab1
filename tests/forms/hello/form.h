// The window of the tiny program "hello" that proves a real start under a virtual X server.
#pragma once

#include <any>
#include <string>

#include "forms/button.h"
#include "forms/form.h"
#include "forms/label.h"

class TForm1 : public forms::TForm {
public:
    TForm1();

    forms::TLabel* Label1 = nullptr;
    forms::TButton* Button1 = nullptr;

    // Greets back in the label.
    void Button1Click(base::TComponent* sender);

    std::any FindHandler(const std::string& name) const override;
};
