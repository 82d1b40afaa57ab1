// The start of edgewalk: the class library, then the one window, then the message loop.
#include "form.h"
#include "forms/application.h"

int main(int argc, char** argv) {
    forms::Application().Initialize(argc, argv);
    forms::Application().CreateForm<TForm1>();
    return forms::Application().Run();
}
