// Input-method text for the tests; see input_method.h.
#include "tests/desktop/input_method.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QList>

namespace imetest {

namespace {

// Delivery is synchronous, so the event can live on the caller's stack and its effects show on
// return. Without a focus object the assertion fails the test and leaves only this function; the
// caller runs on.
void Send(QInputMethodEvent& event) {
    QObject* target = FocusObject();
    ASSERT_NE(target, nullptr) << "no focus object to send input-method text to";
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace

QObject* FocusObject() {
    return QGuiApplication::focusObject();
}

bool AcceptsInputMethod() {
    QObject* target = FocusObject();
    if (!target) {
        return false;
    }
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(target, &query);
    // A target that leaves the query unanswered gives an invalid QVariant, which reads as false.
    return query.value(Qt::ImEnabled).toBool();
}

void Compose(const std::string& preedit) {
    const QString text = QString::fromStdString(preedit);
    // The caret stands after the pre-edit text, as the input contexts of this desktop put it.
    QList<QInputMethodEvent::Attribute> attributes{
        {QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1, QVariant()}};
    QInputMethodEvent event(text, attributes);
    Send(event);
}

void Commit(const std::string& text) {
    // The default event has an empty pre-edit, so committing also clears the composition.
    QInputMethodEvent event;
    event.setCommitString(QString::fromStdString(text));
    Send(event);
}

void Enter(const std::vector<std::string>& keys, const std::string& text) {
    ASSERT_TRUE(AcceptsInputMethod()) << "the focus object takes no input-method text";
    std::string preedit;
    for (const std::string& key : keys) {
        // Each event replaces the whole pre-edit, so the keys accumulate: "zhang", "san" compose
        // "zhang", then "zhangsan".
        preedit += key;
        Compose(preedit);
    }
    Commit(text);
}

}  // namespace imetest
