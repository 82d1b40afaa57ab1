// Strict JSON parsing in document order; see json.h.
#include "forms/json.h"

#include <cstdlib>

#include "base/exceptions.h"

namespace forms::json {

const Value* Value::Find(const std::string& key) const {
    for (const auto& [k, v] : object) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

const char* Value::TypeName() const {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Boolean:
            return "true or false";
        case Type::Number:
            return "a number";
        case Type::String:
            return "a text";
        case Type::Array:
            return "a list";
        case Type::Object:
            return "an object";
    }
    return "a value";
}

namespace {

// Nesting deeper than this is refused, so that a hostile text cannot exhaust the stack.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    Value ParseDocument() {
        SkipBlanks();
        Value v = ParseValue(0);
        SkipBlanks();
        if (pos_ != text_.size()) {
            Fail("end of text expected after the value");
        }
        return v;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw base::EReadError("Malformed window definition at offset " + std::to_string(pos_) +
                               ": " + what);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipBlanks() {
        while (!AtEnd()) {
            char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                break;
            }
            ++pos_;
        }
    }

    void Expect(char c) {
        if (Peek() != c) {
            Fail(std::string("'") + c + "' expected");
        }
        ++pos_;
    }

    Value ParseValue(int depth) {
        if (depth > kMaxDepth) {
            Fail("nesting too deep");
        }
        Value v;
        v.offset = pos_;
        switch (Peek()) {
            case '{':
                ParseObject(v, depth);
                break;
            case '[':
                ParseArray(v, depth);
                break;
            case '"':
                v.type = Value::Type::String;
                v.string = ParseString();
                break;
            case 't':
                ParseWord("true", v, Value::Type::Boolean, true);
                break;
            case 'f':
                ParseWord("false", v, Value::Type::Boolean, false);
                break;
            case 'n':
                ParseWord("null", v, Value::Type::Null, false);
                break;
            default:
                if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) {
                    v.type = Value::Type::Number;
                    v.number = ParseNumber();
                } else {
                    Fail(AtEnd() ? "a value expected, found the end of the text"
                                 : "a value expected");
                }
        }
        return v;
    }

    void ParseWord(const char* word, Value& v, Value::Type type, bool boolean) {
        std::string w(word);
        if (text_.compare(pos_, w.size(), w) != 0) {
            Fail("a value expected");
        }
        pos_ += w.size();
        v.type = type;
        v.boolean = boolean;
    }

    void ParseObject(Value& v, int depth) {
        v.type = Value::Type::Object;
        Expect('{');
        SkipBlanks();
        if (Peek() == '}') {
            ++pos_;
            return;
        }
        for (;;) {
            SkipBlanks();
            if (Peek() != '"') {
                Fail("a member name in double quotes expected");
            }
            size_t keyOffset = pos_;
            std::string key = ParseString();
            if (v.Find(key)) {
                pos_ = keyOffset;
                Fail("member \"" + key + "\" given twice");
            }
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            Value member = ParseValue(depth + 1);
            v.object.emplace_back(std::move(key), std::move(member));
            SkipBlanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == '}') {
                ++pos_;
                return;
            }
            Fail("',' or '}' expected");
        }
    }

    void ParseArray(Value& v, int depth) {
        v.type = Value::Type::Array;
        Expect('[');
        SkipBlanks();
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        for (;;) {
            SkipBlanks();
            v.array.push_back(ParseValue(depth + 1));
            SkipBlanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == ']') {
                ++pos_;
                return;
            }
            Fail("',' or ']' expected");
        }
    }

    double ParseNumber() {
        size_t start = pos_;
        if (Peek() == '-') {
            ++pos_;
        }
        if (Peek() == '0') {
            ++pos_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') {
                ++pos_;
            }
        } else {
            Fail("a digit expected");
        }
        if (Peek() == '.') {
            ++pos_;
            if (!(Peek() >= '0' && Peek() <= '9')) {
                Fail("a digit expected after '.'");
            }
            while (Peek() >= '0' && Peek() <= '9') {
                ++pos_;
            }
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') {
                ++pos_;
            }
            if (!(Peek() >= '0' && Peek() <= '9')) {
                Fail("a digit expected in the exponent");
            }
            while (Peek() >= '0' && Peek() <= '9') {
                ++pos_;
            }
        }
        // strtod follows the C locale here: the suite never changes LC_NUMERIC of the C library.
        std::string digits = text_.substr(start, pos_ - start);
        return std::strtod(digits.c_str(), nullptr);
    }

    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    unsigned ParseHex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = Peek();
            unsigned d;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                Fail("four hexadecimal digits expected after \\u");
            }
            v = v * 16 + d;
            ++pos_;
        }
        return v;
    }

    // One UTF-8 sequence starting at pos_, copied as it is; a fault in it is a fault of the text.
    void CopyUtf8Sequence(std::string& out) {
        auto byte = [this](size_t i) { return static_cast<unsigned char>(text_[i]); };
        unsigned char lead = byte(pos_);
        int extra;
        unsigned cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            Fail("a byte that is not UTF-8");
        }
        if (pos_ + static_cast<size_t>(extra) >= text_.size()) {
            Fail("a UTF-8 sequence cut short");
        }
        for (int i = 1; i <= extra; ++i) {
            unsigned char b = byte(pos_ + static_cast<size_t>(i));
            if ((b & 0xC0) != 0x80) {
                Fail("a byte that is not UTF-8");
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            Fail("a byte that is not UTF-8");
        }
        out.append(text_, pos_, static_cast<size_t>(extra) + 1);
        pos_ += static_cast<size_t>(extra) + 1;
    }

    std::string ParseString() {
        Expect('"');
        std::string out;
        for (;;) {
            if (AtEnd()) {
                Fail("closing '\"' expected");
            }
            unsigned char c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) {
                Fail("a control character in a text; write it as an escape");
            }
            if (c >= 0x80) {
                CopyUtf8Sequence(out);
                continue;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                ++pos_;
                continue;
            }
            ++pos_;
            char e = Peek();
            ++pos_;
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned cp = ParseHex4();
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (text_.compare(pos_, 2, "\\u") != 0) {
                            Fail("a low surrogate expected");
                        }
                        pos_ += 2;
                        unsigned low = ParseHex4();
                        if (low < 0xDC00 || low > 0xDFFF) {
                            Fail("a low surrogate expected");
                        }
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("a low surrogate without its high surrogate");
                    }
                    AppendUtf8(out, cp);
                    break;
                }
                default:
                    --pos_;
                    Fail("an unknown escape");
            }
        }
    }

    const std::string& text_;
    size_t pos_ = 0;
};

}  // namespace

Value Parse(const std::string& text) {
    return Parser(text).ParseDocument();
}

}  // namespace forms::json
