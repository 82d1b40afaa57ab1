// The start of reliability_editor: picks the mode (editor.h) and reports what escapes it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exceptions.h"
#include "tests/reliability/editor.h"

namespace reliability {

// Serve, Race and Churn open the database through this string, while Hold hands the bare path to
// SQLite.
std::string ProgramConnection(const std::string& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False";
}

std::string StateName(db::TDataSetState state) {
    switch (state) {
        case db::TDataSetState::dsInactive:
            return "dsInactive";
        case db::TDataSetState::dsBrowse:
            return "dsBrowse";
        case db::TDataSetState::dsEdit:
            return "dsEdit";
        case db::TDataSetState::dsInsert:
            return "dsInsert";
        case db::TDataSetState::dsSetKey:
            return "dsSetKey";
        case db::TDataSetState::dsFilter:
            return "dsFilter";
    }
    // Reached only by a value that matches no case above. Leaving out a default label lets
    // compilers that check enum switches point out a state without a case.
    return "?";
}

void Say(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    // Output into a pipe is normally block buffered, so without the flush a parent waiting for
    // "ready" before it sends "go" could wait on a line still held here.
    std::fflush(stdout);
}

}  // namespace reliability

int main(int argc, char** argv) {
    using namespace reliability;
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        // argc counts the program name too, so "serve FILE" makes 3. A known mode with the wrong
        // number of arguments falls through to the usage text.
        if (mode == "serve" && argc == 3) {
            return Serve(argv[2]);
        }
        if (mode == "hold" && argc == 4) {
            return Hold(argv[2], argv[3]);
        }
        if (mode == "race" && argc == 7) {
            return Race(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)),
                        std::atoi(argv[4]), argv[5], argv[6]);
        }
        if (mode == "churn" && argc == 4) {
            return Churn(argv[2], static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
        }
    } catch (const base::Exception& e) {
        // Gets what the modes don't catch themselves, such as a failed Open in Race or Churn.
        Say("error\t" + e.Message());
        return 1;
    }
    std::fprintf(stderr, "usage: reliability_editor serve|hold|race|churn FILE ... (editor.h)\n");
    return 2;
}
