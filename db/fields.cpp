// Field values, conversions and validation.
#include "db/fields.h"

#include "base/convert.h"
#include "base/format.h"
#include "base/value_kinds.h"
#include "db/dataset.h"

namespace db {

namespace {

// What a text that does not convert to the field's kind raises: the text, then the display label.
constexpr const char* kNotValidIntegerFor = "'%s' is not a valid integer value for field '%s'";
constexpr const char* kNotValidFloatFor = "'%s' is not a valid floating point value for field '%s'";
constexpr const char* kNotValidCurrencyFor = "'%s' is not a valid currency value for field '%s'";
constexpr const char* kNotValidDateTimeFor =
    "'%s' is not a valid date and time value for field '%s'";
constexpr const char* kNotValidBooleanFor = "'%s' is not a valid boolean value for field '%s'";

// Judges one typed character, not the text. "1-2" passes character by character and is refused
// only when SetAsString converts it.
bool IsIntegerChar(char32_t c) {
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

// Raises the conversion error. Being [[noreturn]], it lets the callers dereference their optional
// right after the check without an else branch; if it ever returned, they would read an empty
// optional.
[[noreturn]] void NotValid(const char* pattern, const std::string& text, const TField& field) {
    throw base::EDatabaseError(base::Format(pattern, {text, field.DisplayLabel()}));
}

}  // namespace

// Maps each provider type to one field type. Provider text always becomes ftWideString, so
// ftString and ftFixedChar never come from here.
TFieldType FieldTypeOf(provider::ColumnType type) {
    switch (type) {
        case provider::ColumnType::Text:
            return TFieldType::ftWideString;
        case provider::ColumnType::SmallInt:
            return TFieldType::ftSmallint;
        case provider::ColumnType::Integer:
            return TFieldType::ftInteger;
        case provider::ColumnType::Double:
            return TFieldType::ftFloat;
        case provider::ColumnType::Currency:
            return TFieldType::ftCurrency;
        case provider::ColumnType::DateTime:
            return TFieldType::ftDateTime;
        case provider::ColumnType::Boolean:
            return TFieldType::ftBoolean;
        case provider::ColumnType::Memo:
            return TFieldType::ftWideMemo;
    }
    // Reached only by a value outside the enumeration. With no default case in the switch, a
    // compiler that warns about unhandled enumerators can point out a newly added column type.
    return TFieldType::ftUnknown;
}

const char* FieldTypeName(TFieldType type) {
    switch (type) {
        case TFieldType::ftUnknown:
            return "Unknown";
        case TFieldType::ftWideString:
            return "WideString";
        case TFieldType::ftSmallint:
            return "Smallint";
        case TFieldType::ftInteger:
            return "Integer";
        case TFieldType::ftFloat:
            return "Float";
        case TFieldType::ftCurrency:
            return "Currency";
        case TFieldType::ftDateTime:
            return "DateTime";
        case TFieldType::ftBoolean:
            return "Boolean";
        case TFieldType::ftWideMemo:
            return "WideMemo";
        case TFieldType::ftFixedChar:
            return "FixedChar";
        case TFieldType::ftString:
            return "String";
    }
    return "Unknown";
}

TField::TField(base::TComponent* owner, TFieldType type) : base::TComponent(owner), type_(type) {}

// The name follows the data type, not the C++ class: a TFloatField made with ftCurrency answers
// "TCurrencyField".
std::string TField::ClassName() const {
    switch (type_) {
        case TFieldType::ftWideString:
            return "TWideStringField";
        case TFieldType::ftSmallint:
            return "TSmallintField";
        case TFieldType::ftInteger:
            return "TIntegerField";
        case TFieldType::ftFloat:
            return "TFloatField";
        case TFieldType::ftCurrency:
            return "TCurrencyField";
        case TFieldType::ftDateTime:
            return "TDateTimeField";
        case TFieldType::ftBoolean:
            return "TBooleanField";
        case TFieldType::ftWideMemo:
            return "TWideMemoField";
        default:
            return "TField";
    }
}

// Leaves the data set so that it keeps no pointer to a destroyed field. This also runs for a field
// attached with SetDataSetUnlisted while its back pointer is still set.
TField::~TField() {
    if (dataSet_) {
        dataSet_->RemoveField(this);
    }
}

void TField::SetFieldName(std::string name) {
    // The new name is stored before the data set drops its lookup, so a lookup built afterwards
    // finds the field under that name and not the old one.
    fieldName_ = std::move(name);
    if (dataSet_) {
        dataSet_->ForgetFieldLookup();
    }
}

void TField::SetDataSet(TDataSet* dataSet) {
    // Setting the same data set again does nothing, which spares the field a removal and a new
    // entry in the list.
    if (dataSet_ == dataSet) {
        return;
    }
    if (dataSet_) {
        dataSet_->RemoveField(this);
    }
    // The pointer is switched between leaving the old data set and joining the new one, so the
    // field already points at the new one when AddDeclaredField runs. With null the field just
    // ends up detached.
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddDeclaredField(this);
    }
}

// The cast is checked before anything changes, so a parent of another class raises and leaves the
// field where it was.
void TField::SetParentComponent(base::TComponent* parent) {
    auto* ds = dynamic_cast<TDataSet*>(parent);
    if (!ds) {
        throw base::EReadError("Field " + Name() + " must be nested under a data set");
    }
    SetDataSet(ds);
}

// Searches the list on each call, so the result follows changes of order. It is -1 without a data
// set and also for a field that has one but is not in its list.
int TField::Index() const {
    if (!dataSet_) {
        return -1;
    }
    const auto& f = dataSet_->Fields();
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TField::DisplayWidth() const {
    switch (type_) {
        case TFieldType::ftWideString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftString:
            // A text field without a size gets 20 characters; with Size 50 it gets 50.
            return size_ > 0 ? size_ : 20;
        case TFieldType::ftSmallint:
            return 6;
        case TFieldType::ftInteger:
            return 10;
        case TFieldType::ftDateTime:
            return 18;
        case TFieldType::ftBoolean:
            return 5;
        case TFieldType::ftWideMemo:
            return 10;
        default:
            return 10;
    }
}

base::Variant TField::Value() const {
    // This test comes before the one for the data set, and the order matters: the other readers,
    // IsNull and DisplayText included, go through Value(), so a handler sees the candidate value
    // whichever of them it uses.
    if (validating_) {
        return *validating_;
    }
    if (!dataSet_) {
        throw base::EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    }
    return dataSet_->ReadFieldValue(*this);
}

std::string TField::AsString() const {
    return base::VarToStr(Value());
}

std::int32_t TField::AsInteger() const {
    base::Variant v = Value();
    // Both kinds of missing value are caught before the conversion, so v.AsInteger() only sees a
    // variant that holds something.
    if (v.IsNull() || v.IsEmpty()) {
        return 0;
    }
    return v.AsInteger();
}

double TField::AsFloat() const {
    base::Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) {
        return 0;
    }
    return v.AsDouble();
}

bool TField::AsBoolean() const {
    base::Variant v = Value();
    if (v.IsNull() || v.IsEmpty()) {
        return false;
    }
    return v.AsBoolean();
}

std::string TField::DisplayText() const {
    return AsString();
}

// Does not look at the value under validation, so an OnValidate handler can compare OldValue()
// with Value(). Unlike Value(), it gives an empty variant instead of raising when there is no data
// set.
base::Variant TField::OldValue() const {
    if (!dataSet_) {
        return {};
    }
    return dataSet_->ReadOldValue(*this);
}

// The setters of all field classes end here, and from here the value goes to the data set, which
// calls back into Validate before storing it.
void TField::SetValue(const base::Variant& value) {
    if (!dataSet_) {
        throw base::EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    }
    // A number set into a currency field is taken to four decimals here, where its range is
    // known, so that no amount beyond it is ever held.
    if (type_ == TFieldType::ftCurrency && value.IsNumeric() &&
        value.Type() != base::VarType::Currency) {
        // Only a number that is not yet Currency is converted. Null from Clear() passes by, and so
        // does the amount TFloatField::SetAsString has already made from text, which is not
        // converted a second time.
        auto amount = base::CurrencyOfDouble(value.AsDouble());
        if (!amount) {
            NotValid(kNotValidCurrencyFor, value.AsString(), *this);
        }
        dataSet_->WriteFieldValue(*this, base::Variant(*amount));
        return;
    }
    dataSet_->WriteFieldValue(*this, value);
}

void TField::SetAsString(const std::string& text) {
    // An empty text is written as null, not as an empty string, so clearing an edit box empties
    // the field.
    if (text.empty()) {
        Clear();
    } else {
        SetValue(base::Variant(text));
    }
}

void TField::SetAsInteger(std::int32_t value) {
    SetValue(base::Variant(value));
}

bool TField::IsValidChar(char32_t c) const {
    // Refuses the control characters below the space, such as tab (9) and carriage return (13).
    return c >= 0x20;
}

bool TField::CanModify() const {
    // The null test has to stand before the call on the data set; a field without one is simply
    // not modifiable.
    return !readOnly_ && dataSet_ && dataSet_->CanModify();
}

void TField::FocusControl() {
    if (dataSet_) {
        dataSet_->NotifyFocusControl(*this);
    }
}

// A handler rejects the value by throwing: the exception passes through to the caller, so the
// write does not go on. Without a handler every value is accepted.
void TField::Validate(const base::Variant& value) {
    if (!OnValidate) {
        return;
    }
    validating_ = value;
    try {
        OnValidate(*this);
    } catch (...) {
        // The candidate must be dropped on the failing path too. Otherwise Value() would go on
        // returning the rejected value instead of the one in the record.
        validating_.reset();
        throw;
    }
    validating_.reset();
}

// Both limits are allowed values. A double holds every 32-bit integer exactly, so comparing whole
// numbers this way loses nothing.
void TField::CheckRange(double value, double min, double max) const {
    if (value < min || value > max) {
        throw base::EDatabaseError(
            base::Format("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                         {value, DisplayLabel(), min, max}));
    }
}

void TSmallintField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    auto v = base::TryStrToInt(text);
    if (!v) {
        NotValid(kNotValidIntegerFor, text, *this);
    }
    // Goes through SetAsInteger for its range check. "70000" is a valid integer text, so it raises
    // the range message and not the one about an invalid integer.
    SetAsInteger(*v);
}

void TSmallintField::SetAsInteger(std::int32_t value) {
    // Has to run before the cast to 16 bits, which would turn 70000 into 4464 without any error.
    CheckRange(value, static_cast<double>(base::kSmallintRange.min),
               static_cast<double>(base::kSmallintRange.max));
    SetValue(base::Variant(static_cast<std::int16_t>(value)));
}

bool TSmallintField::IsValidChar(char32_t c) const {
    return IsIntegerChar(c);
}

void TIntegerField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    auto v = base::TryStrToInt(text);
    if (!v) {
        NotValid(kNotValidIntegerFor, text, *this);
    }
    SetValue(base::Variant(*v));
}

bool TIntegerField::IsValidChar(char32_t c) const {
    return IsIntegerChar(c);
}

void TFloatField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    // One class serves both types. Currency text is converted directly to an amount instead of
    // going through a double, so no binary rounding gets in.
    if (DataType() == TFieldType::ftCurrency) {
        auto amount = base::TextToCurrency(text);
        if (!amount) {
            NotValid(kNotValidCurrencyFor, text, *this);
        }
        SetValue(base::Variant(*amount));
        return;
    }
    auto v = base::TryStrToFloat(text);
    if (!v) {
        NotValid(kNotValidFloatFor, text, *this);
    }
    SetValue(base::Variant(*v));
}

bool TFloatField::IsValidChar(char32_t c) const {
    // The exponent letter is allowed for input such as 1e3. The decimal separator is asked for on
    // each call, so a changed setting takes effect at once.
    return IsIntegerChar(c) || c == 'e' || c == 'E' ||
           c == static_cast<char32_t>(base::DecimalSeparator());
}

void TDateTimeField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    auto days = base::TextToDateTime(text);
    if (!days) {
        NotValid(kNotValidDateTimeFor, text, *this);
    }
    // Wrapping the day count in DateTime makes the variant a date; the bare number would be stored
    // as a plain float.
    SetValue(base::Variant(base::DateTime{*days}));
}

void TBooleanField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    // This class keeps the base IsValidChar, so any printable character can be typed and a wrong
    // word is caught only here.
    auto v = base::TextToBoolean(text);
    if (!v) {
        NotValid(kNotValidBooleanFor, text, *this);
    }
    SetValue(base::Variant(*v));
}

std::string TWideMemoField::DisplayText() const {
    // The case of the word tells the user whether there is content: lower case means null. Only
    // the display is replaced; Text() still gives the full text.
    return IsNull() ? "(memo)" : "(MEMO)";
}

std::unique_ptr<TField> CreateField(base::TComponent* owner, TFieldType type) {
    switch (type) {
        case TFieldType::ftWideString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftString:
            // The requested type is not passed on, so a field asked for as ftString or ftFixedChar
            // reports ftWideString afterwards.
            return std::make_unique<TWideStringField>(owner);
        case TFieldType::ftSmallint:
            return std::make_unique<TSmallintField>(owner);
        case TFieldType::ftInteger:
            return std::make_unique<TIntegerField>(owner);
        case TFieldType::ftFloat:
            return std::make_unique<TFloatField>(owner);
        case TFieldType::ftCurrency:
            return std::make_unique<TFloatField>(owner, TFieldType::ftCurrency);
        case TFieldType::ftDateTime:
            return std::make_unique<TDateTimeField>(owner);
        case TFieldType::ftBoolean:
            return std::make_unique<TBooleanField>(owner);
        case TFieldType::ftWideMemo:
            return std::make_unique<TWideMemoField>(owner);
        case TFieldType::ftUnknown:
            break;
    }
    // An unknown type still yields a usable object: a plain TField that keeps `type` and writes
    // text unconverted.
    return std::make_unique<TField>(owner, type);
}

}  // namespace db
