// The test driver of the query and filter programs; see window_driver.h.
#include "tests/querylist/window_driver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "base/exceptions.h"
#include "forms/button.h"
#include "forms/combobox.h"
#include "forms/dbgrid.h"
#include "tests/support/input.h"

namespace programtest {

namespace {

// Simulates clicks and key presses on the forms' widgets, then reads the result from the grid's
// cells and from the database file. ExecSql and QueryRows each open their own SQLite connection
// and close it on return, so none is held between steps. The field helpers share FocusFieldAtEnd,
// which must run before their keys. SentSources installs a factory that wraps each real session in
// a recorder, and the recorders append to one shared list.
struct Db {
    explicit Db(const std::string& file) {
        // No SQLITE_OPEN_CREATE: a missing file is an error instead of a new, empty database.
        if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(handle);
        }
    }
    // A failed open can still leave a handle to release; closing a null one does nothing.
    ~Db() { sqlite3_close(handle); }
    sqlite3* handle = nullptr;
};

// Records each source on its way to the real session.
class RecordingSession : public provider::Session {
public:
    RecordingSession(std::unique_ptr<provider::Session> real,
                     std::shared_ptr<std::vector<SentSource>> sent)
        : real_(std::move(real)), sent_(std::move(sent)) {}

    const std::string& FileName() const override { return real_->FileName(); }
    bool ReadOnly() const override { return real_->ReadOnly(); }
    provider::SqlDialect Dialect() const override { return real_->Dialect(); }
    provider::OpenResult Open(const std::string& source, provider::SourceKind kind,
                              const std::vector<provider::Param>& params) override {
        SentSource sent{source, kind, {}};
        for (const provider::Param& p : params)
            sent.params.push_back(p.value);
        // Recorded before the real call, so a source the provider refuses with an exception is in
        // the list too.
        sent_->push_back(std::move(sent));
        return real_->Open(source, kind, params);
    }
    void UpdateRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        real_->UpdateRow(rowset, row);
    }
    std::int64_t InsertRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        return real_->InsertRow(rowset, row);
    }
    void DeleteRow(const provider::Rowset& rowset, const provider::RowImage& row) override {
        real_->DeleteRow(rowset, row);
    }
    bool ChangesData(const std::string& sql) override { return real_->ChangesData(sql); }
    provider::StatementEffect Effect(const std::string& sql) override { return real_->Effect(sql); }

private:
    std::unique_ptr<provider::Session> real_;
    // Shared ownership keeps the list alive for a session that outlives its SentSources.
    std::shared_ptr<std::vector<SentSource>> sent_;
};

QComboBox* Combo(const forms::TComboBox& combo) {
    // The cast is unchecked: it relies on the widget being a QComboBox.
    return static_cast<QComboBox*>(combo.Widget());
}

void FocusFieldAtEnd(QLineEdit* field) {
    // The click gives the focus, but may land inside a long text; End then moves the cursor behind
    // the last character.
    testsupport::ClickAt(field, QPoint(field->width() - 2, field->height() / 2));
    testsupport::PressKey(field, Qt::Key_End);
}

}  // namespace

void CopySample(const std::string& file) {
    // Replaces a copy left by an earlier run; a failed copy throws.
    std::filesystem::copy_file(std::filesystem::path(DBSUITE_SAMPLE_DIR) / file, file,
                               std::filesystem::copy_options::overwrite_existing);
}

void ExecSql(const std::string& file, const std::string& sql) {
    Db db(file);
    char* error = nullptr;
    // Stops at the first statement that fails; those before it stay done unless the SQL opened a
    // transaction.
    if (sqlite3_exec(db.handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "SQLite refused the test's own setup: " << (error ? error : "") << "\n"
                      << sql;
    }
    sqlite3_free(error);
}

Rows QueryRows(const std::string& file, const std::string& query) {
    Db db(file);
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle, query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "SQLite refused " << query << ": " << sqlite3_errmsg(db.handle);
        return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // SQLite converts numbers to text, so 80 reads as "80". The pointer holds only until
            // the next step, hence the copy.
            const unsigned char* text = sqlite3_column_text(stmt, c);
            row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string ProviderMessage(const std::string& connectionString, const std::string& source,
                            provider::SourceKind kind) {
    try {
        std::unique_ptr<provider::Session> session = provider::OpenSession(connectionString);
        session->Open(source, kind, {});
    } catch (const base::Exception& e) {
        // Exceptions of other types pass on to the test.
        return e.Message();
    }
    return "";
}

std::vector<std::string> Titles(const forms::TDBGrid& grid) {
    std::vector<std::string> titles;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        titles.push_back(grid.ColumnTitle(c));
    return titles;
}

Rows ShownRows(const forms::TDBGrid& grid) {
    Rows rows;
    for (int r = 0; r < grid.VisibleRowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            row.push_back(grid.CellText(r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ShownColumn(const forms::TDBGrid& grid, int col) {
    std::vector<std::string> cells;
    for (int r = 0; r < grid.VisibleRowCount(); ++r)
        cells.push_back(grid.CellText(r, col));
    return cells;
}

QLineEdit* EditField(const forms::TComboBox& combo) {
    // Null unless the combo box is editable.
    return Combo(combo)->lineEdit();
}

void ClickItem(forms::TComboBox& combo, int index) {
    QComboBox* box = Combo(combo);
    // Another click on the arrow could close a list that is already open.
    if (!combo.DroppedDown()) {
        testsupport::ClickAt(box, QPoint(box->width() - 6, box->height() / 2));
    }
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_TRUE(combo.DroppedDown()) << "a click on the arrow did not open the list";
    QAbstractItemView* list = box->view();
    // The rectangle is in viewport coordinates, so the click below goes to the viewport. An index
    // past the last item gives an empty rectangle.
    QRect item = list->visualRect(list->model()->index(index, 0));
    ASSERT_FALSE(item.isEmpty()) << "item " << index << " is not shown in the open list";
    testsupport::ClickAt(list->viewport(), item.center());
}

void PressInField(forms::TComboBox& combo, int key) {
    QLineEdit* field = EditField(combo);
    FocusFieldAtEnd(field);
    testsupport::PressKey(field, static_cast<Qt::Key>(key));
}

void TypeInto(forms::TComboBox& combo, const std::string& text) {
    TypeInto(EditField(combo), text);
}

void TypeInto(QLineEdit* field, const std::string& text) {
    // With the cursor at the end, the text is added to what the field holds.
    FocusFieldAtEnd(field);
    testsupport::TypeText(field, text);
}

void DeleteAll(forms::TComboBox& combo) {
    DeleteAll(EditField(combo));
}

void DeleteAll(QLineEdit* field) {
    FocusFieldAtEnd(field);
    testsupport::PressKey(field, Qt::Key_A, Qt::ControlModifier);
    testsupport::PressKey(field, Qt::Key_Delete);
}

void PasteInto(forms::TComboBox& combo, const std::string& text) {
    QLineEdit* field = EditField(combo);
    // Overwrites the application's clipboard, and the text stays there afterwards.
    QApplication::clipboard()->setText(QString::fromStdString(text));
    FocusFieldAtEnd(field);
    testsupport::PressKey(field, Qt::Key_A, Qt::ControlModifier);
    testsupport::PressKey(field, Qt::Key_V, Qt::ControlModifier);
}

void Click(forms::TButton& button) {
    QWidget* widget = button.Widget();
    testsupport::ClickAt(widget, widget->rect().center());
}

SentSources::SentSources()
    : sent_(std::make_shared<std::vector<SentSource>>()),
      factory_([sent = sent_](const std::string& connectionString) {
          return std::make_unique<RecordingSession>(testcore::OpenRealSession(connectionString),
                                                    sent);
      }) {}

std::vector<std::string> SentSources::Statements() const {
    std::vector<std::string> statements;
    // Takes sources of either kind, so a table opened by name appears among the statements.
    for (const SentSource& s : *sent_)
        statements.push_back(s.source);
    return statements;
}

}  // namespace programtest
