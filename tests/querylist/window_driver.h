// Driving the windows of the query and filter programs (querylist, sortcolumn, sortpattern,
// deptpick, sieve) as a user does, reading back what they show, what they sent to the provider,
// and what their database files hold, the files read with SQLite itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/variant.h"
#include "provider/provider.h"
#include "tests/testcore/session.h"

class QLineEdit;
class QWidget;

namespace forms {
class TButton;
class TComboBox;
class TDBGrid;
}  // namespace forms

namespace programtest {

// One table of cells, each as its text; SQLite's NULL reads as "NULL".
using Rows = std::vector<std::vector<std::string>>;

// --- the database files (in the current directory) ---

// Copies the built sample database `file` ("STUDENTS1.mdb", "DEPT.mdb") into the current
// directory.
void CopySample(const std::string& file);
// Runs `sql` (one or more statements) on `file` with SQLite itself; fails the test on an error.
void ExecSql(const std::string& file, const std::string& sql);
// The rows `query` gives on `file`, read with SQLite itself.
Rows QueryRows(const std::string& file, const std::string& query);

// --- what the provider says ---

// The message of the error the provider raises when `source` of `kind` is opened over a new
// session on `connectionString`, or when the session itself cannot be opened; empty when it
// opens.
std::string ProviderMessage(const std::string& connectionString, const std::string& source,
                            provider::SourceKind kind);

// --- the grid, as drawn ---

std::vector<std::string> Titles(const forms::TDBGrid& grid);
// Every row shown, top to bottom, every column.
Rows ShownRows(const forms::TDBGrid& grid);
// The cells of one column of the rows shown.
std::vector<std::string> ShownColumn(const forms::TDBGrid& grid, int col);

// --- the controls ---

// The combo box's edit field.
QLineEdit* EditField(const forms::TComboBox& combo);
// Opens the list with a click on the box's arrow and clicks item `index`.
void ClickItem(forms::TComboBox& combo, int index);
// Puts the focus into the edit field (a click at its end), then presses `key` there.
void PressInField(forms::TComboBox& combo, int key);
// Clicks into the edit field at its end and types `text` one character at a time.
void TypeInto(forms::TComboBox& combo, const std::string& text);
void TypeInto(QLineEdit* field, const std::string& text);
// Selects the whole text of the edit field (Ctrl+A) and deletes it (Delete): one change.
void DeleteAll(forms::TComboBox& combo);
void DeleteAll(QLineEdit* field);
// Replaces the whole text of the edit field by `text` with one paste (Ctrl+A, Ctrl+V).
void PasteInto(forms::TComboBox& combo, const std::string& text);
// A click in the middle of the button.
void Click(forms::TButton& button);

// --- the statements sent to the provider ---

struct SentSource {
    std::string source;
    provider::SourceKind kind = provider::SourceKind::Statement;
    std::vector<base::Variant> params;
};

// While it lives, every session opened goes through it and each source opened (a table, a
// statement, with its parameters' values) is recorded on its way to the real provider: the file's,
// or the server's in a test over the server.
class SentSources {
public:
    SentSources();
    SentSources(const SentSources&) = delete;
    SentSources& operator=(const SentSources&) = delete;

    const std::vector<SentSource>& All() const { return *sent_; }
    std::vector<std::string> Statements() const;
    void Clear() { sent_->clear(); }

private:
    std::shared_ptr<std::vector<SentSource>> sent_;
    testcore::ScopedSessionFactory factory_;
};

}  // namespace programtest
