// RealBoxKeys; see real_box.h.
#include "tests/support/real_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

#include "forms/application.h"
#include "tests/support/box_recorder.h"

namespace testsupport {

namespace {

// A box that is still open this long after its last key is closed for the test.
constexpr int kGiveUpMs = 3000;

QString KeyText(Qt::Key key) {
    switch (key) {
        case Qt::Key_Return:
            return QStringLiteral("\r");
        case Qt::Key_Space:
            return QStringLiteral(" ");
        case Qt::Key_Escape:
            return QString(QChar(0x1b));
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        default:
            return {};
    }
}

void Send(QWidget* target, const RealBoxKeys::Key& key) {
    QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, KeyText(key.key), key.autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, KeyText(key.key),
                      key.autoRepeat);
    QApplication::sendEvent(target, &release);
}

}  // namespace

// Without a hook the application opens real message boxes. The timer keeps firing inside a modal
// box's own event loop, which is how Look gets to run while the caller is blocked.
RealBoxKeys::RealBoxKeys(std::vector<Key> keys) : keys_(std::move(keys)) {
    forms::Application().SetBoxHook({});
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

RealBoxKeys::~RealBoxKeys() {
    timer_.stop();
    testsupport::Boxes().Install();
}

void RealBoxKeys::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != current_) {
        current_ = box;
        if (box) {
            // Every afterMs counts from this moment, not from the key before: with 100 and 250,
            // the second key follows the first by about 150 ms.
            since_.start();
            Shown shown{box->windowTitle().toStdString(), box->text().toStdString(), {}, {}};
            for (QAbstractButton* button : box->buttons()) {
                shown.buttons.push_back(button->text().toStdString());
            }
            if (auto* focused = qobject_cast<QAbstractButton*>(box->focusWidget())) {
                shown.focused = focused->text().toStdString();
            }
            shown_.push_back(std::move(shown));
        } else if (shown_.size() == 1) {
            // The first box closed: keys still to come find none.
            while (next_ < keys_.size()) {
                // Each key gets one entry, in order, whether or not it was sent; moving next_ to
                // the end keeps these keys from any later box.
                openAtKey_.push_back(false);
                ++next_;
            }
        }
    }
    if (!box) {
        return;
    }
    // Only the first box receives keys, at most one per tick, so the box can react and its closing
    // be noticed before the next.
    if (shown_.size() == 1 && next_ < keys_.size()) {
        if (since_.elapsed() >= keys_[next_].afterMs) {
            openAtKey_.push_back(true);
            QWidget* target = box->focusWidget() ? box->focusWidget() : box;
            // next_ advances before the key is delivered, so a Look that runs while Send is still
            // busy does not send the same key twice.
            Send(target, keys_[next_++]);
        }
        return;
    }
    // A further box is recorded above, then rejected at once. The first gets until its last key's
    // time plus kGiveUpMs: 3200 ms for a last key at 200.
    if (shown_.size() > 1) {
        box->reject();
    } else if (since_.elapsed() > (keys_.empty() ? 0 : keys_.back().afterMs) + kGiveUpMs) {
        closedForTheTest_ = true;
        box->reject();
    }
}

}  // namespace testsupport
