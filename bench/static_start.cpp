// static's start as its main.cpp makes it, with the first-paint probe installed once the class
// library is initialised: the time to the probe's line is the program's time to its first painted
// window.
#include "bench/start_probe.h"
#include "form.h"
#include "forms/application.h"

int main(int argc, char** argv) {
    forms::Application().Initialize(argc, argv);
    bench::InstallFirstPaintProbe();
    forms::Application().CreateForm<TForm1>();
    return forms::Application().Run();
}
