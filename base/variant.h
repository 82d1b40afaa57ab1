// Variant: the one value type that travels between the provider, the automation objects, the
// data components and the controls. A variant is empty (never assigned), null (a database
// field without a value), a 16- or 32-bit integer, a floating point number, a currency amount
// (fixed point, four decimals), a date and time, true-or-false, a text (UTF-8), or a reference
// to an automation object.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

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
    // A text, copied once from the caller's (a filter makes one for every record), or taken
    // over.
    Variant(const std::string& v) : v_(v) {}
    Variant(std::string&& v) : v_(std::move(v)) {}
    Variant(const char* v) : v_(std::string(v)) {}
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
    const std::string& String() const { return std::get<std::string>(v_); }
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
    using Storage = std::variant<std::monostate, NullTag, std::int16_t, std::int32_t, double,
                                 Currency, DateTime, bool, std::string, std::shared_ptr<IDispatch>,
                                 std::shared_ptr<const std::vector<Variant>>>;
    Storage v_;
};

// The lenient conversion to text: null and empty give the empty text, anything else AsString().
std::string VarToStr(const Variant& v);

// Outcome of comparing two variants.
enum class VarCompare { Less, Equal, Greater };

// Compares a variant (left) with a text variant (right) as the filter condition does:
// null is less than any text; a number against the text converted under the user's locale
// (a text that is no number raises "Invalid variant type conversion"); a text byte by byte in
// the 8-bit code page; true-or-false after converting the text; an array (several fields read
// together) raises "Invalid variant operation".
VarCompare CompareWithText(const Variant& left, const std::string& right);

}  // namespace base
