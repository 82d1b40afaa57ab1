// Scripts of editor commands (see editor_script.h).
#include "tests/reliability/editor_script.h"

#include <gtest/gtest.h>

namespace reliability {

// Expectations here don't stop the script: after a failed step the later ones still run, against
// whatever state that step left.
void RunScript(const std::vector<ChildProcess*>& editors, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        std::string shown = step.command.substr(0, 60);
        for (char& c : shown) {
            if (c == '\t') {
                c = ' ';
            }
        }
        // The trace lasts until the end of this iteration, so it labels both checks below. Steps
        // count from 1, editors from 0: the first step shows as "step 1, editor 0".
        SCOPED_TRACE("step " + std::to_string(i + 1) + ", editor " + std::to_string(step.editor) +
                     ": " + shown);
        Reply reply = editors.at(static_cast<size_t>(step.editor))->Ask(step.command);
        if (step.ok) {
            EXPECT_TRUE(reply.ok) << reply.text;
            EXPECT_EQ(reply.text, step.reply);
        } else {
            EXPECT_FALSE(reply.ok) << "accepted";
            // A fragment is enough here, and an empty one would match every error message.
            EXPECT_NE(reply.text.find(step.reply), std::string::npos) << reply.text;
        }
    }
}

Step Ok(int editor, std::string command, std::string reply) {
    return Step{editor, std::move(command), true, std::move(reply)};
}

Step Refused(int editor, std::string command, std::string message) {
    return Step{editor, std::move(command), false, std::move(message)};
}

}  // namespace reliability
