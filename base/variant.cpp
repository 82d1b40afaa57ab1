// Variant conversions and the late-bound call helpers.
#include "base/variant.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/bytes.h"
#include "base/codepage.h"
#include "base/component.h"
#include "base/convert.h"
#include "base/exceptions.h"
#include "base/value_kinds.h"

namespace base {

namespace {

// The one exit for a failed conversion. Being [[noreturn]], it can end a value-returning function
// or a switch branch with no return after it.
[[noreturn]] void InvalidConversion() {
    throw EVariantError(msg::kInvalidVariantConversion);
}

// A date outside the calendar's range has no text; it reads as its serial number.
std::string DateToStr(DateTime dt) {
    auto text = DateTimeToText(dt.days, DateTimeStyle::Shown);
    return text ? *text : FloatToStr(dt.days);
}

std::int32_t RoundToInt(double v) {
    double r = std::nearbyint(v);  // the default rounding mode rounds half to even
    // The range is tested after rounding, because casting a double outside it to int32 is
    // undefined: 2147483647.4 rounds to 2147483647 and passes, 2147483647.5 rounds to 2147483648
    // and is refused. The test is negated so that NaN, which fails both comparisons, is refused
    // too.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) {
        InvalidConversion();
    }
    return static_cast<std::int32_t>(r);
}

}  // namespace

// The elements sit behind a shared pointer to const, so copying an array variant copies the
// pointer and the copies share one list.
Variant Variant::Array(std::vector<Variant> items) {
    Variant v;
    v.v_ = std::make_shared<const std::vector<Variant>>(std::move(items));
    return v;
}

// Arrays are compared element by element, since their shared pointers would compare by address.
// Everything else must match in kind first, so Smallint 5 and Integer 5 are unequal, and two
// object references are equal only when they point to the same object.
bool operator==(const Variant& a, const Variant& b) {
    if (a.Type() == VarType::Array && b.Type() == VarType::Array) {
        return a.Items() == b.Items();
    }
    return a.v_ == b.v_;
}

bool Variant::IsNumeric() const {
    switch (Type()) {
        case VarType::Smallint:
        case VarType::Integer:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Date:
            return true;
        default:
            return false;
    }
}

std::string Variant::AsString() const {
    switch (Type()) {
        case VarType::Empty:
            return "";
        case VarType::Smallint:
            return std::to_string(Smallint());
        case VarType::Integer:
            return std::to_string(Integer());
        case VarType::Double:
            return FloatToStr(Double());
        case VarType::Currency:
            return CurrencyToText(CurrencyValue());
        case VarType::Date:
            return DateToStr(Date());
        case VarType::Boolean:
            return Boolean() ? "True" : "False";
        case VarType::String:
            return String();
        case VarType::Null:
        case VarType::Dispatch:
        case VarType::Array:
            break;
    }
    // Null, objects and arrays have no text and end here, while empty has already returned "".
    InvalidConversion();
}

std::int32_t Variant::AsInteger() const {
    switch (Type()) {
        case VarType::Smallint:
            return Smallint();
        case VarType::Integer:
            return Integer();
        case VarType::Double:
            return RoundToInt(Double());
        case VarType::Currency:
            // Halves go to the even neighbour: scaled 25000 is 2.5 and gives 2, 35000 is 3.5 and
            // gives 4.
            return RoundToInt(static_cast<double>(CurrencyValue().scaled) / 10000.0);
        case VarType::Date:
            return RoundToInt(Date().days);
        case VarType::Boolean:
            return Boolean() ? -1 : 0;
        case VarType::String: {
            if (auto n = TryStrToInt(String())) {
                return *n;
            }
            // Text that does not read as an integer gets a second try as a floating point number,
            // so 2.5 typed under a locale with a point gives 2.
            if (auto d = TryStrToFloat(String())) {
                return RoundToInt(*d);
            }
            InvalidConversion();
        }
        default:
            InvalidConversion();
    }
}

double Variant::AsDouble() const {
    switch (Type()) {
        case VarType::Smallint:
            return Smallint();
        case VarType::Integer:
            return Integer();
        case VarType::Double:
            return Double();
        case VarType::Currency:
            return static_cast<double>(CurrencyValue().scaled) / 10000.0;
        case VarType::Date:
            return Date().days;
        case VarType::Boolean:
            return Boolean() ? -1.0 : 0.0;
        case VarType::String:
            if (auto d = TryStrToFloat(String())) {
                return *d;
            }
            InvalidConversion();
        // Empty raises here as null does, although AsString accepts it.
        default:
            InvalidConversion();
    }
}

bool Variant::AsBoolean() const {
    switch (Type()) {
        case VarType::Boolean:
            return Boolean();
        case VarType::String: {
            if (SameText(String(), "true")) {
                return true;
            }
            if (SameText(String(), "false")) {
                return false;
            }
            // After the two words, any number will do: 0 is false, and -1 or 0.5 is true.
            if (auto d = TryStrToFloat(String())) {
                return *d != 0;
            }
            InvalidConversion();
        }
        default:
            // The kinds IsNumeric accepts all have a branch in AsDouble, so that call cannot raise
            // here.
            if (IsNumeric()) {
                return AsDouble() != 0;
            }
            InvalidConversion();
    }
}

namespace {
IDispatch& DispatchOf(const Variant& v) {
    // The kind is tested first because Dispatch() on another kind would throw
    // std::bad_variant_access instead of EOleError. The second test catches an object variant
    // holding a null pointer.
    if (v.Type() != VarType::Dispatch || !v.Dispatch()) {
        throw EOleError("Variant does not reference an automation object");
    }
    return *v.Dispatch();
}
}  // namespace

Variant Variant::Call(const std::string& name, std::vector<Variant> args) const {
    // Invoke takes the arguments by non-const reference, so whatever it changes stays in this
    // call's own copy.
    return DispatchOf(*this).Invoke(name, InvokeKind::Method, args);
}

Variant Variant::Get(const std::string& name, std::vector<Variant> args) const {
    return DispatchOf(*this).Invoke(name, InvokeKind::MethodOrGet, args);
}

void Variant::Put(const std::string& name, Variant value) const {
    std::vector<Variant> args{std::move(value)};
    DispatchOf(*this).Invoke(name, InvokeKind::PropertyPut, args);
}

std::string VarToStr(const Variant& v) {
    return v.IsNull() ? std::string() : v.AsString();
}

namespace detail {

constinit thread_local ConvertedCondition t_lastCondition;

// The result refers to the thread's single slot, which the next conversion overwrites, so it must
// be read before then.
const ConvertedCondition& ConvertCondition(const std::string& text) {
    ConvertedCondition& last = t_lastCondition;
    const char separator = DecimalSeparator();
    const std::optional<double> number = TryStrToFloat(text);
    last.separator = separator;
    // SIZE_MAX matches no text's size, so a text of 65 bytes or more is never taken as kept,
    // though its number is still returned. One of up to 64 bytes sets the real size below.
    last.size = SIZE_MAX;
    if (text.size() <= sizeof last.bytes) {
        last.size = text.size();
        std::memcpy(last.bytes, text.data(), text.size());
    }
    // A text that is no number is kept as well, so meeting it again raises without another parse.
    last.isNumber = number.has_value();
    last.number = number.value_or(0);
    return last;
}

// Gives the inline comparison in the header a way to reach the file-local InvalidConversion.
void ThrowInvalidConversion() {
    InvalidConversion();
}

VarCompare CompareOtherWithText(const Variant& left, const std::string& right) {
    auto order = [](auto a, auto b) {
        return a < b ? VarCompare::Less : (b < a ? VarCompare::Greater : VarCompare::Equal);
    };
    switch (left.Type()) {
        case VarType::String:
            // CompareGbk's result is compared with 0, so only its sign matters.
            return order(CompareGbk(left.String(), right), 0);
        case VarType::Boolean: {
            bool r = Variant(right).AsBoolean();
            // As 0 and 1, false sorts before true, unlike the -1 that AsInteger gives for true.
            return order(static_cast<int>(left.Boolean()), static_cast<int>(r));
        }
        case VarType::Array:
        case VarType::Dispatch:
            throw EVariantError(msg::kInvalidVariantOperation);
        default:
            // From CompareWithText only floating point, currency and date values get here, as it
            // settles empty, null and the whole numbers itself. Called directly with null, this
            // would raise in AsDouble instead of giving Less.
            return CompareNumberWithText(left.AsDouble(), right);
    }
}

}  // namespace detail

}  // namespace base
