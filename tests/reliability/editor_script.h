// A script of commands to one or more editors (editor.h, "serve" mode), each with the reply it
// must get, so that a test reads as the sequence of what each process does.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/reliability/child_process.h"

namespace reliability {

struct Step {
    int editor;           // index into the editors given to RunScript
    std::string command;  // words separated by tabs (editor_serve.cpp)
    bool ok;              // the reply is "ok" ...
    std::string reply;    // ... with exactly this text; or "error" with a message holding it
};

// Runs every step in order, each checked as it comes (a failure names the step).
void RunScript(const std::vector<ChildProcess*>& editors, const std::vector<Step>& steps);

// Shorthands for the steps of the scripts.
Step Ok(int editor, std::string command, std::string reply = "");
Step Refused(int editor, std::string command, std::string message);

}  // namespace reliability
