// Variant: the one value type that travels between the provider, the automation objects, the
// data components and the controls. A variant is empty (never assigned), null (a database
// field without a value), a 16- or 32-bit integer, a floating point number, a currency amount
// (fixed point, four decimals), a date and time, true-or-false, a text (UTF-8), or a reference
// to an automation object.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/bytes.h"
#include "base/convert.h"

namespace base {

class Variant;

// How an automation member is called: as a method, a property read or a property write.
enum class InvokeKind { Method, PropertyGet, MethodOrGet, PropertyPut };

// An object that is called late-bound, by member name (matched regardless of case).
class IDispatch {
public:
    virtual ~IDispatch() = default;
    // Calls the member `name`. Throws EOleError with "Method '%s' not supported by automation
    // object" when the object has no such member.
    virtual Variant Invoke(const std::string& name, InvokeKind kind,
                           std::vector<Variant>& args) = 0;
};

enum class VarType {
    Empty,
    Null,
    Smallint,
    Integer,
    Double,
    Currency,
    Date,
    Boolean,
    String,
    Dispatch,
    Array
};

// Fixed point with four decimals, as the database's currency type.
struct Currency {
    std::int64_t scaled = 0;  // value times 10000
    friend auto operator<=>(const Currency&, const Currency&) = default;
};

// Days since 1899-12-30, the fraction being the time of day.
struct DateTime {
    double days = 0;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

namespace detail {

// A copy of a text. One that fits the string's own room (a condition's value, a field's name, a
// short cell) is laid there by a copy of its known length, in place, without a call: a filter
// makes a text variant for every record it tests.
inline std::string CopyText(const std::string& text) {
    const char* p = text.data();
    switch (text.size()) {
        case 0:
            return std::string();
        case 1:
            return std::string(p, 1);
        case 2:
            return std::string(p, 2);
        case 3:
            return std::string(p, 3);
        case 4:
            return std::string(p, 4);
        case 5:
            return std::string(p, 5);
        case 6:
            return std::string(p, 6);
        case 7:
            return std::string(p, 7);
        case 8:
            return std::string(p, 8);
        case 9:
            return std::string(p, 9);
        case 10:
            return std::string(p, 10);
        case 11:
            return std::string(p, 11);
        case 12:
            return std::string(p, 12);
        case 13:
            return std::string(p, 13);
        case 14:
            return std::string(p, 14);
        case 15:
            return std::string(p, 15);
        default:
            return text;
    }
}

// The text a variant holds: a std::string whose copies, and moves of a short one, go through
// CopyText.
struct VariantText {
    std::string text;

    explicit VariantText(const std::string& v) : text(CopyText(v)) {}
    explicit VariantText(std::string&& v) noexcept : text(std::move(v)) {}
    VariantText(const VariantText& other) : text(CopyText(other.text)) {}
    // A short text's bytes are copied (the string's own move copies them through a call); a
    // long one's block is taken over.
    VariantText(VariantText&& other) noexcept
        : text(other.text.size() < 16 ? CopyText(other.text) : std::move(other.text)) {}
    VariantText& operator=(const VariantText&) = default;
    VariantText& operator=(VariantText&&) noexcept = default;
    ~VariantText() = default;
    friend bool operator==(const VariantText&, const VariantText&) = default;
};

}  // namespace detail

class Variant {
public:
    Variant() = default;
    static Variant Null() { return Variant(NullTag{}); }
    Variant(std::int16_t v) : v_(v) {}
    Variant(std::int32_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(Currency v) : v_(v) {}
    Variant(DateTime v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    // A text, copied once from the caller's (a filter makes one for every record; a short one
    // is copied in place, see detail::CopyText), or taken over.
    Variant(const std::string& v) : v_(std::in_place_type<detail::VariantText>, v) {}
    Variant(std::string&& v) : v_(std::in_place_type<detail::VariantText>, std::move(v)) {}
    Variant(const char* v) : v_(std::in_place_type<detail::VariantText>, std::string(v)) {}
    Variant(std::shared_ptr<IDispatch> v) : v_(std::move(v)) {}
    // Several values read together (fields named with ";" between them).
    static Variant Array(std::vector<Variant> items);

    VarType Type() const { return static_cast<VarType>(v_.index()); }
    bool IsEmpty() const { return Type() == VarType::Empty; }
    bool IsNull() const { return Type() == VarType::Null; }
    bool IsNumeric() const;  // integer, floating point, currency or date

    // The plain conversion to text: text unchanged, numbers as the user's locale writes them,
    // empty gives the empty text; null raises EVariantError "Invalid variant type conversion".
    std::string AsString() const;
    // To a whole number: integers as they are, floating point rounded half to even, text by
    // StrToInt, true as -1; null and empty raise "Invalid variant type conversion".
    std::int32_t AsInteger() const;
    // To floating point: numbers as they are, text under the user's locale; else raises.
    double AsDouble() const;
    bool AsBoolean() const;

    std::int16_t Smallint() const { return std::get<std::int16_t>(v_); }
    std::int32_t Integer() const { return std::get<std::int32_t>(v_); }
    double Double() const { return std::get<double>(v_); }
    Currency CurrencyValue() const { return std::get<Currency>(v_); }
    DateTime Date() const { return std::get<DateTime>(v_); }
    bool Boolean() const { return std::get<bool>(v_); }
    const std::string& String() const { return std::get<detail::VariantText>(v_).text; }
    const std::shared_ptr<IDispatch>& Dispatch() const {
        return std::get<std::shared_ptr<IDispatch>>(v_);
    }
    const std::vector<Variant>& Items() const {
        return *std::get<std::shared_ptr<const std::vector<Variant>>>(v_);
    }

    // Late-bound calls on the object this variant refers to. A variant that holds no object
    // raises EOleError "Variant does not reference an automation object".
    Variant Call(const std::string& name, std::vector<Variant> args = {}) const;
    Variant Get(const std::string& name, std::vector<Variant> args = {}) const;
    void Put(const std::string& name, Variant value) const;

    // Exact equality of kind and value (used by tests and by "did the value change").
    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    explicit Variant(NullTag null) : v_(null) {}
    using Storage =
        std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double, Currency,
                     DateTime, bool, detail::VariantText, std::shared_ptr<IDispatch>,
                     std::shared_ptr<const std::vector<Variant>>>;
    Storage v_;
};

// The lenient conversion to text: null and empty give the empty text, anything else AsString().
std::string VarToStr(const Variant& v);

// Outcome of comparing two variants.
enum class VarCompare { Less, Equal, Greater };

namespace detail {

// The number a condition's text stands for, if any. A filter compares every record with the same
// text, so the last conversion is kept; it holds only for the same bytes under the same
// separator. It is kept in plain bytes (a text longer than they hold is converted every time), so
// that reading it needs no guard for a first use in the thread.
struct ConvertedCondition {
    char separator = 0;
    size_t size = SIZE_MAX;  // none yet
    char bytes[64] = {};
    bool isNumber = false;
    double number = 0;
};
extern constinit thread_local ConvertedCondition t_lastCondition;

// Converts `text` and keeps the conversion for the next call when its bytes fit.
const ConvertedCondition& ConvertCondition(const std::string& text);

// The conversion of `text`: the one kept, when it is of the same bytes under the same separator.
inline const ConvertedCondition& ConditionNumber(const std::string& text) {
    const ConvertedCondition& last = t_lastCondition;
    // The separator as DecimalSeparator reads it; before its first use the text is converted,
    // which reads it.
    const char separator = g_decimalSeparator.load(std::memory_order_relaxed);
    if (separator != 0 && separator == last.separator && text.size() == last.size &&
        SameBytes(text, std::string_view(last.bytes, last.size))) {
        return last;
    }
    return ConvertCondition(text);
}

[[noreturn]] void ThrowInvalidConversion();

inline VarCompare CompareNumberWithText(double left, const std::string& right) {
    const ConvertedCondition& r = ConditionNumber(right);
    if (!r.isNumber) {
        ThrowInvalidConversion();
    }
    return left < r.number ? VarCompare::Less
                           : (r.number < left ? VarCompare::Greater : VarCompare::Equal);
}

// CompareWithText for a text, true-or-false, a floating point number, a currency amount, a date,
// an array or an object on the left.
VarCompare CompareOtherWithText(const Variant& left, const std::string& right);

}  // namespace detail

// Compares a variant (left) with a text variant (right) as the filter condition does:
// null is less than any text; a number against the text converted under the user's locale
// (a text that is no number raises "Invalid variant type conversion"); a text byte by byte in
// the 8-bit code page; true-or-false after converting the text; an array (several fields read
// together) raises "Invalid variant operation". Null and the whole numbers (score fields) are
// compared in place, as a filter meets them on every record.
inline VarCompare CompareWithText(const Variant& left, const std::string& right) {
    switch (left.Type()) {
        case VarType::Empty:
        case VarType::Null:
            return VarCompare::Less;
        case VarType::Smallint:
            return detail::CompareNumberWithText(left.Smallint(), right);
        case VarType::Integer:
            return detail::CompareNumberWithText(left.Integer(), right);
        default:
            return detail::CompareOtherWithText(left, right);
    }
}

}  // namespace base
