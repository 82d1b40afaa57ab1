// Text from an input method (fcitx5, ibus), delivered as the desktop delivers it: the platform's
// input context asks the application's focus object whether it takes input-method text, then
// sends it input-method events, a composition in progress (the pre-edit text under the caret)
// and at last the committed text. No key event carries the characters.
#pragma once

#include <string>
#include <vector>

class QObject;

namespace imetest {

// The object the input context talks to: the application's focus object.
QObject* FocusObject();
// Whether the focus object answers the input context's query that it takes input-method text
// (Qt::ImEnabled). An input context sends nothing to an object that does not.
bool AcceptsInputMethod();
// Shows `preedit` as the composition in progress; nothing is committed. An empty `preedit` ends
// the composition with nothing committed (the user dropped it).
void Compose(const std::string& preedit);
// Ends the composition by committing `text`, as when the user picks a candidate.
void Commit(const std::string& text);
// What a user of a pinyin input method does: each of `keys` composed in turn (the pre-edit
// grows key by key), then `text` committed. Fails the test when the focus object does not take
// input-method text.
void Enter(const std::vector<std::string>& keys, const std::string& text);

}  // namespace imetest
