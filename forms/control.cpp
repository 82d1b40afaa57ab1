// TControl and TWinControl; see control.h.
#include "forms/control.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <vector>

#include "base/exceptions.h"
#include "forms/application.h"
#include "forms/color.h"
#include "forms/label.h"
#include "forms/properties.h"

namespace forms {

namespace detail {

// Receives the events of a control's widget and its parts and hands them to the control, under
// the application's guard: Qt's event loop must never see an exception.
class EventHub : public QObject {
public:
    explicit EventHub(TControl& control) : control_(control) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        bool consumed = false;
        Application().SafeCall([&] { consumed = control_.FilterEvent(watched, event); });
        return consumed;
    }

private:
    TControl& control_;
};

// The widget property that holds the role a control set with SetAccessibleRole.
constexpr const char* kAccessibleRoleProperty = "dbsuiteAccessibleRole";

// Qt asks the installed factories, for each class of an object from the most derived on, before
// its own: a widget that carries a role gets a plain accessible of that role.
QAccessibleInterface* AccessibleWithRole(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    const QVariant role = widget->property(kAccessibleRoleProperty);
    if (!role.isValid()) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

// How near a label must stand to a control to be read as its label: just left of it, on its
// line, or just above it, over it; a few pixels of overlap still count as beside.
constexpr int kLabelGapLeft = 40;
constexpr int kLabelGapAbove = 16;
constexpr int kLabelOverlap = 4;

// A control a label may name: one that shows no caption of its own.
bool Labelable(const TControl* control) {
    auto* windowed = dynamic_cast<const TWinControl*>(control);
    QWidget* widget = control->Widget();
    return windowed && !widget->isWindow() && !qobject_cast<QAbstractButton*>(widget) &&
           !qobject_cast<QLabel*>(widget);
}

// How far `label` stands from `control` when it is beside it: the gap, with a label on the
// control's line counted before any above it; -1 when it is not beside it.
int LabelDistance(const TControl& label, const TControl& control) {
    const QRect l = label.Widget()->geometry();
    const QRect c = control.Widget()->geometry();
    const int middle = l.top() + l.height() / 2;
    const int left = c.left() - (l.left() + l.width());
    if (middle >= c.top() && middle < c.top() + c.height() && left >= -kLabelOverlap &&
        left <= kLabelGapLeft) {
        return std::max(left, 0);
    }
    const int above = c.top() - (l.top() + l.height());
    const bool over = l.left() < c.left() + c.width() && c.left() < l.left() + l.width();
    if (over && above >= -kLabelOverlap && above <= kLabelGapAbove) {
        return kLabelGapLeft + 1 + std::max(above, 0);
    }
    return -1;
}

// The label of `control`: the label beside it (LabelDistance) that stands nearer to it than to
// any other control it could name, the nearest of those; null when there is none.
const TLabel* LabelOf(const TControl& control) {
    const TWinControl* parent = control.Parent();
    if (!parent || !Labelable(&control)) {
        return nullptr;
    }
    const TLabel* best = nullptr;
    int bestDistance = INT_MAX;
    for (const TControl* sibling : parent->Controls()) {
        const auto* label = dynamic_cast<const TLabel*>(sibling);
        if (!label || !label->Visible() || label->Caption().empty()) {
            continue;
        }
        const int distance = LabelDistance(*label, control);
        if (distance < 0 || distance >= bestDistance) {
            continue;
        }
        bool nearerOther = false;
        for (const TControl* other : parent->Controls()) {
            if (other == &control || !Labelable(other) || !other->Visible()) {
                continue;
            }
            const int d = LabelDistance(*label, *other);
            nearerOther = nearerOther || (d >= 0 && d < distance);
        }
        if (!nearerOther) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace detail

TControl::TControl(base::TComponent* owner, QWidget* widget)
    : base::TComponent(owner), widget_(widget), hub_(std::make_unique<detail::EventHub>(*this)) {
    if (auto* windowed = dynamic_cast<TWinControl*>(owner)) {
        SetParent(windowed);
    } else {
        ApplyLook();
    }
}

TControl::~TControl() {
    if (parent_) {
        std::erase(parent_->controls_, this);
    }
    // The hub goes first, so that no event of the dying widget reaches this half-destroyed object.
    hub_.reset();
    delete widget_.data();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_) {
        std::erase(parent_->controls_, this);
    }
    parent_ = parent;
    widget_->setParent(parent ? parent->Widget() : nullptr);
    if (parent) {
        parent->controls_.push_back(this);
        widget_->setVisible(visible_);
        if (parentFont_) {
            font_ = parent->font_;
        }
    }
    ApplyLook();
}

int TControl::Left() const {
    return widget_->x();
}
int TControl::Top() const {
    return widget_->y();
}
int TControl::Width() const {
    return widget_->width();
}
int TControl::Height() const {
    return widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    widget_->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

bool TControl::Visible() const {
    return visible_;
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_) {
        widget_->setVisible(visible);
    }
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    ApplyLook();
}

void TControl::SetParentFont(bool parentFont) {
    parentFont_ = parentFont;
    if (parentFont && parent_) {
        TakeParentFont(parent_->font_);
    }
}

void TControl::SetFontProperty(const base::PropValue& object) {
    TFont font = font_;
    font.Assign(object);
    SetFont(font);
}

void TControl::TakeParentFont(const TFont& font) {
    font_ = font;
    ApplyLook();
}

void TControl::Loaded() {
    base::TComponent::Loaded();
    QWidget* widget = widget_;
    const bool captioned = widget->isWindow() || qobject_cast<QAbstractButton*>(widget) ||
                           qobject_cast<QLabel*>(widget);
    if (captioned || Name().empty()) {
        return;
    }
    std::vector<QWidget*> parts{widget, widget->focusProxy()};
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (accessible && accessible->role() == QAccessible::ComboBox) {
        // On this desktop a combo box is named by the text it shows (Qt's rule here: its label
        // comes by relation), so the name goes to its edit field, where there is one.
        auto* combo = qobject_cast<QComboBox*>(widget);
        parts = {combo ? static_cast<QWidget*>(combo->lineEdit()) : nullptr};
    }
    QString name = QString::fromStdString(Name());
    if (const TLabel* label = detail::LabelOf(*this)) {
        // The buddy gives the label-for and labelled-by relations (and the label's accelerator).
        static_cast<QLabel*>(label->Widget())->setBuddy(widget);
        name = QString::fromStdString(label->Caption());
    }
    for (QWidget* part : parts) {
        if (part && part->accessibleName().isEmpty()) {
            part->setAccessibleName(name);
        }
    }
}

void TControl::SetAccessibleRole(QAccessible::Role role) {
    static const bool installed = [] {
        QAccessible::installFactory(detail::AccessibleWithRole);
        return true;
    }();
    (void)installed;
    widget_->setProperty(detail::kAccessibleRoleProperty, static_cast<int>(role));
}

void TControl::SetHint(std::string hint) {
    hint_ = std::move(hint);
    widget_->setToolTip(QString::fromStdString(hint_));
}

void TControl::SetColor(const std::string& color) {
    CheckColorName(color);
    color_ = color;
    ApplyLook();
}

void TControl::ApplyLook() {
    widget_->setFont(font_.ToQFont());
    // Only the roles set here are the widget's own; the others come from its parent, as Qt
    // resolves palettes. System colours follow the desktop's palette.
    const QPalette desktop = QApplication::palette();
    QPalette palette;
    QColor text = ResolveColor(font_.Color(), desktop);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    if (!color_.empty()) {
        palette.setColor(BackgroundRole(), ResolveColor(color_, desktop));
        if (BackgroundRole() == QPalette::Window) {
            widget_->setAutoFillBackground(FillsBackground());
        }
    }
    widget_->setPalette(palette);
    FontChanged();
}

void TControl::WatchEvents(QObject* watched) {
    watched->installEventFilter(hub_.get());
}

bool TControl::FilterEvent(QObject* watched, QEvent* event) {
    (void)watched;
    (void)event;
    return false;
}

QObject* TControl::Context() const {
    return hub_.get();
}

void TControl::Register() {
    auto& info = base::ClassRegistry::Instance().Register("TControl", "", nullptr);
    AddProperties(info, {
                            {"Left", props::Value(&TControl::SetLeft)},
                            {"Top", props::Value(&TControl::SetTop)},
                            {"Width", props::Value(&TControl::SetWidth)},
                            {"Height", props::Value(&TControl::SetHeight)},
                            {"Visible", props::Value(&TControl::SetVisible)},
                            {"Enabled", props::Value(&TControl::SetEnabled)},
                            {"Font", props::Object(&TControl::SetFontProperty)},
                            {"ParentFont", props::Value(&TControl::SetParentFont)},
                            {"Hint", props::Value(&TControl::SetHint)},
                            {"Color", props::Ident(&TControl::SetColor)},
                        });
}

TWinControl::TWinControl(base::TComponent* owner, QWidget* widget) : TControl(owner, widget) {
    widget->setFocusPolicy(Qt::StrongFocus);
}

TWinControl::~TWinControl() {
    for (TControl* c : controls_) {
        c->parent_ = nullptr;
    }
}

int TWinControl::TabOrder() const {
    if (tabOrder_ >= 0 || !Parent()) {
        return tabOrder_;
    }
    std::vector<TWinControl*> list = Parent()->TabList();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int tabOrder) {
    tabOrder_ = tabOrder;
    if (!Loading() && Parent()) {
        Parent()->UpdateTabOrder();
    }
}

void TWinControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
    Widget()->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* c : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            list.push_back(w);
        }
    }
    auto key = [](const TWinControl* w) { return w->tabOrder_ < 0 ? INT_MAX : w->tabOrder_; };
    std::stable_sort(list.begin(), list.end(),
                     [&](const TWinControl* a, const TWinControl* b) { return key(a) < key(b); });
    return list;
}

void TWinControl::UpdateTabOrder() {
    std::vector<TWinControl*> list = TabList();
    for (size_t i = 1; i < list.size(); ++i) {
        QWidget::setTabOrder(list[i - 1]->Widget(), list[i]->Widget());
    }
}

bool TWinControl::CanFocus() const {
    return Widget()->isVisible() && Widget()->isEnabled();
}

void TWinControl::SetFocus() {
    if (!CanFocus()) {
        throw base::Exception("Cannot focus a disabled or invisible window");
    }
    if (Widget()->isWindow()) {
        Widget()->activateWindow();
    } else {
        Widget()->setFocus(Qt::OtherFocusReason);
    }
}

bool TWinControl::Focused() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == Widget() || Widget()->isAncestorOf(focus));
}

void TWinControl::FontChanged() {
    for (TControl* c : controls_) {
        if (c->parentFont_) {
            c->TakeParentFont(Font());
        }
    }
}

void TWinControl::Register() {
    auto& info = base::ClassRegistry::Instance().Register("TWinControl", "TControl", nullptr);
    AddProperties(info, {
                            {"TabOrder", props::Value(&TWinControl::SetTabOrder)},
                            {"TabStop", props::Value(&TWinControl::SetTabStop)},
                            {"ImeName", props::Value(&TWinControl::SetImeName)},
                        });
}

}  // namespace forms
