// BoxRecorder: stands in for the user at every modal box of a test. It records each box the
// application shows (title, text, icon, buttons), in order, and answers it: with the answer
// queued for it, else with the first button (OK).
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "forms/application.h"

namespace forms {
// Lets GoogleTest print a box in its failure messages.
void PrintTo(const BoxRequest& box, std::ostream* out);
}  // namespace forms

namespace testsupport {

class BoxRecorder {
public:
    // Makes this recorder the application's box hook.
    void Install();
    // Forgets the boxes shown and the answers still queued.
    void Clear();

    // Every box shown since the last Clear, in order.
    const std::vector<forms::BoxRequest>& Shown() const { return shown_; }
    // The texts of those boxes, in order.
    std::vector<std::string> Texts() const;

    // The next box not yet answered is answered with the button of this text; a box without such
    // a button fails the test and is answered with its first button.
    void Answer(const std::string& buttonText);
    // Until the next Clear, every box titled `title` with nothing queued for it is answered with
    // the button of this text (e.g. every "Confirm" with "Cancel" while a statement is typed).
    void AnswerEvery(const std::string& title, const std::string& buttonText);

private:
    forms::BoxResult Record(const forms::BoxRequest& box);

    std::vector<forms::BoxRequest> shown_;
    std::deque<std::string> answers_;
    std::vector<std::pair<std::string, std::string>> standing_;  // title, button
};

// The recorder the test main installs; it is cleared before every test.
BoxRecorder& Boxes();

// The error box the application shows for `message` (title from the program's file name, the
// closing full stop, the error icon, OK), for comparing with Shown().
forms::BoxRequest ErrorBox(const std::string& message);

}  // namespace testsupport
