#include "base/strings.h"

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

int TStrings::Add(std::string line) {
    Changing();
    lines_.push_back(std::move(line));
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, std::string line) {
    Changing();
    if (index < 0 || index > Count()) {
        throw std::out_of_range("TStrings::Insert");
    }
    lines_.insert(lines_.begin() + index, std::move(line));
    Changed();
}

void TStrings::Delete(int index) {
    Changing();
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("TStrings::Delete");
    }
    lines_.erase(lines_.begin() + index);
    Changed();
}

void TStrings::Clear() {
    Changing();
    lines_.clear();
    Changed();
}

std::string TStrings::Text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    Changing();
    lines_.clear();
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) {
        lines_.push_back(cur);
    }
    Changed();
}

void TStrings::Assign(const std::vector<std::string>& lines) {
    Changing();
    lines_ = lines;
    Changed();
}

int TStrings::IndexOf(const std::string& line) const {
    for (int i = 0; i < Count(); ++i) {
        if (lines_[static_cast<size_t>(i)] == line) {
            return i;
        }
    }
    return -1;
}

}  // namespace base
