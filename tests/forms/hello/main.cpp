// The start of "hello", as every program of the suite starts.
#include "form.h"
#include "forms/application.h"

int main(int argc, char** argv) {
    forms::Application().Initialize(argc, argv);
    forms::Application().CreateForm<TForm1>();
    return forms::Application().Run();
}
