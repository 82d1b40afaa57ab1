// A text held by a variant and the byte comparison of short texts: a short text is laid into the
// string's own room by a copy of its known length, and texts of a few bytes are compared a word
// or a pair at a time, so every length across those sizes is tried.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/variant.h"

namespace {

using base::Variant;
using base::VarType;

// A text of `length` bytes, none alike in a row, a NUL among them from three bytes up.
std::string TextOfLength(size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        text += static_cast<char>('A' + (i * 7) % 26);
    }
    if (length >= 3) {
        text[length / 2] = '\0';
    }
    return text;
}

std::vector<size_t> Lengths() {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n) {
        lengths.push_back(n);
    }
    lengths.push_back(100);
    lengths.push_back(5000);
    return lengths;
}

TEST(VariantText, EveryWayOfMakingAndPassingATextKeepsItsBytes) {
    for (size_t n : Lengths()) {
        const std::string text = TextOfLength(n);
        std::vector<std::pair<const char*, Variant>> made;
        made.emplace_back("from a text", Variant(text));
        made.emplace_back("taken over", Variant(std::string(text)));
        const Variant original(text);
        made.emplace_back("copied", Variant(original));
        Variant source(text);
        made.emplace_back("moved", Variant(std::move(source)));
        Variant assigned(std::int16_t{1});
        assigned = original;
        made.emplace_back("assigned over a number", assigned);
        Variant overText(std::string(70, 'x'));
        overText = original;
        made.emplace_back("assigned over a long text", overText);
        Variant moveAssigned("old");
        Variant moving(text);
        moveAssigned = std::move(moving);
        made.emplace_back("move-assigned", std::move(moveAssigned));
        for (const auto& [how, v] : made) {
            ASSERT_EQ(v.Type(), VarType::String) << how << ", " << n << " bytes";
            EXPECT_EQ(v.String(), text) << how << ", " << n << " bytes";
            EXPECT_EQ(v, original) << how << ", " << n << " bytes";
        }
    }
}

// A variant moved from still holds a text, and takes a new value.
TEST(VariantText, AVariantMovedFromTakesANewValue) {
    for (size_t n : Lengths()) {
        Variant from(TextOfLength(n));
        const Variant to(std::move(from));
        EXPECT_EQ(to.String(), TextOfLength(n)) << n;
        ASSERT_EQ(from.Type(), VarType::String) << n;
        from = Variant(TextOfLength(n + 1));
        EXPECT_EQ(from.String(), TextOfLength(n + 1)) << n;
    }
}

// A list of variants that grows moves its texts to a new block again and again.
TEST(VariantText, TextsKeepTheirBytesWhileTheirListGrows) {
    std::vector<Variant> values;
    for (size_t n = 0; n < 300; ++n) {
        values.emplace_back(TextOfLength(n % 41));
        values.emplace_back(static_cast<std::int32_t>(n));
    }
    for (size_t n = 0; n < 300; ++n) {
        EXPECT_EQ(values[2 * n].String(), TextOfLength(n % 41)) << n;
        EXPECT_EQ(values[2 * n + 1].Integer(), static_cast<std::int32_t>(n)) << n;
    }
}

TEST(VariantText, TextsOfOneLengthDifferingInOneByteAreUnequal) {
    for (size_t n = 1; n <= 20; ++n) {
        const std::string text = TextOfLength(n);
        for (size_t at = 0; at < n; ++at) {
            std::string other = text;
            other[at] = static_cast<char>(other[at] + 1);
            EXPECT_FALSE(Variant(text) == Variant(other)) << n << " bytes, at " << at;
        }
    }
}

TEST(SameBytes, FindsEveryDifferenceAtEveryLength) {
    for (size_t n = 0; n <= 40; ++n) {
        const std::string text = TextOfLength(n);
        const std::string same = text;
        EXPECT_TRUE(base::SameBytes(text, same)) << n;
        EXPECT_FALSE(base::SameBytes(text, text + 'A')) << n;
        EXPECT_FALSE(base::SameBytes(text + 'A', text)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string other = text;
            other[at] = static_cast<char>(other[at] ^ 0x40);
            EXPECT_FALSE(base::SameBytes(text, other)) << n << " bytes, at " << at;
            EXPECT_FALSE(base::SameBytes(other, text)) << n << " bytes, at " << at;
        }
    }
}

// Views into a longer text: only the bytes of the view are compared, not those after it.
TEST(SameBytes, ComparesOnlyTheBytesOfTheView) {
    const std::string a = "abcdefghijklmnopqrstuvwxyz";
    const std::string b = "abcdefghijklmnopqrstuvwxyZ";
    for (size_t n = 0; n < a.size(); ++n) {
        EXPECT_TRUE(
            base::SameBytes(std::string_view(a).substr(0, n), std::string_view(b).substr(0, n)))
            << n;
    }
}

}  // namespace
