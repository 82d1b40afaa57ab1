// The JSON reader behind the window-definition reader: strict JSON (RFC 8259), kept in document
// order, so that a definition's components and properties reach the components in the order they
// are written. Internal to forms/.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace forms::json {

struct Member;

struct Value {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;          // UTF-8
    std::vector<Value> array;    // Array
    std::vector<Member> object;  // Object, members in document order
    size_t offset = 0;           // byte offset of the value in the text

    // The member `key` of an Object (exact spelling), or null when there is none.
    const Value* Find(const std::string& key) const;
    // "a number", "a text", ... for messages.
    const char* TypeName() const;
};

// One member of an Object. (A struct, not std::pair: a pair cannot hold the type that is still
// being declared.)
struct Member {
    Member(std::string k, Value v) : key(std::move(k)), value(std::move(v)) {}
    std::string key;
    Value value;
};

// Parses `text` as one JSON value. Throws base::EReadError "Malformed window definition at offset
// N: <what was expected>" on the first fault: bad syntax, a duplicate key in an object, a control
// character or bad escape in a string, bytes that are not UTF-8, or text after the value.
Value Parse(const std::string& text);

}  // namespace forms::json
