// The window-definition reader: any text either loads or is refused with a clear error.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/reader.h"

namespace {
// A window class with no handlers: every event binding in the input is refused by name.
class Root : public forms::TForm {
public:
    Root() : forms::TForm("TForm1") {}
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    forms::Application().Initialize(*argc, *argv);
    forms::Application().SetBoxHook([](const forms::BoxRequest&) { return forms::BoxResult{}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Root root;
    try {
        forms::LoadDefinition(root, text);
    } catch (const base::Exception&) {
    }
    return 0;
}
