// Fields: the named column objects of a data set.
//
// A field reads and writes its value through its data set, which decides which record that is
// (the current one, the record under the filter test, or a grid row being drawn). Its value is
// a variant, null when the field is empty. Writing text converts it to the field's type first
// (errors name the text and the display label), then OnValidate runs with the field reading as
// the value being written, and only then is the value stored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/component.h"
#include "base/variant.h"
#include "provider/types.h"

namespace db {

class TDataSet;
class TField;

enum class TFieldType {
    ftUnknown,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftFloat,
    ftCurrency,
    ftDateTime,
    ftBoolean,
    ftWideMemo,
    ftFixedChar,
    ftString
};

using TFieldNotifyEvent = std::function<void(TField& sender)>;

// The field type of a provider column, and the type names the messages use ("WideString", ...).
TFieldType FieldTypeOf(provider::ColumnType type);
const char* FieldTypeName(TFieldType type);

class TField : public base::TComponent {
public:
    explicit TField(base::TComponent* owner, TFieldType type);
    std::string ClassName() const override;

    TDataSet* DataSet() const { return dataSet_; }
    // Attaches the field to a data set (its field list) or detaches it (null).
    void SetDataSet(TDataSet* dataSet);
    void SetParentComponent(base::TComponent* parent) override;
    // For the fields a data set makes and owns itself: the back pointer only.
    void SetDataSetUnlisted(TDataSet* dataSet) { dataSet_ = dataSet; }
    ~TField() override;

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(std::string name);
    // The display label, the field name unless set.
    std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int Index() const;         // position among the data set's fields
    int DisplayWidth() const;  // characters the grid gives the column
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    bool Visible() const { return visible_; }
    // The column of the recordset this field is bound to (-1 while not bound).
    int ColumnIndex() const { return column_; }
    void SetColumnIndex(int column) { column_ = column; }

    // --- reading (of the record the data set says) ---
    base::Variant Value() const;
    bool IsNull() const { return Value().IsNull(); }
    // Lenient text: null gives the empty text.
    std::string AsString() const;
    // Null gives 0.
    std::int32_t AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // What a control shows: the value as text; a long text field shows "(MEMO)" or "(memo)".
    virtual std::string DisplayText() const;
    // The text an edit box edits.
    std::string Text() const { return AsString(); }
    // The stored value of the record as last read or saved; empty for a new record.
    base::Variant OldValue() const;

    // --- writing (the data set must be in edit or insert state) ---
    void SetValue(const base::Variant& value);
    // Converts the text to the field's type: an empty text empties the field; otherwise the
    // conversion errors of the class library.
    virtual void SetAsString(const std::string& text);
    void SetText(const std::string& text) { SetAsString(text); }
    virtual void SetAsInteger(std::int32_t value);
    void Clear() { SetValue(base::Variant::Null()); }

    // May this character be typed into an edit box of this field?
    virtual bool IsValidChar(char32_t c) const;
    bool CanModify() const;
    // Asks the controls to move the focus to the edit box bound to this field.
    void FocusControl();

    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;

    // While OnValidate runs, the field reads as the value being written.
    const std::optional<base::Variant>& ValidatingValue() const { return validating_; }
    // Called by the data set when a value is written: converts nothing, runs OnValidate.
    void Validate(const base::Variant& value);

protected:
    // Range check for whole-number fields; raises the class library's range message.
    void CheckRange(double value, double min, double max) const;

private:
    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    std::string displayLabel_;
    TFieldType type_;
    int size_ = 0;
    bool readOnly_ = false;
    bool visible_ = true;
    int column_ = -1;
    std::optional<base::Variant> validating_;
};

class TWideStringField : public TField {
public:
    explicit TWideStringField(base::TComponent* owner) : TField(owner, TFieldType::ftWideString) {}
};

class TSmallintField : public TField {
public:
    explicit TSmallintField(base::TComponent* owner) : TField(owner, TFieldType::ftSmallint) {}
    void SetAsString(const std::string& text) override;
    void SetAsInteger(std::int32_t value) override;
    bool IsValidChar(char32_t c) const override;
};

class TIntegerField : public TField {
public:
    explicit TIntegerField(base::TComponent* owner) : TField(owner, TFieldType::ftInteger) {}
    void SetAsString(const std::string& text) override;
    bool IsValidChar(char32_t c) const override;
};

class TFloatField : public TField {
public:
    explicit TFloatField(base::TComponent* owner, TFieldType type = TFieldType::ftFloat)
        : TField(owner, type) {}
    void SetAsString(const std::string& text) override;
    bool IsValidChar(char32_t c) const override;
};

class TDateTimeField : public TField {
public:
    explicit TDateTimeField(base::TComponent* owner) : TField(owner, TFieldType::ftDateTime) {}
    void SetAsString(const std::string& text) override;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(base::TComponent* owner) : TField(owner, TFieldType::ftBoolean) {}
    void SetAsString(const std::string& text) override;
};

class TWideMemoField : public TField {
public:
    explicit TWideMemoField(base::TComponent* owner) : TField(owner, TFieldType::ftWideMemo) {}
    std::string DisplayText() const override;
};

// A new default field for a column of this type.
std::unique_ptr<TField> CreateField(base::TComponent* owner, TFieldType type);

}  // namespace db
