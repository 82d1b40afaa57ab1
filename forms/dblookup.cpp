// TDBLookupComboBox; the rules are the table in dblookup.h.
//
// Qt draws: the box is a widget painted as a non-editable combo box, the list a Qt::Popup window
// holding a QListView whose rows are the list link's window of records (LookupListModel), so that
// a screen reader finds the items. Every mouse and key event of the box, the popup and the view
// is seen here first and consumed; Qt's own selection handling never runs.
//
// Where the events arrive: while the popup is open, a real window system sends the mouse to the
// popup (or to the view's viewport when over it) and the keys to the popup; a test sends them to
// whichever widget it names. Each handler therefore works from global positions and accepts the
// events of every part.
#include "forms/dblookup.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "base/codepage.h"
#include "base/events.h"
#include "db/dataset.h"
#include "db/datasource.h"
#include "db/fields.h"
#include "forms/application.h"
#include "forms/properties.h"

namespace forms {

namespace detail {

// The box as drawn: a non-editable combo box frame with its button and the shown text.
class LookupBoxWidget : public QWidget {
public:
    const QString& ShownText() const { return text_; }
    // An equal text returns before update(), so the control may call this at each key change
    // without causing a needless repaint.
    void SetShownText(const QString& text) {
        if (text == text_) {
            return;
        }
        text_ = text;
        update();
    }
    bool ListVisible() const { return listVisible_; }
    void SetListVisible(bool visible) {
        listVisible_ = visible;
        update();
    }
    QAbstractItemView* ListView() const { return listView_; }
    void SetListView(QAbstractItemView* view) { listView_ = view; }
    const QString& Composition() const { return composition_; }
    // The text an input method is still composing. While it is not empty, paintEvent draws it in
    // place of the shown text, which stays untouched in text_ and is drawn again once the
    // composition ends.
    void SetComposition(const QString& text) {
        if (text == composition_) {
            return;
        }
        composition_ = text;
        update();
    }
    // Opens the list, or closes it without choosing: what an assistive tool's action does.
    void ToggleList() const {
        // Empty until the control's constructor installs the callback; calling an empty
        // std::function would throw.
        if (toggleList_) {
            toggleList_();
        }
    }
    void SetToggleList(std::function<void()> toggle) { toggleList_ = std::move(toggle); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        option.initFrom(this);
        option.editable = false;
        option.frame = true;
        option.currentText = composition_.isEmpty() ? text_ : composition_;
        option.subControls = QStyle::SC_All;
        if (listVisible_) {
            option.state |= QStyle::State_On | QStyle::State_Sunken;
            option.activeSubControls = QStyle::SC_ComboBoxArrow;
        }
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        if (!composition_.isEmpty()) {
            // Underlined, as input methods draw text not yet committed.
            QFont font = painter.font();
            font.setUnderline(true);
            painter.setFont(font);
        }
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    QString text_;
    QString composition_;
    bool listVisible_ = false;
    // Not owned. The view belongs to the popup; the pointer is kept here so that
    // LookupBoxAccessible can offer the list as a child.
    QAbstractItemView* listView_ = nullptr;
    std::function<void()> toggleList_;
};

// The rows of the open list: a copy of the ListField texts of the list link's records, taken
// each time the data set reports a change.
class LookupListModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: a valid parent is one of its rows, and a row has no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return QString::fromStdString(rows_[static_cast<size_t>(index.row())]);
            case Qt::SizeHintRole:
                // The height must equal the RowHeight() by which ShowPopup sizes the popup, or the
                // rows would not fill it exactly. The width is left at 0.
                return QSize(0, rowHeight_);
            default:
                return {};
        }
    }

    // Replaces the rows with the least disturbance to the view. With the same number of rows and
    // the same height the change is announced as changed data, which keeps the view's current
    // index; otherwise the model is reset, which drops it, so RefreshList sets the current row
    // after this call.
    void SetRows(std::vector<std::string> rows, int rowHeight) {
        if (rows.size() == rows_.size() && rowHeight == rowHeight_) {
            // Also covers two empty lists: they compare equal and return here, so the code below
            // never builds an index for row -1.
            if (rows == rows_) {
                return;
            }
            rows_ = std::move(rows);
            dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
            return;
        }
        beginResetModel();
        rows_ = std::move(rows);
        rowHeight_ = rowHeight;
        endResetModel();
    }

    const std::vector<std::string>& Rows() const { return rows_; }

private:
    std::vector<std::string> rows_;
    int rowHeight_ = 13;
};

// What a screen reader sees of the box: a combo box whose name and value are the shown text
// (the name is the accessible name instead when one is set), expanded while the list is open,
// with the list as its one child; its actions, as a combo box's, open or close the list.
class LookupBoxAccessible : public QAccessibleWidget {
public:
    explicit LookupBoxAccessible(LookupBoxWidget* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& actionName) override {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            Box()->ToggleList();
        }
    }
    QStringList keyBindingsForAction(const QString& actionName) const override {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            return {QStringLiteral("Alt+Down")};
        }
        return {};
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                const QString name = Box()->accessibleName();
                return name.isEmpty() ? Box()->ShownText() : name;
            }
            case QAccessible::Value:
                return Box()->ShownText();
            default:
                return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->ListVisible();
        s.collapsed = !Box()->ListVisible();
        return s;
    }

    // The list counts as a child whether it is open or closed; the state() flags tell which.
    int childCount() const override { return Box()->ListView() ? 1 : 0; }

    QAccessibleInterface* child(int index) const override {
        if (index != 0 || !Box()->ListView()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(Box()->ListView());
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && Box()->ListView() && child->object() == Box()->ListView() ? 0 : -1;
    }

private:
    // The cast holds because LookupAccessibleFactory creates this interface for a LookupBoxWidget
    // and for no other class.
    LookupBoxWidget* Box() const { return static_cast<LookupBoxWidget*>(widget()); }
};

QAccessibleInterface* LookupAccessibleFactory(const QString& className, QObject* object) {
    (void)className;
    // LookupBoxWidget declares no Q_OBJECT, so className cannot tell it from a plain QWidget and
    // the C++ type is tested instead. For other objects the null result lets Qt go on to its other
    // factories.
    if (auto* box = dynamic_cast<LookupBoxWidget*>(object)) {
        return new LookupBoxAccessible(box);
    }
    return nullptr;
}

}  // namespace detail

namespace {

// The number of characters of a UTF-8 text.
int Utf8Length(const std::string& text) {
    // Counts the bytes that are not continuation bytes (10xxxxxx). For example, E4 B8 AD 61 is a
    // three-byte character followed by "a": B8 and AD are skipped and the result is 2.
    int count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// No modifier held. The keypad flag is masked out first, so that the arrows of the numeric keypad
// work like the others; Shift still makes a key not plain.
bool PlainKey(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Alt and nothing else, keypad flag aside: Ctrl+Alt+Down does not count.
bool AltKey(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// A key that types text: no Ctrl, Alt or Meta held, and printable characters, not a control key.
bool TypesCharacters(const QKeyEvent* key) {
    // Shift is left out of the test on purpose, since it takes part in typing capitals and many
    // signs.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    // Looks at the first character alone; TypeCharacters later drops control characters one by
    // one.
    return !key->text().isEmpty() && key->text().at(0).unicode() >= 0x20 &&
           key->text().at(0).unicode() != 0x7F;
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}

std::chrono::milliseconds SteadyNow() {
    // A steady clock does not jump when the system time is set, so the pause measured between two
    // typed characters stays true.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

// The link to the list data set (ListSource). Its buffer count is 1 while the list is closed and
// the rows the list shows while it is open.
class TDBLookupComboBox::ListLink : public db::TDataLink {
public:
    explicit ListLink(TDBLookupComboBox& box) : box_(box) {}

protected:
    void ActiveChanged() override { box_.ListLinkActiveChanged(); }
    // A changed layout is handled like a new opening, because the TField pointers kept by the box
    // may no longer be the data set's fields and have to be looked up again.
    void LayoutChanged() override { box_.ListLinkActiveChanged(); }
    void DataSetChanged() override { box_.ListLinkDataChanged(); }
    void DataSetScrolled(int) override { box_.ListLinkDataChanged(); }
    void RecordChanged(db::TField*) override { box_.ListLinkDataChanged(); }

private:
    TDBLookupComboBox& box_;
};

// The link to the record whose DataField holds the key (DataSource), when one is set.
class TDBLookupComboBox::FieldLink : public db::TDataLink {
public:
    explicit FieldLink(TDBLookupComboBox& box) : box_(box) {}

protected:
    void ActiveChanged() override {
        // The field is looked up first, since FieldLinkChanged reads the key through masterField_;
        // in the other order it would use the field of the previous opening.
        box_.ResolveMasterField();
        box_.FieldLinkChanged(nullptr);
    }
    void LayoutChanged() override { ActiveChanged(); }
    void DataSetChanged() override { box_.FieldLinkChanged(nullptr); }
    void DataSetScrolled(int) override { box_.FieldLinkChanged(nullptr); }
    void RecordChanged(db::TField* field) override { box_.FieldLinkChanged(field); }

private:
    TDBLookupComboBox& box_;
};

TDBLookupComboBox::TDBLookupComboBox(base::TComponent* owner)
    : TWinControl(owner, new detail::LookupBoxWidget),
      listLink_(std::make_unique<ListLink>(*this)),
      fieldLink_(std::make_unique<FieldLink>(*this)),
      model_(std::make_unique<detail::LookupListModel>()),
      clock_(SteadyNow) {
    // The initializer of a function's static runs once, so the factory is installed with the first
    // box and serves all later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(detail::LookupAccessibleFactory);
        return true;
    }();
    (void)accessibleInstalled;

    // Without this attribute Qt sends a plain widget no input method events, and FilterEvent would
    // see no composed text.
    Widget()->setAttribute(Qt::WA_InputMethodEnabled);
    // A window of its own, yet a child of the box's widget, which therefore deletes it, along with
    // the layout and view inside it.
    popup_ = new QFrame(Widget(), Qt::Popup);
    popup_->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup_->setLineWidth(1);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QListView(popup_);
    view->setFrameShape(QFrame::NoFrame);
    // The view holds just the link's window of records, sized to fit, so it has nothing to scroll.
    // Moving through the list means moving the data set, which refills these rows.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setUniformItemSizes(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setModel(model_.get());
    layout->addWidget(view);
    view_ = view;
    Box()->SetListView(view_);
    // The callback is called from Qt's accessibility code, so errors from the data set are caught
    // by SafeCall here instead of passing through Qt.
    Box()->SetToggleList([this] {
        Application().SafeCall([this] {
            if (listVisible_) {
                CloseUp(false);
            } else {
                DropDown();
            }
        });
    });

    // FilterEvent tells these four apart by the watched object. The viewport is watched besides
    // the view because an item view receives its mouse events there.
    WatchEvents(Widget());
    WatchEvents(popup_);
    WatchEvents(view_);
    WatchEvents(view_->viewport());
}

TDBLookupComboBox::~TDBLookupComboBox() {
    // The links go first: a link destroyed reports to no one, and the data sets stop reaching
    // this half-destroyed box.
    listLink_.reset();
    fieldLink_.reset();
    // Set for good: the Hide event caused by the next line must not lead PopupHidden into CloseUp,
    // which would use the list link already destroyed above.
    hidingPopup_ = true;
    popup_->hide();
    // The view goes later, with the box's widget: it must not read the model that goes now.
    view_->setModel(nullptr);
    model_.reset();
}

// The cast holds because the constructor gives TWinControl a LookupBoxWidget.
detail::LookupBoxWidget* TDBLookupComboBox::Box() const {
    return static_cast<detail::LookupBoxWidget*>(Widget());
}

db::TDataSet* TDBLookupComboBox::ListDataSet() const {
    return listLink_->DataSet();
}

// ---------------------------------------------------------------- properties

db::TDataSource* TDBLookupComboBox::ListSource() const {
    return listLink_->DataSource();
}

void TDBLookupComboBox::SetListSource(db::TDataSource* source) {
    listLink_->SetDataSource(source);
}

void TDBLookupComboBox::SetKeyField(std::string name) {
    // The fields are looked up again after each name, so the properties may be set in either
    // order: with no key name ResolveFields finds nothing and raises nothing, and with a key name
    // alone the key field serves as the list field.
    keyFieldName_ = std::move(name);
    ListLinkActiveChanged();
}

void TDBLookupComboBox::SetListField(std::string name) {
    listFieldName_ = std::move(name);
    ListLinkActiveChanged();
}

void TDBLookupComboBox::SetDropDownRows(int rows) {
    // At least 1, because DropDown uses this as the upper bound of a clamp whose lower bound is 1.
    // An open list keeps its size; the new value counts from the next opening.
    dropDownRows_ = std::max(rows, 1);
}

bool TDBLookupComboBox::ListActive() const {
    // The condition under which the list can be used. ResolveFields sets both fields or neither,
    // and callers test this before they touch ListDataSet() or the fields.
    return listLink_->Active() && keyField_ && listField_;
}

db::TDataSource* TDBLookupComboBox::DataSource() const {
    return fieldLink_->DataSource();
}

void TDBLookupComboBox::SetDataSource(db::TDataSource* source) {
    fieldLink_->SetDataSource(source);
}

void TDBLookupComboBox::SetDataField(std::string name) {
    dataFieldName_ = std::move(name);
    ResolveMasterField();
    FieldLinkChanged(nullptr);
}

void TDBLookupComboBox::SetClock(Clock clock) {
    clock_ = clock ? std::move(clock) : Clock(SteadyNow);
}

// ---------------------------------------------------------------- the links

void TDBLookupComboBox::ResolveFields() {
    // Both pointers are cleared before anything can return or throw, and set again only when both
    // fields were found. No failure can leave a pointer into an earlier field set, or one field
    // without the other.
    keyField_ = nullptr;
    listField_ = nullptr;
    if (!listLink_->Active() || keyFieldName_.empty()) {
        return;
    }
    db::TDataSet* dataSet = ListDataSet();
    // Without a ListField the list shows the key itself.
    const std::string& listName = listFieldName_.empty() ? keyFieldName_ : listFieldName_;
    db::TField* key = dataSet->FindField(keyFieldName_);
    db::TField* list = dataSet->FindField(listName);
    if (!key || !list) {
        // Names the missing field; if both are missing, the key field is the one reported.
        throw base::EDatabaseError(Name() + ": Field '" + (key ? listName : keyFieldName_) +
                                   "' not found");
    }
    keyField_ = key;
    listField_ = list;
}

void TDBLookupComboBox::ListLinkActiveChanged() {
    // Reported from inside the data set's own opening or closing: an error here is shown, never
    // thrown back into it.
    Application().SafeCall([this] {
        try {
            ResolveFields();
        } catch (...) {
            // With no fields left the box must not stay open or show a text from before, so it is
            // closed and emptied first; then the error goes on to SafeCall, which shows it.
            keyField_ = nullptr;
            listField_ = nullptr;
            if (listVisible_) {
                CloseUp(false);
            }
            SetShownText("");
            throw;
        }
        // The data set was closed, or its fields are gone, under an open list.
        if (!ListActive() && listVisible_) {
            CloseUp(false);
        }
        // The key outlives the closing and opening of the list data set: keyValue_ is kept, and
        // here its text is looked up anew, or blanked while the list is inactive.
        KeyValueChanged();
    });
}

void TDBLookupComboBox::ListLinkDataChanged() {
    // A closed list needs no rows, as ShowPopup reads them afresh. The shown text is not touched
    // either: it follows the key, not the list data set's current record.
    if (listVisible_) {
        RefreshList();
    }
}

void TDBLookupComboBox::ResolveMasterField() {
    masterField_ = nullptr;
    if (!fieldLink_->Active() || dataFieldName_.empty()) {
        return;
    }
    masterField_ = fieldLink_->DataSet()->FindField(dataFieldName_);
    // Shown, not thrown, so that the caller goes on: FieldLinkChanged then finds masterField_ null
    // and takes a Null key, which empties the box.
    if (!masterField_) {
        base::ShowException(
            base::EDatabaseError(Name() + ": Field '" + dataFieldName_ + "' not found"));
    }
}

void TDBLookupComboBox::FieldLinkChanged(db::TField* field) {
    // Without a DataSource the key belongs to SetKeyValue and the user's choice; going on would
    // overwrite it with Null.
    if (!fieldLink_->DataSource()) {
        return;
    }
    // A null field means that the whole record may have changed. A change to some other field of
    // the record does not concern the key.
    if (field && field != masterField_) {
        return;
    }
    Application().SafeCall(
        [this] { TakeKey(masterField_ ? masterField_->Value() : base::Variant::Null()); });
}

// ---------------------------------------------------------------- the key and the text

bool TDBLookupComboBox::LocateKey() {
    // Looks the key up in the list data set and, when found, leaves that data set on its record;
    // callers rely on this move. A Null or empty key means that nothing is chosen, so it is not
    // searched for.
    if (!ListActive() || keyValue_.IsNull() || keyValue_.IsEmpty()) {
        return false;
    }
    return ListDataSet()->Locate(keyField_->FieldName(), {keyValue_});
}

void TDBLookupComboBox::KeyValueChanged() {
    // The display text can be read from listField_ because LocateKey has just made the matching
    // record current. A key with no matching record blanks the text, but keyValue_ keeps it.
    if (ListActive() && LocateKey()) {
        SetShownText(listField_->DisplayText());
    } else {
        SetShownText("");
    }
}

void TDBLookupComboBox::TakeKey(const base::Variant& key) {
    keyValue_ = key;
    KeyValueChanged();
}

void TDBLookupComboBox::SetKeyValue(const base::Variant& key) {
    TakeKey(key);
}

// The way by which a choice of the user becomes the key. Unbound, the box takes the key directly;
// bound, if the field is missing or the record refuses to be edited, nothing changes and the box
// goes on showing the old key.
void TDBLookupComboBox::SelectKeyValue(const base::Variant& key) {
    if (!fieldLink_->DataSource()) {
        TakeKey(key);
        return;
    }
    // Bound to a field: the key is written there, and comes back through the field link.
    if (masterField_ && fieldLink_->Edit()) {
        masterField_->SetValue(key);
    }
}

// Asks without side effects: unlike SelectKeyValue it does not put the bound record into edit
// mode.
bool TDBLookupComboBox::CanModify() const {
    if (!ListActive()) {
        return false;
    }
    if (!fieldLink_->DataSource()) {
        return true;
    }
    return masterField_ && masterField_->CanModify();
}

void TDBLookupComboBox::SetShownText(const std::string& text) {
    // Compared before text_ is overwritten, so that a screen reader is not told of a text that
    // stayed the same.
    const bool changed = text != text_;
    text_ = text;
    Box()->SetShownText(QString::fromStdString(text_));
    if (changed && QAccessible::isActive()) {
        QAccessibleValueChangeEvent valueChanged(Widget(), QString::fromStdString(text_));
        QAccessible::updateAccessibility(&valueChanged);
        // LookupBoxAccessible gives the shown text as its name too when no accessible name is set,
        // so the name is reported along with the value.
        QAccessibleEvent nameChanged(Widget(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
}

// ---------------------------------------------------------------- the list

void TDBLookupComboBox::DropDown() {
    if (listVisible_ || !ListActive()) {
        return;
    }
    db::TDataSet* dataSet = ListDataSet();
    const std::int64_t records = dataSet->RecordCount();
    // As many rows as there are records, within 1 and DropDownRows. With DropDownRows at 7, 3
    // records give 3 rows, 100 give 7, and none gives a single blank row. The clamp is done in 64
    // bits, before the count is narrowed to int.
    const int rows = static_cast<int>(std::clamp<std::int64_t>(records, 1, dropDownRows_));
    // The window is widened before the key is located, so that it is filled around the right
    // record. listVisible_ is still false, so the data set's reports in between are ignored and
    // ShowPopup reads the rows once.
    listLink_->SetBufferCount(rows);
    if (!LocateKey()) {
        dataSet->First();
    }
    ShowPopup();
}

// Closes the list, and with accept takes the key of the list data set's current record. Without
// accept the data set stays where browsing left it, while the key and the shown text are
// unchanged. Calling it with the list closed does nothing, so event handlers need not check.
void TDBLookupComboBox::CloseUp(bool accept) {
    if (!listVisible_) {
        return;
    }
    // Cleared before the popup is hidden and the window narrowed: events and data set reports
    // caused by those steps then find the list closed, and neither close it a second time nor
    // refill its rows.
    listVisible_ = false;
    tracking_ = false;
    listPressed_ = false;
    HidePopup();
    Box()->SetListVisible(false);
    listLink_->SetBufferCount(1);
    if (accept && CanModify()) {
        SelectKeyValue(keyField_->Value());
    }
}

// Serves both as the model's row height and as the unit of the popup's height, so the two agree. A
// font 15 pixels high gives rows of 16.
int TDBLookupComboBox::RowHeight() const {
    return QFontMetrics(Widget()->font()).height() + 1;
}

void TDBLookupComboBox::ShowPopup() {
    listVisible_ = true;
    tracking_ = false;
    listPressed_ = false;
    popup_->setFont(Widget()->font());
    // Undoes what PopupMouse may have set when a press on the box closed the list the last time.
    popup_->setAttribute(Qt::WA_NoMouseReplay, false);
    const int frame = popup_->frameWidth();
    // As wide as the box, and high enough for the whole window of records: 7 rows of 16 pixels and
    // a frame of 1 make 114.
    const QSize size(Widget()->width(), listLink_->BufferCount() * RowHeight() + 2 * frame);
    QPoint place = Widget()->mapToGlobal(QPoint(0, Widget()->height()));
    if (QScreen* screen = Widget()->screen()) {
        const QRect available = screen->availableGeometry();
        const QPoint above = Widget()->mapToGlobal(QPoint(0, -size.height()));
        // QRect::bottom() is the last row of pixels inside, hence the + 1. With the screen's area
        // from 0 to 1079, a box at 1000 that is 21 high and a popup of 114, below would end at
        // 1135, past 1080, while above starts at 886, so it goes above. If neither side has room,
        // it stays below.
        if (place.y() + size.height() > available.bottom() + 1 && above.y() >= available.top()) {
            place = above;
        }
    }
    popup_->setGeometry(QRect(place, size));
    // Filled before it is shown, so the popup does not appear with the rows of its last opening.
    RefreshList();
    popup_->show();
    Box()->SetListVisible(true);
}

void TDBLookupComboBox::HidePopup() {
    if (!popup_->isVisible()) {
        return;
    }
    // Marks the hiding as the box's own, so that the Hide event it causes is not taken by
    // PopupHidden for a closing by the window system.
    hidingPopup_ = true;
    popup_->hide();
    hidingPopup_ = false;
}

void TDBLookupComboBox::PopupHidden() {
    // The window system closed the popup (the window lost the activation, a click elsewhere):
    // the list closes without accepting.
    if (hidingPopup_ || !listVisible_) {
        return;
    }
    CloseUp(false);
}

// Copies the link's window of records into the model and marks the current one. Values are read by
// buffer number, so the data set does not move and no new report comes back here.
void TDBLookupComboBox::RefreshList() {
    std::vector<std::string> rows;
    int current = -1;
    if (ListActive()) {
        db::TDataSet* dataSet = ListDataSet();
        const int count = listLink_->RecordCount();
        const int first = listLink_->FirstRecord();
        for (int row = 0; row < count; ++row) {
            // The link's window may start inside a larger set of buffers: with a first record of 3
            // and a count of 7, rows 0 to 6 come from buffers 3 to 9.
            rows.push_back(base::VarToStr(dataSet->BufferValue(first + row, *listField_)));
        }
        if (count > 0) {
            current = std::clamp(listLink_->ActiveRecord(), 0, count - 1);
        }
    }
    // The rows go in before the current index is set, since an index for a new row would be
    // invalid in the old model and a reset would clear it.
    model_->SetRows(std::move(rows), RowHeight());
    if (current >= 0) {
        view_->setCurrentIndex(model_->index(current));
    } else {
        view_->clearSelection();
        view_->setCurrentIndex(QModelIndex());
    }
}

std::string TDBLookupComboBox::Composition() const {
    return Box()->Composition().toStdString();
}

QAbstractItemView* TDBLookupComboBox::ListView() const {
    return view_;
}

int TDBLookupComboBox::ListRowCount() const {
    return static_cast<int>(model_->Rows().size());
}

std::string TDBLookupComboBox::ListRowText(int row) const {
    const auto& rows = model_->Rows();
    // A row outside the list gives an empty text, not an error.
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : "";
}

int TDBLookupComboBox::ListCurrentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// ---------------------------------------------------------------- events

bool TDBLookupComboBox::FilterEvent(QObject* watched, QEvent* event) {
    // Returning true consumes the event; false leaves it to the widget. Keys and input method
    // events are handled alike wherever they arrive, and the rest depends on the watched part.
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        return KeyPressed(static_cast<QKeyEvent*>(event), watched == Widget());
    }
    if (type == QEvent::InputMethod) {
        const auto* input = static_cast<QInputMethodEvent*>(event);
        // The composition is replaced with each event, and an event that commits text normally
        // carries an empty one, which ends the underlined display. The committed text is searched
        // like typed keys.
        Box()->SetComposition(input->preeditString());
        TypeCharacters(input->commitString());
        return true;
    }
    // Kept from the view, which would otherwise handle the wheel by itself, apart from the data
    // set's current record.
    if (type == QEvent::Wheel && watched != Widget()) {
        return true;
    }
    if (watched == Widget()) {
        if (IsMouseEvent(type)) {
            return BoxMouse(static_cast<QMouseEvent*>(event));
        }
        if (type == QEvent::FocusOut) {
            // The input method ends its composition with the focus.
            Box()->SetComposition(QString());
            // Opening the popup takes the keyboard with this reason; any other loss closes it.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                CloseUp(false);
            }
            return false;
        }
        if (type == QEvent::Hide) {
            // The popup is a window of its own, so a box that is hidden has to take its list
            // along.
            CloseUp(false);
        }
        return false;
    }
    if (watched == popup_) {
        if (IsMouseEvent(type)) {
            return PopupMouse(static_cast<QMouseEvent*>(event));
        }
        if (type == QEvent::Hide) {
            PopupHidden();
        }
        return false;
    }
    if (watched == view_->viewport()) {
        if (IsMouseEvent(type)) {
            return ListMouse(static_cast<QMouseEvent*>(event));
        }
        return false;
    }
    // What remains is the view itself: its mouse events are swallowed so that Qt's own selection
    // does not run.
    return IsMouseEvent(type);
}

// ---------------------------------------------------------------- keys

bool TDBLookupComboBox::KeyPressed(QKeyEvent* key, bool onBox) {
    // With no usable list the box has no use for keys, and they go on to whoever else handles
    // them.
    if (!ListActive()) {
        return false;
    }
    return listVisible_ ? OpenKey(key, onBox) : ClosedKey(key);
}

bool TDBLookupComboBox::ClosedKey(QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (AltKey(key)) {
                DropDown();
                return true;
            }
            // Arrows with Shift, Ctrl or other modifiers are not the box's and pass through.
            if (!PlainKey(key)) {
                return false;
            }
            StepClosed(key->key() == Qt::Key_Up ? -1 : +1);
            return true;
        case Qt::Key_Backspace:
            // Ends the search text alone; the chosen key and the shown text stay, and the next
            // character starts a new search.
            searchText_.clear();
            return true;
        case Qt::Key_Escape:
            // Also the window's to see (a cancel button).
            searchText_.clear();
            return false;
        default:
            break;
    }
    if (!TypesCharacters(key)) {
        return false;
    }
    TypeCharacters(key->text());
    return true;
}

bool TDBLookupComboBox::OpenKey(QKeyEvent* key, bool onBox) {
    db::TDataSet* dataSet = ListDataSet();
    // One row less than the window, so that a row of the old page stays in sight: 7 rows move by
    // 6. A one-row list still moves by 1.
    const int page = std::max(listLink_->BufferCount() - 1, 1);
    const int code = key->key();
    if ((code == Qt::Key_Up || code == Qt::Key_Down) && AltKey(key)) {
        CloseUp(true);
        return true;
    }
    switch (code) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CloseUp(true);
            return true;
        case Qt::Key_Escape:
            searchText_.clear();
            CloseUp(false);
            return true;
        case Qt::Key_Backspace:
            searchText_.clear();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // The focus moves on, which closes the list without accepting.
            CloseUp(false);
            if (onBox) {
                return false;
            }
            // The key came to the popup, but the focus moves from the box, so the box is sent a
            // copy. That copy returns through FilterEvent with the list closed: ClosedKey finds no
            // printable text in a Tab and returns false, and Qt moves the focus. sendEvent works
            // synchronously, so an event on the stack suffices.
            QKeyEvent again(QEvent::KeyPress, code, key->modifiers(), key->text());
            QApplication::sendEvent(Widget(), &again);
            return true;
        }
        default:
            break;
    }
    if (PlainKey(key)) {
        switch (code) {
            case Qt::Key_Up:
                // Browsing moves the list data set alone. Its report refills the rows through
                // ListLinkDataChanged, and the key stays as it was until the list is closed with
                // accept.
                dataSet->MoveBy(-1);
                return true;
            case Qt::Key_Down:
                dataSet->MoveBy(+1);
                return true;
            case Qt::Key_PageUp:
                dataSet->MoveBy(-page);
                return true;
            case Qt::Key_PageDown:
                dataSet->MoveBy(+page);
                return true;
            case Qt::Key_Home:
                dataSet->First();
                return true;
            case Qt::Key_End:
                dataSet->Last();
                return true;
            default:
                break;
        }
    }
    if (TypesCharacters(key)) {
        TypeCharacters(key->text());
    }
    // Nothing else reaches Qt's own handling of the list.
    return true;
}

void TDBLookupComboBox::StepClosed(int delta) {
    db::TDataSet* dataSet = ListDataSet();
    // The data set may stand elsewhere, for example after a list closed without accepting, so the
    // step starts from the key's own record. If the key is not found, either direction goes to the
    // first record.
    if (LocateKey()) {
        dataSet->MoveBy(delta);
    } else {
        dataSet->First();
    }
    SelectKeyValue(keyField_->Value());
}

void TDBLookupComboBox::TypeCharacters(const QString& text) {
    if (!ListActive()) {
        return;
    }
    // Each character is searched on its own, so text committed in one piece behaves as if typed:
    // if its second character matches nothing, the match of the first remains.
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane takes two UTF-16 units and must not be split:
        // U+20000 is D840 DC00, so the length is 2 and one character goes to the search.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        i += length;
        const char16_t first = character.at(0).unicode();
        if (first < 0x20 || first == 0x7F) {
            continue;
        }
        SearchCharacter(character.toStdString());
    }
}

// Adds a character to the incremental search and selects the record found. A character that leads
// to no match is dropped: the key and the search text stay as they were, so typing can continue
// from the last match.
void TDBLookupComboBox::SearchCharacter(const std::string& character) {
    if (!CanModify()) {
        return;
    }
    const std::chrono::milliseconds now = clock_();
    // A pause of exactly kSearchPause still continues the search. typedBefore_ keeps the first
    // character from being measured against a time that was never set.
    if (typedBefore_ && now - lastCharTime_ > kSearchPause) {
        searchText_.clear();
    }
    typedBefore_ = true;
    // Taken before the search, so a character that is refused below also restarts the pause.
    lastCharTime_ = now;
    // The limit counts characters, not bytes, so text in multi-byte scripts gets the same length.
    if (Utf8Length(searchText_) >= kSearchMaxChars) {
        return;
    }
    const std::string candidate = searchText_ + character;
    int offset = 0;
    if (!FindPrefix(candidate, offset)) {
        return;
    }
    if (offset != 0) {
        ListDataSet()->MoveBy(offset);
    }
    // A match becomes the key at once, also while the list is open. The search text is extended
    // only after that, so if the selection throws, the old text remains.
    SelectKeyValue(keyField_->Value());
    searchText_ = candidate;
}

// Finds, among the records whose list text begins with the prefix, the one that comes first in
// CompareGbk order, and gives its distance from the current record. The prefix is compared byte by
// byte, so case matters. When it returns false the offset means nothing.
bool TDBLookupComboBox::FindPrefix(const std::string& prefix, int& offsetFromCurrent) {
    db::TDataSet* dataSet = ListDataSet();
    dataSet->CheckBrowseMode();
    if (dataSet->IsEmpty()) {
        return false;
    }
    // The data set reads values only through its window of records around the current one: for
    // the search the window is widened to every record, the current one staying current, and
    // narrowed again; the controls are told once, afterwards.
    const int shown = listLink_->BufferCount();
    // The buffer count is an int, so a larger record count is cut at INT_MAX.
    const int every = static_cast<int>(std::min<std::int64_t>(dataSet->RecordCount(), INT_MAX));
    int best = -1;
    std::string bestName;
    dataSet->DisableControls();
    try {
        listLink_->SetBufferCount(std::max(every, shown));
        for (int buffer = 0; buffer < dataSet->BufferRecordCount(); ++buffer) {
            std::string name = base::VarToStr(dataSet->BufferValue(buffer, *listField_));
            if (!name.starts_with(prefix)) {
                continue;
            }
            // The strict comparison keeps the earlier record when two texts compare equal.
            if (best < 0 || base::CompareGbk(name, bestName) < 0) {
                best = buffer;
                bestName = std::move(name);
            }
        }
        // Worked out while the window is still wide, since both numbers count buffers of that
        // window: a match in buffer 12 with the current record in buffer 4 gives 8, which stays
        // right as a MoveBy distance after the narrowing.
        offsetFromCurrent = best - dataSet->ActiveBuffer();
        listLink_->SetBufferCount(shown);
    } catch (...) {
        // An error must not leave the window wide or the controls disabled, so both are restored
        // before it goes on.
        listLink_->SetBufferCount(shown);
        dataSet->EnableControls();
        throw;
    }
    dataSet->EnableControls();
    return best >= 0;
}

// ---------------------------------------------------------------- mouse

bool TDBLookupComboBox::OverList(const QPointF& globalPos) const {
    QWidget* viewport = view_->viewport();
    // A hidden viewport still has a rectangle, so visibility is tested as well; otherwise a closed
    // list could be hit.
    return viewport->isVisible() &&
           viewport->rect().contains(viewport->mapFromGlobal(globalPos).toPoint());
}

// Makes the record under the mouse the current one, by moving the data set and not the view's
// selection. The view follows through RefreshList, and the key changes only if the list is later
// closed with accept.
void TDBLookupComboBox::SelectRowAt(const QPointF& globalPos) {
    if (!listVisible_ || !ListActive() || !OverList(globalPos)) {
        return;
    }
    const int count = listLink_->RecordCount();
    if (count == 0) {
        return;
    }
    const QPoint local = view_->viewport()->mapFromGlobal(globalPos).toPoint();
    const QModelIndex index = view_->indexAt(local);
    // The blank space below the last row counts as the last row.
    const int row = index.isValid() ? index.row() : count - 1;
    // The move is relative to the current record: row 5 with the current record in row 2 moves by
    // 3, row 0 by -2.
    const int delta = std::min(row, count - 1) - listLink_->ActiveRecord();
    if (delta != 0) {
        ListDataSet()->MoveBy(delta);
    }
}

// Lets one held press open the list and choose from it. tracking_ means that the press on the box
// opened the list; once the mouse reaches the list it becomes listPressed_, as if pressed there.
// Dragged off again, the last row reached stays current.
bool TDBLookupComboBox::MouseMoved(QMouseEvent* mouse) {
    if (!(mouse->buttons() & Qt::LeftButton)) {
        return true;
    }
    if ((tracking_ || listPressed_) && OverList(mouse->globalPosition())) {
        tracking_ = false;
        listPressed_ = true;
        SelectRowAt(mouse->globalPosition());
    }
    return true;
}

bool TDBLookupComboBox::MouseReleased(QMouseEvent* mouse) {
    if (mouse->button() != Qt::LeftButton) {
        return true;
    }
    if (listPressed_) {
        listPressed_ = false;
        // Released over the list, the press accepts the current record; released elsewhere, it
        // closes the list without accepting.
        CloseUp(OverList(mouse->globalPosition()));
    }
    // The release of the press that opened the list leaves it open.
    tracking_ = false;
    return true;
}

// A double click counts as a press, so that the second of two quick clicks closes the list that
// the first one opened.
bool TDBLookupComboBox::BoxMouse(QMouseEvent* mouse) {
    switch (mouse->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (mouse->button() != Qt::LeftButton) {
                return true;
            }
            if (listVisible_) {
                CloseUp(false);
                return true;
            }
            DropDown();
            // DropDown does nothing when the list is not active, so tracking starts only if it
            // really opened.
            tracking_ = listVisible_;
            return true;
        case QEvent::MouseMove:
            return MouseMoved(mouse);
        case QEvent::MouseButtonRelease:
            return MouseReleased(mouse);
        default:
            return false;
    }
}

bool TDBLookupComboBox::ListMouse(QMouseEvent* mouse) {
    switch (mouse->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (mouse->button() != Qt::LeftButton) {
                return true;
            }
            // A press made on the list itself replaces any tracking left from the box, and its
            // release then decides in MouseReleased.
            tracking_ = false;
            listPressed_ = true;
            SelectRowAt(mouse->globalPosition());
            return true;
        case QEvent::MouseMove:
            return MouseMoved(mouse);
        case QEvent::MouseButtonRelease:
            return MouseReleased(mouse);
        default:
            return true;
    }
}

bool TDBLookupComboBox::PopupMouse(QMouseEvent* mouse) {
    switch (mouse->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // A press on the popup's own area, such as its frame, is swallowed and leaves the list
            // open.
            if (popup_->rect().contains(mouse->position().toPoint())) {
                return true;
            }
            // A press outside closes the list without accepting. Qt then hands the press on to
            // the widget under it, except to this box, whose press would open the list again.
            const QPoint onBox = Widget()->mapFromGlobal(mouse->globalPosition()).toPoint();
            popup_->setAttribute(Qt::WA_NoMouseReplay, Widget()->rect().contains(onBox));
            CloseUp(false);
            return true;
        }
        case QEvent::MouseMove:
            return MouseMoved(mouse);
        case QEvent::MouseButtonRelease:
            return MouseReleased(mouse);
        default:
            return true;
    }
}

// ---------------------------------------------------------------- registration

void TDBLookupComboBox::Register() {
    auto& info = base::ClassRegistry::Instance().Register(
        "TDBLookupComboBox", "TWinControl", [](base::TComponent* owner) {
            return std::unique_ptr<base::TComponent>(new TDBLookupComboBox(owner));
        });
    // A loaded form sets its values through the same setters as code does, so the limits and the
    // repeated field lookups described there hold for it too.
    AddProperties(info, {
                            {"ListSource", props::Reference(&TDBLookupComboBox::SetListSource)},
                            {"KeyField", props::Value(&TDBLookupComboBox::SetKeyField)},
                            {"ListField", props::Value(&TDBLookupComboBox::SetListField)},
                            {"DataSource", props::Reference(&TDBLookupComboBox::SetDataSource)},
                            {"DataField", props::Value(&TDBLookupComboBox::SetDataField)},
                            {"DropDownRows", props::Value(&TDBLookupComboBox::SetDropDownRows)},
                        });
}

}  // namespace forms
