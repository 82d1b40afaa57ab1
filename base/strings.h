// TStrings: an ordered list of text lines, as the class library's string lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The lines are held back to back in one text, with where each ends: a list box of half a million
// lines costs their bytes and four more a line, not a string object each.
class TStrings {
public:
    int Count() const { return static_cast<int>(ends_.size()); }
    // Line `index`; raises std::out_of_range outside 0..Count()-1.
    std::string operator[](int index) const { return std::string(Line(index)); }
    // The same without a copy, valid until the next change of the list.
    std::string_view Line(int index) const;
    std::vector<std::string> Lines() const;

    // Appends a line at the end and returns its index.
    int Add(std::string_view line);
    void Insert(int index, std::string_view line);
    void Delete(int index);
    void Clear();
    // Every line followed by a carriage return and a line feed.
    std::string Text() const;
    // Splits at line breaks (CR LF, LF or CR); a final line break adds no empty line.
    void SetText(const std::string& text);
    void Assign(const std::vector<std::string>& lines);
    int IndexOf(std::string_view line) const;

    // How many changes other than an Add have been made: while it stays, the lines a view was
    // told of are still the first lines of the list, unchanged.
    std::uint64_t Edits() const { return edits_; }

    // Called before every change of the list; may throw to refuse it (a query that is open).
    std::function<void()> OnChanging;
    // Called after every change of the list (the list owner's hook, as a query's SQL uses it).
    std::function<void()> OnChange;

private:
    void Changing();
    void Changed();
    size_t Begin(size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
    void Append(std::string_view line);
    void Reset();

    std::string text_;                 // every line, back to back
    std::vector<std::uint32_t> ends_;  // where each line ends in text_
    std::uint64_t edits_ = 0;
};

}  // namespace base
