// Reading a TDBGrid as the user sees it and driving it as the user does (clicks on its cells,
// keys to the widget that has them), and reading a database back with SQLite itself. Shared by
// the tests of the grid and of the programs that are little more than a grid.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/dbgrid.h"

namespace gridtest {

// The folder of the built sample databases.
std::filesystem::path SampleDir();

// The column titles, in column order.
std::vector<std::string> Titles(const forms::TDBGrid& grid);
// The texts of one row shown, joined by "|".
std::string RowText(const forms::TDBGrid& grid, int row);
// Every row shown, each as RowText gives it.
std::vector<std::string> Rows(const forms::TDBGrid& grid);
// The current row's text, or "" when there is none.
std::string CurrentRowText(const forms::TDBGrid& grid);
// Every record of the grid's data set as the grid draws it, each as RowText gives it: the data
// set is walked from the first record to the last (the grid following), where it then stands.
std::vector<std::string> AllRecords(forms::TDBGrid& grid);

// A left click in the middle of a cell, an indicator cell or a title, delivered to the widget
// under that point (the cells' area, or the editor where it stands).
void ClickCell(forms::TDBGrid& grid, int row, int col);
void ClickIndicator(forms::TDBGrid& grid, int row);
// A key, or text typed character by character, to the widget that takes the grid's keys.
void Press(forms::TDBGrid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Type(forms::TDBGrid& grid, const std::string& utf8);

// Runs SQL on a database file with SQLite itself (creating the file when missing); fails the
// test on an error.
void Exec(const std::string& file, const std::string& sql);
// The rows of a query read with SQLite itself, each row's values joined by "|" ("NULL" for null).
std::vector<std::string> Query(const std::string& file, const std::string& sql);

}  // namespace gridtest
