// TDBNavigator; see dbnavigator.h.
#include "forms/dbnavigator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWidget>

#include "base/exceptions.h"
#include "db/dataset.h"
#include "db/datasource.h"
#include "forms/application.h"
#include "forms/navigator_icons.h"
#include "forms/properties.h"

namespace forms {

namespace {

// Builds a bar of ten buttons that drive the data set behind a data link. A mouse click, or a key
// matched by ButtonOfKey and turned into the button's own click, ends in BtnClick, which calls the
// data set; a held Prior or Next also gets there through the repeat clock. In the other direction
// the link reports changes in the data, and UpdateButtons asks ButtonEnabled again for all ten.
// The text tables, the keys, the widgets and the visible flags share one index, the value of
// TNavigateBtn, so their orders must stay the same.
constexpr const char* kButtonNames[kNavigateBtnCount] = {"nbFirst",  "nbPrior",  "nbNext", "nbLast",
                                                         "nbInsert", "nbDelete", "nbEdit", "nbPost",
                                                         "nbCancel", "nbRefresh"};

// UTF-8 text, which is why the constructor converts it with fromUtf8. An entry moved here without
// moving the enumerator would name the wrong button.
constexpr const char* kAccessibleNames[kNavigateBtnCount] = {
    "第一笔 First", "上一笔 Prior", "下一笔 Next", "最后一笔 Last", "插入 Insert",
    "删除 Delete",  "编辑 Edit",    "保存 Post",   "取消 Cancel",   "刷新 Refresh"};

// Each tool tip ends with the key that presses the button from a data-aware edit box, in Qt's
// spelling of keys (kKeys below).
constexpr const char* kToolTips[kNavigateBtnCount] = {
    "第一笔记录 First record (Ctrl+PgUp)", "上一笔记录 Prior record (PgUp)",
    "下一笔记录 Next record (PgDown)",     "最后一笔记录 Last record (Ctrl+PgDown)",
    "插入记录 Insert record (Ins)",        "删除记录 Delete record (Ctrl+Shift+Del)",
    "编辑记录 Edit record (F2)",           "保存修改 Post edit (Ctrl+Enter)",
    "取消修改 Cancel edit (Shift+Esc)",    "刷新数据 Refresh data (F5)"};

// The keys, in the buttons' order. None of them edits text in a line edit; Enter stands for
// both Enter keys.
constexpr QKeyCombination kKeys[kNavigateBtnCount] = {
    Qt::ControlModifier | Qt::Key_PageUp, QKeyCombination(Qt::Key_PageUp),
    QKeyCombination(Qt::Key_PageDown),    Qt::ControlModifier | Qt::Key_PageDown,
    QKeyCombination(Qt::Key_Insert),      Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Delete,
    QKeyCombination(Qt::Key_F2),          Qt::ControlModifier | Qt::Key_Enter,
    Qt::ShiftModifier | Qt::Key_Escape,   QKeyCombination(Qt::Key_F5)};

constexpr const char* kDeleteQuestion = "Delete record?";

int Index(TNavigateBtn button) {
    return static_cast<int>(button);
}

// Only the single steps repeat while held; the other eight act once, on the click.
bool Repeats(TNavigateBtn button) {
    return button == TNavigateBtn::nbPrior || button == TNavigateBtn::nbNext;
}

// One button of the bar: a panel and its picture, painted at whatever scale the screen has.
class NavButton : public QAbstractButton {
public:
    NavButton(TNavigateBtn kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
        // Without this a press would pull the focus out of the edit box being used.
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the button when the mouse enters or leaves, which the underMouse() test
        // in paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

    void SetFlat(bool flat) {
        flat_ = flat;
        update();
    }

    QSize sizeHint() const override { return {24, 25}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool down = isDown();
        // A flat button gets its panel only while pressed, or while enabled with the mouse over
        // it; a flat disabled one stays bare even under the mouse.
        if (!flat_ || down || (isEnabled() && underMouse())) {
            QStyleOptionButton panel;
            panel.initFrom(this);
            panel.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &panel, &painter, this);
        }
        // Disabled buttons take the palette's greyed ink; the others use the Active group even
        // when the window itself is not the active one.
        const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                           QPalette::ButtonText);
        // Leaves 4 pixels free on each side: a 24 x 25 button gives the picture a box of 16 x 17.
        // While pressed the box moves one pixel right and down.
        QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        if (down) {
            box.translate(1, 1);
        }
        PaintNavigatorGlyph(painter, kind_, box, ink);
    }

private:
    TNavigateBtn kind_;
    bool flat_ = false;
};

// The repeat clock of a real run.
class QtRepeatTimer : public TRepeatTimer {
public:
    QtRepeatTimer() {
        // The timer is a member, so the connection ends with this object and the captured pointer
        // cannot outlive it. OnTick is tested because calling an empty std::function throws.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (OnTick) {
                OnTick();
            }
        });
    }
    void Start(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

// The button a key of a data-aware edit box stands for (kKeys), or -1.
int ButtonOfKey(const QKeyEvent& key) {
    const Qt::Key code = key.key() == Qt::Key_Return ? Qt::Key_Enter : Qt::Key(key.key());
    const QKeyCombination pressed(key.modifiers() & ~Qt::KeypadModifier, code);
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        if (kKeys[i] == pressed) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Tells the navigator whatever may change which buttons are enabled.
class TDBNavigator::Link : public db::TDataLink {
public:
    explicit Link(TDBNavigator& navigator) : navigator_(navigator) {}

protected:
    void ActiveChanged() override { navigator_.UpdateButtons(); }
    void DataSetChanged() override { navigator_.UpdateButtons(); }
    void EditingChanged() override { navigator_.UpdateButtons(); }

private:
    TDBNavigator& navigator_;
};

// The buttons are made first, then laid out and enabled, because LayoutButtons and UpdateButtons
// use every entry of buttons_. With no data source yet, the last step leaves all ten disabled.
TDBNavigator::TDBNavigator(base::TComponent* owner)
    : TWinControl(owner, new QWidget), link_(std::make_unique<Link>(*this)) {
    Widget()->setFocusPolicy(Qt::NoFocus);
    // A bar of buttons, as assistive tools name it; Qt gives a plain widget no role.
    SetAccessibleRole(QAccessible::ToolBar);
    // Must come before SetBounds, whose layout hides each button not marked here.
    visible_.fill(true);
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        const auto kind = static_cast<TNavigateBtn>(i);
        auto* button = new NavButton(kind, Widget());
        button->setAccessibleName(QString::fromUtf8(kAccessibleNames[i]));
        button->setToolTip(QString::fromUtf8(kToolTips[i]));
        // Qt emits released before clicked, so the repeat clock is already stopped when the
        // click's own action runs.
        QObject::connect(button, &QAbstractButton::pressed, Context(),
                         [this, kind] { Pressed(kind); });
        QObject::connect(button, &QAbstractButton::released, Context(), [this] { Released(); });
        QObject::connect(button, &QAbstractButton::clicked, Context(),
                         [this, kind] { Clicked(kind); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    SetRepeatTimer(std::make_unique<QtRepeatTimer>());
    WatchEvents(Widget());
    // 24 * 10 = 240 pixels, so each of the ten starts 24 wide.
    SetBounds(0, 0, 24 * kNavigateBtnCount, 25);
    UpdateButtons();
}

// Stops the clock before the members go, since its OnTick calls back into this object.
TDBNavigator::~TDBNavigator() {
    if (repeat_) {
        repeat_->Stop();
    }
}

db::TDataSource* TDBNavigator::DataSource() const {
    return link_->DataSource();
}

void TDBNavigator::SetDataSource(db::TDataSource* source) {
    link_->SetDataSource(source);
}

// Names are collected in a local set that replaces visible_ only after all were found, so an
// unknown name leaves the bar as it was. Duplicates do no harm, an empty list hides everything,
// and the list's order does not matter: nbNext, nbPrior still shows Prior on the left.
void TDBNavigator::SetVisibleButtons(const std::vector<std::string>& names) {
    std::array<bool, kNavigateBtnCount> visible{};
    for (const std::string& name : names) {
        int found = -1;
        for (int i = 0; i < kNavigateBtnCount; ++i) {
            if (base::SameText(name, kButtonNames[i])) {
                found = i;
            }
        }
        if (found < 0) {
            throw base::EReadError("Invalid navigator button " + name);
        }
        visible[static_cast<size_t>(found)] = true;
    }
    visible_ = visible;
    LayoutButtons();
}

bool TDBNavigator::ButtonVisible(TNavigateBtn button) const {
    return visible_[static_cast<size_t>(Index(button))];
}

void TDBNavigator::SetFlat(bool flat) {
    flat_ = flat;
    for (QAbstractButton* b : buttons_) {
        // The cast holds because the constructor puts nothing but NavButton objects in buttons_.
        static_cast<NavButton*>(b)->SetFlat(flat);
    }
}

QAbstractButton* TDBNavigator::Button(TNavigateBtn button) const {
    return buttons_[static_cast<size_t>(Index(button))];
}

const char* TDBNavigator::AccessibleName(TNavigateBtn button) {
    return kAccessibleNames[Index(button)];
}

const char* TDBNavigator::ToolTip(TNavigateBtn button) {
    return kToolTips[Index(button)];
}

// The answer comes from the data set's present state and nothing is cached. For example, on a
// modifiable, non-empty set with BOF set and no edit in progress, First, Prior, Post and Cancel
// are off while Insert, Delete, Edit and Refresh are on; Next and Last depend on EOF.
bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    // Must come first: the data set is dereferenced right below.
    if (!link_->Active()) {
        return false;
    }
    const db::TDataSet& dataSet = *link_->DataSet();
    const bool editing = link_->Editing();
    switch (button) {
        case TNavigateBtn::nbFirst:
        case TNavigateBtn::nbPrior:
            return !dataSet.Bof();
        case TNavigateBtn::nbNext:
        case TNavigateBtn::nbLast:
            return !dataSet.Eof();
        case TNavigateBtn::nbInsert:
        case TNavigateBtn::nbRefresh:
            return dataSet.CanModify();
        case TNavigateBtn::nbDelete:
            return dataSet.CanModify() && !dataSet.IsEmpty();
        case TNavigateBtn::nbEdit:
            return dataSet.CanModify() && !editing;
        case TNavigateBtn::nbPost:
        case TNavigateBtn::nbCancel:
            return editing;
    }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    // A repeat or a direct call can arrive with no open data set; it is then ignored without an
    // error.
    if (!link_->Active()) {
        return;
    }
    db::TDataSet& dataSet = *link_->DataSet();
    switch (button) {
        case TNavigateBtn::nbFirst:
            dataSet.First();
            break;
        case TNavigateBtn::nbPrior:
            dataSet.Prior();
            break;
        case TNavigateBtn::nbNext:
            dataSet.Next();
            break;
        case TNavigateBtn::nbLast:
            dataSet.Last();
            break;
        case TNavigateBtn::nbInsert:
            dataSet.Insert();
            break;
        case TNavigateBtn::nbDelete:
            // The question is asked only when confirmDelete_ is set; any answer but a confirmation
            // leaves the record alone.
            if (!confirmDelete_ || Application().MessageDlgConfirm(kDeleteQuestion)) {
                dataSet.Delete();
            }
            break;
        case TNavigateBtn::nbEdit:
            dataSet.Edit();
            break;
        case TNavigateBtn::nbPost:
            dataSet.Post();
            break;
        case TNavigateBtn::nbCancel:
            dataSet.Cancel();
            break;
        case TNavigateBtn::nbRefresh:
            dataSet.Refresh();
            break;
    }
}

TDBNavigator* TDBNavigator::ForEditBox(const base::TComponent& box, const db::TDataSource* source) {
    const base::TComponent* window = box.Owner();
    // A null source has to be refused here, or it would match a navigator that has no data source
    // itself.
    if (!window || !source) {
        return nullptr;
    }
    // Looks only at the components the box's owner lists, in their order, so the first match wins
    // when two navigators share a source.
    for (base::TComponent* c : window->Components()) {
        auto* navigator = dynamic_cast<TDBNavigator*>(c);
        if (navigator && navigator->DataSource() == source) {
            return navigator;
        }
    }
    return nullptr;
}

bool TDBNavigator::PressForKey(const QKeyEvent& key) {
    const int button = ButtonOfKey(key);
    if (button < 0) {
        return false;
    }
    // The button's own click, so that the key does exactly what pressing it does: nothing while
    // it is disabled or hidden.
    QAbstractButton* pressed = buttons_[static_cast<size_t>(button)];
    // click() ignores a disabled button by itself but would still act on a hidden one, hence this
    // test. The key counts as handled either way.
    if (visible_[static_cast<size_t>(button)]) {
        pressed->click();
    }
    return true;
}

// The timer must not be null, as its OnTick is set here. Clearing held_ ends a hold in progress:
// the new clock starts only with the next press.
void TDBNavigator::SetRepeatTimer(std::unique_ptr<TRepeatTimer> timer) {
    if (repeat_) {
        repeat_->Stop();
    }
    repeat_ = std::move(timer);
    held_ = -1;
    repeat_->OnTick = [this] { RepeatTick(); };
}

void TDBNavigator::Pressed(TNavigateBtn button) {
    if (!Repeats(button)) {
        return;
    }
    // The press itself moves nothing. Held for 650 ms, the button steps at 400, 500 and 600 ms and
    // once more on the click at release, four steps in all.
    held_ = Index(button);
    repeat_->Start(kInitialRepeatPauseMs);
}

void TDBNavigator::Released() {
    held_ = -1;
    repeat_->Stop();
}

void TDBNavigator::Clicked(TNavigateBtn button) {
    // BtnClick lets errors through, and an exception must not travel on into Qt's signal code, so
    // SafeCall stands between them.
    Application().SafeCall([&] { BtnClick(button); });
}

void TDBNavigator::RepeatTick() {
    const int held = held_;
    // The button may have come up without a tick noticing, for instance when a step reached the
    // last record and UpdateButtons disabled Next; Qt lifts a button that is disabled while down.
    if (held < 0 || !buttons_[static_cast<size_t>(held)]->isDown()) {
        Released();
        return;
    }
    // Restarted before the action, so that Released() in the handler below has the last word.
    // Started afterwards, the clock would run on after a failure.
    repeat_->Start(kRepeatPauseMs);
    Application().SafeCall([&] {
        try {
            BtnClick(static_cast<TNavigateBtn>(held));
        } catch (...) {
            // An action that fails is not tried again while the button stays down.
            Released();
            throw;
        }
    });
}

void TDBNavigator::UpdateButtons() {
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        buttons_[static_cast<size_t>(i)]->setEnabled(ButtonEnabled(static_cast<TNavigateBtn>(i)));
    }
}

void TDBNavigator::LayoutButtons() {
    int shown = 0;
    for (bool v : visible_) {
        shown += v ? 1 : 0;
    }
    const int width = Widget()->width();
    const int height = Widget()->height();
    // The shown buttons share the width; the pixels left over widen the first ones by one each.
    const int each = shown > 0 ? width / shown : 0;
    int extra = shown > 0 ? width % shown : 0;
    int x = 0;
    for (int i = 0; i < kNavigateBtnCount; ++i) {
        QAbstractButton* button = buttons_[static_cast<size_t>(i)];
        if (!visible_[static_cast<size_t>(i)]) {
            button->hide();
            continue;
        }
        const int w = each + (extra > 0 ? 1 : 0);
        if (extra > 0) {
            --extra;
        }
        button->setGeometry(x, 0, w, height);
        button->show();
        x += w;
    }
}

void TDBNavigator::SetBounds(int left, int top, int width, int height) {
    // The base class goes first because LayoutButtons reads the size from the widget.
    TWinControl::SetBounds(left, top, width, height);
    LayoutButtons();
}

bool TDBNavigator::FilterEvent(QObject* watched, QEvent* event) {
    // Catches size changes that do not come through SetBounds. Laying out twice is harmless, since
    // each pass starts from the current width.
    if (watched == Widget() && event->type() == QEvent::Resize) {
        LayoutButtons();
    }
    return false;
}

void TDBNavigator::Register() {
    // The factory lets the registry create a navigator by class name; the properties below are
    // then applied through the same setters that code calls.
    auto& info = base::ClassRegistry::Instance().Register(
        "TDBNavigator", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TDBNavigator(owner));
        });
    AddProperties(info, {
                            {"DataSource", props::Reference(&TDBNavigator::SetDataSource)},
                            {"VisibleButtons", props::Set(&TDBNavigator::SetVisibleButtons)},
                            {"Flat", props::Value(&TDBNavigator::SetFlat)},
                            {"ShowHint", props::Value(&TDBNavigator::SetShowHint)},
                            {"ConfirmDelete", props::Value(&TDBNavigator::SetConfirmDelete)},
                        });
}

}  // namespace forms
