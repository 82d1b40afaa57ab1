// The box recorder of the tests; see box_recorder.h.
#include "tests/support/box_recorder.h"

#include <gtest/gtest.h>

#include "forms/message_text.h"

namespace forms {

void PrintTo(const BoxRequest& box, std::ostream* out) {
    // The numeric value of box.icon indexes this array, so the names must keep the order of the
    // BoxIcon enumerators.
    static const char* const kIcons[] = {"none", "error", "warning", "question", "information"};
    *out << "{title \"" << box.title << "\", text \"" << box.text << "\", icon "
         << kIcons[static_cast<int>(box.icon)] << ", buttons";
    for (const auto& b : box.buttons) {
        *out << " [" << b << "]";
    }
    *out << "}";
}

}  // namespace forms

namespace testsupport {

void BoxRecorder::Install() {
    // The hook holds a bare pointer to this recorder, which must therefore outlive it; the static
    // one from Boxes() lasts until the program exits.
    forms::Application().SetBoxHook([this](const forms::BoxRequest& box) { return Record(box); });
}

void BoxRecorder::Clear() {
    shown_.clear();
    answers_.clear();
    standing_.clear();
}

void BoxRecorder::AnswerEvery(const std::string& title, const std::string& buttonText) {
    // Record takes the first pair that fits, so an earlier entry wins over a later one for the
    // same title and button row.
    standing_.emplace_back(title, buttonText);
}

std::vector<std::string> BoxRecorder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : shown_) {
        texts.push_back(box.text);
    }
    return texts;
}

void BoxRecorder::Answer(const std::string& buttonText) {
    answers_.push_back(buttonText);
}

forms::BoxResult BoxRecorder::Record(const forms::BoxRequest& box) {
    shown_.push_back(box);
    // Standing answers count only while the queue is empty. With ("Confirm", "Cancel") standing, a
    // "Confirm" box with buttons OK and Cancel returns 1; a box without the named button falls
    // through to 0, and the test does not fail.
    if (answers_.empty()) {
        for (const auto& [title, button] : standing_) {
            if (title != box.title)
                continue;
            for (size_t i = 0; i < box.buttons.size(); ++i) {
                if (box.buttons[i] == button)
                    return {static_cast<int>(i)};
            }
        }
        return {0};
    }
    std::string answer = answers_.front();
    // Taken off before the search, so an answer that fits no button is used up too and cannot
    // reach the next box.
    answers_.pop_front();
    for (size_t i = 0; i < box.buttons.size(); ++i) {
        if (box.buttons[i] == answer) {
            return {static_cast<int>(i)};
        }
    }
    ADD_FAILURE() << "the box \"" << box.text << "\" has no button \"" << answer << "\"";
    return {0};
}

BoxRecorder& Boxes() {
    static BoxRecorder recorder;
    return recorder;
}

forms::BoxRequest ErrorBox(const std::string& message) {
    return {forms::ErrorBoxTitle(forms::Application().ExeName()),
            forms::WithClosingFullStop(message),
            forms::BoxIcon::Error,
            {"OK"}};
}

}  // namespace testsupport
