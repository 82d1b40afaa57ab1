/*
 * Keeps a list of lines as one joined text plus the end offset of each line; a line's start is the
 * end of the one before it. Public changes call Changing first, so that a hook can refuse by
 * throwing while the list is untouched, and Changed once the list is consistent again. Append and
 * Reset are the silent steps from which the bulk changes are built, so loading many lines calls
 * each hook once. Except for Add, each change also advances the edit counter.
 */
#include "base/strings.h"

#include <limits>
#include <stdexcept>

namespace base {

void TStrings::Changing() {
    if (OnChanging) {
        OnChanging();
    }
}

void TStrings::Changed() {
    if (OnChange) {
        OnChange();
    }
}

std::string_view TStrings::Line(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("TStrings: no line " + std::to_string(index));
    }
    const auto i = static_cast<size_t>(index);
    const size_t begin = Begin(i);
    return std::string_view(text_).substr(begin, ends_[i] - begin);
}

std::vector<std::string> TStrings::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(ends_.size());
    for (int i = 0; i < Count(); ++i) {
        lines.emplace_back(Line(i));
    }
    return lines;
}

void TStrings::Append(std::string_view line) {
    // Offsets are 32 bits wide. Subtracting from the maximum, rather than adding the two sizes,
    // keeps the test itself from wrapping.
    if (line.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) {
        throw std::length_error("TStrings: the lines exceed 4 GiB");
    }
    text_.append(line);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void TStrings::Reset() {
    text_.clear();
    ends_.clear();
    ++edits_;
}

// Leaves edits_ alone, because the lines already in the list keep their index and content.
int TStrings::Add(std::string_view line) {
    Changing();
    Append(line);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, std::string_view line) {
    Changing();
    // Tested after the hook, so against the list as the hook leaves it. Index Count() is allowed
    // and inserts at the end.
    if (index < 0 || index > Count()) {
        throw std::out_of_range("TStrings::Insert");
    }
    if (line.size() > std::numeric_limits<std::uint32_t>::max() - text_.size()) {
        throw std::length_error("TStrings: the lines exceed 4 GiB");
    }
    const auto i = static_cast<size_t>(index);
    const size_t begin = Begin(i);
    text_.insert(begin, line);
    const auto length = static_cast<std::uint32_t>(line.size());
    // The line now at this index and those after it move back. With "ab" and "cd" (ends 2, 4),
    // inserting "xyz" at 1 turns the ends into 2, 7 and then 2, 5, 7.
    for (size_t j = i; j < ends_.size(); ++j) {
        ends_[j] += length;
    }
    ends_.insert(ends_.begin() + index, static_cast<std::uint32_t>(begin + line.size()));
    ++edits_;
    Changed();
}

void TStrings::Delete(int index) {
    Changing();
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("TStrings::Delete");
    }
    const auto i = static_cast<size_t>(index);
    const size_t begin = Begin(i);
    const std::uint32_t length = ends_[i] - static_cast<std::uint32_t>(begin);
    text_.erase(begin, length);
    ends_.erase(ends_.begin() + index);
    for (size_t j = i; j < ends_.size(); ++j) {
        ends_[j] -= length;
    }
    ++edits_;
    Changed();
}

void TStrings::Clear() {
    Changing();
    Reset();
    Changed();
}

std::string TStrings::Text() const {
    std::string out;
    out.reserve(text_.size() + 2 * ends_.size());
    for (int i = 0; i < Count(); ++i) {
        out += Line(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    Changing();
    Reset();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            Append(std::string_view(text).substr(start, i - start));
            // Takes CR LF as one break; otherwise the LF would add an empty line. Two breaks in a
            // row of the same character do give an empty line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Only a last line without a break is left over here; an empty text gives no lines at all.
    if (start < text.size()) {
        Append(std::string_view(text).substr(start));
    }
    Changed();
}

void TStrings::Assign(const std::vector<std::string>& lines) {
    Changing();
    Reset();
    for (const std::string& line : lines) {
        Append(line);
    }
    Changed();
}

// Compares bytes exactly, case included, and returns the first match or -1.
int TStrings::IndexOf(std::string_view line) const {
    for (int i = 0; i < Count(); ++i) {
        if (Line(i) == line) {
            return i;
        }
    }
    return -1;
}

}  // namespace base
