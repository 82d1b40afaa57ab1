// The application object: one per program, reached as forms::Application(). It owns the Qt
// application and the program's windows, runs the message loop, and shows every modal box of the
// suite through one function (ShowBox), where a test installs a recorder.
//
// A program's main:
//   int main(int argc, char** argv) {
//       forms::Application().Initialize(argc, argv);
//       forms::Application().CreateForm<TForm1>();
//       return forms::Application().Run();
//   }
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"

namespace forms {

enum class BoxIcon { None, Error, Warning, Question, Information };

// The button of a confirmation that Enter and Space press.
enum class ConfirmDefault { Ok, Cancel };

// A modal box as the user sees it.
struct BoxRequest {
    std::string title;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    std::vector<std::string> buttons;  // in order, left to right
    // The button that Enter and Space answer (it has the focus as the box opens). A question
    // whose first answer loses data defaults to its safe one.
    int defaultButton = 0;

    friend bool operator==(const BoxRequest&, const BoxRequest&) = default;
};

// The answer: the index in BoxRequest::buttons of the button pressed.
struct BoxResult {
    int button = 0;
};

using BoxHook = std::function<BoxResult(const BoxRequest&)>;

class TApplication {
public:
    TApplication() = default;
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    ~TApplication();

    // Creates the QApplication unless one exists (argc must outlive it, as main's does), takes the
    // program's path from argv[0], registers every component class of forms/ with
    // base::ClassRegistry and routes base::ShowException to this object's error box. Tables still
    // being read (ado::ReadPendingRows) are read on while the loop waits for events. May be
    // called again (tests): it then only registers again.
    void Initialize(int& argc, char** argv);

    // Creates a window of class T from `args` (a program's TForm1 takes none and reads its
    // definition in its constructor), then raises its OnCreate. The first window created is the
    // main window. The application owns it. A failure while creating it is shown in the error box
    // and gives null.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        T* made = nullptr;
        SafeCall([&] {
            FormPtr<T> form = NewForm<T>(std::forward<Args>(args)...);
            made = form.get();
            forms_.push_back(std::move(form));
        });
        return made;
    }

    // The first window created and still held, or null.
    TForm* MainForm() const;

    // Shows the main window and runs the message loop until it is closed; then destroys every
    // window, last created first (their components close and are released), and returns 0.
    // Without a main window (its creation failed) it returns 1 at once.
    int Run();
    // Ends the message loop as closing the main window does.
    void Terminate();
    // Destroys every window, last created first: OnDestroy, then the window and its components.
    void DestroyForms();

    // The program's path (argv[0], or Qt's idea of it) and its title: the file name without
    // extension unless SetTitle gave another.
    std::string ExeName() const;
    void SetExeName(std::string path);  // as if started from `path`; for tests
    std::string Title() const;
    void SetTitle(std::string title);

    // The error box: titled ErrorBoxTitle(ExeName()), the message with its closing full stop, an
    // error icon and "OK". base::Exception shows Message(), other exceptions what(); base::EAbort
    // shows nothing.
    void ShowException(const std::exception& e);
    // The message routine: `text`, "OK", titled Title(), no icon.
    void ShowMessage(const std::string& text);
    // The confirmation ("Delete record?"): titled "Confirm", "OK" and "Cancel", a question icon.
    // True when the user pressed OK. `byDefault` is the button that Enter and Space press: the
    // data controls' "Delete record?" keeps OK, a program's question before a statement that
    // changes the database asks for Cancel.
    bool MessageDlgConfirm(const std::string& text, ConfirmDefault byDefault = ConfirmDefault::Ok);
    void Beep();

    // Every modal box goes through here: to the hook when one is installed, else to a real modal
    // QMessageBox with exactly the request's buttons (Esc answers the last one). A box that asks
    // (more than one button) takes no key until it has been open kQuestionSettleMs, and never a
    // key's repeat or the release of a key pressed before: keys typed ahead or held down as it
    // opens were meant for the window, not for its question.
    BoxResult ShowBox(const BoxRequest& request);
    // Installs `hook` for every later box; an empty hook restores the real boxes.
    void SetBoxHook(BoxHook hook);
    static constexpr int kQuestionSettleMs = 250;

    // Runs `fn`, the application's guard around every call into user code that comes from the
    // message loop: a base::Exception or std::exception that escapes is shown in the error box
    // (EAbort silently) and the program goes on; nothing escapes.
    void SafeCall(const std::function<void()>& fn);

private:
    void RegisterClasses();
    void StartReading();
    void ReadPendingRows();

    QPointer<QTimer>
        reader_;  // runs while tables are still being read; a child of the Qt application

    std::unique_ptr<QApplication> ownApp_;  // only when Initialize made it
    std::vector<FormPtr<TForm>> forms_;     // creation order; [0] is the main window
    std::string exeName_;
    std::string title_;  // empty: the file name without extension
    BoxHook boxHook_;
};

// The one application object.
TApplication& Application();

// The class library's message routine and confirmation, as free functions for handlers.
void ShowMessage(const std::string& text);
bool MessageDlgConfirm(const std::string& text, ConfirmDefault byDefault = ConfirmDefault::Ok);

}  // namespace forms
