// TStrings: an ordered list of text lines, as the class library's string lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace base {

class TStrings {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
    const std::vector<std::string>& Lines() const { return lines_; }

    // Appends a line at the end and returns its index.
    int Add(std::string line);
    void Insert(int index, std::string line);
    void Delete(int index);
    void Clear();
    // Every line followed by a carriage return and a line feed.
    std::string Text() const;
    // Splits at line breaks (CR LF, LF or CR); a final line break adds no empty line.
    void SetText(const std::string& text);
    void Assign(const std::vector<std::string>& lines);
    int IndexOf(const std::string& line) const;

    // Called before every change of the list; may throw to refuse it (a query that is open).
    std::function<void()> OnChanging;
    // Called after every change of the list (the list owner's hook, as a query's SQL uses it).
    std::function<void()> OnChange;

private:
    void Changing();
    void Changed();
    std::vector<std::string> lines_;
};

}  // namespace base
