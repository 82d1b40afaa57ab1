// The error box's text rules; see message_text.h.
#include "forms/message_text.h"

namespace forms {

std::string ProgramStem(const std::string& programPath) {
    std::string name = programPath;
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

std::string ErrorBoxTitle(const std::string& programPath) {
    std::string title = ProgramStem(programPath);
    for (size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z') {
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
        }
    }
    return title;
}

std::string WithClosingFullStop(const std::string& message) {
    if (message.empty()) {
        return message;
    }
    unsigned char last = static_cast<unsigned char>(message.back());
    if (last <= static_cast<unsigned char>('.')) {
        return message;
    }
    return message + ".";
}

}  // namespace forms
