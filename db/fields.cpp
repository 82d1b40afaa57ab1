// Field values, conversions and validation.
#include "db/fields.h"

#include <cmath>
#include <cstdio>

#include "base/convert.h"
#include "base/format.h"
#include "db/dataset.h"

namespace db {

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

TField::~TField() {
    if (dataSet_) {
        dataSet_->RemoveField(this);
    }
}

void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) {
        return;
    }
    if (dataSet_) {
        dataSet_->RemoveField(this);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->AddDeclaredField(this);
    }
}

void TField::SetParentComponent(base::TComponent* parent) {
    auto* ds = dynamic_cast<TDataSet*>(parent);
    if (!ds) {
        throw base::EReadError("Field " + Name() + " must be nested under a data set");
    }
    SetDataSet(ds);
}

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

base::Variant TField::OldValue() const {
    if (!dataSet_) {
        return {};
    }
    return dataSet_->ReadOldValue(*this);
}

void TField::SetValue(const base::Variant& value) {
    if (!dataSet_) {
        throw base::EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    }
    dataSet_->WriteFieldValue(*this, value);
}

void TField::SetAsString(const std::string& text) {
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
    return c >= 0x20;
}

bool TField::CanModify() const {
    return !readOnly_ && dataSet_ && dataSet_->CanModify();
}

void TField::FocusControl() {
    if (dataSet_) {
        dataSet_->NotifyFocusControl(*this);
    }
}

void TField::Validate(const base::Variant& value) {
    if (!OnValidate) {
        return;
    }
    validating_ = value;
    try {
        OnValidate(*this);
    } catch (...) {
        validating_.reset();
        throw;
    }
    validating_.reset();
}

void TField::CheckRange(double value, double min, double max) const {
    if (value < min || value > max) {
        throw base::EDatabaseError(
            base::Format("%g is not a valid value for field '%s'. The allowed range is %g to %g",
                         {value, DisplayLabel(), min, max}));
    }
}

namespace {
bool IsIntegerChar(char32_t c) {
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

[[noreturn]] void NotValid(const char* pattern, const std::string& text, const TField& field) {
    throw base::EDatabaseError(base::Format(pattern, {text, field.DisplayLabel()}));
}

}  // namespace

void TSmallintField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    auto v = base::TryStrToInt(text);
    if (!v) {
        NotValid("'%s' is not a valid integer value for field '%s'", text, *this);
    }
    SetAsInteger(*v);
}

void TSmallintField::SetAsInteger(std::int32_t value) {
    CheckRange(value, -32768, 32767);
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
        NotValid("'%s' is not a valid integer value for field '%s'", text, *this);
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
    auto v = base::TryStrToFloat(text);
    if (!v) {
        NotValid("'%s' is not a valid floating point value for field '%s'", text, *this);
    }
    if (DataType() == TFieldType::ftCurrency) {
        SetValue(
            base::Variant(base::Currency{static_cast<std::int64_t>(std::llround(*v * 10000.0))}));
    } else {
        SetValue(base::Variant(*v));
    }
}

bool TFloatField::IsValidChar(char32_t c) const {
    return IsIntegerChar(c) || c == 'e' || c == 'E' ||
           c == static_cast<char32_t>(base::DecimalSeparator());
}

namespace {
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

void TDateTimeField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    bool ok = (n == 3 || n == 5 || n == 6) && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 &&
              h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
    if (!ok) {
        throw base::EDatabaseError("'" + text + "' is not a valid date and time");
    }
    double days =
        static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) +
                            25569) +
        (h * 3600 + mi * 60 + s) / 86400.0;
    SetValue(base::Variant(base::DateTime{days}));
}

void TBooleanField::SetAsString(const std::string& text) {
    if (text.empty()) {
        Clear();
        return;
    }
    if (base::SameText(text, "true") || text == "1" || base::SameText(text, "t")) {
        SetValue(base::Variant(true));
    } else if (base::SameText(text, "false") || text == "0" || base::SameText(text, "f")) {
        SetValue(base::Variant(false));
    } else {
        throw base::EDatabaseError("'" + text + "' is not a valid boolean value for field '" +
                                   DisplayLabel() + "'");
    }
}

std::string TWideMemoField::DisplayText() const {
    return IsNull() ? "(memo)" : "(MEMO)";
}

std::unique_ptr<TField> CreateField(base::TComponent* owner, TFieldType type) {
    switch (type) {
        case TFieldType::ftWideString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftString:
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
    return std::make_unique<TField>(owner, type);
}

}  // namespace db
