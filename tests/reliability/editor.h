// reliability_editor: the other process of the reliability tests. It opens the database by the
// connection string the programs use, as the programs do, so that two processes share one file
// exactly as two running programs would.
//
//   mode    arguments                     what it does
//   serve   FILE                          edits through db::TADOTable / db::TADOQuery on command
//                                         (the commands are in editor_serve.cpp); one reply a
//                                         command: "ok[<tab>text]" or "error<tab>message"
//   hold    FILE immediate|exclusive      takes SQLite's lock of that kind on FILE with a
//                                         connection of its own, says "ok<tab>locked", and keeps
//                                         it until it reads a line (or its input ends)
//   race    FILE SEED COUNT TAG table|query
//                                         after "ok<tab>ready" and a line "go", makes COUNT
//                                         edits of random rows of 计数, each adding 1 to 次数 of
//                                         the value it last read and writing its own mark into
//                                         标记; reports every save (editor_race.cpp)
//   churn   FILE SEED                     rewrites and adds rows of 版本 (churn_rows.h) as fast
//                                         as it can until it is killed, reporting each save
//
// Every mode stops by itself: at the end of its input, its count, or a time limit.
#pragma once

#include <string>

#include "db/dataset.h"

namespace reliability {

int Serve(const std::string& file);
int Hold(const std::string& file, const std::string& kind);
int Race(const std::string& file, unsigned seed, int count, const std::string& tag,
         const std::string& kind);
int Churn(const std::string& file, unsigned seed);

// The connection string of the programs' data sets for `file`.
std::string ProgramConnection(const std::string& file);
// The state's name as the data components spell it ("dsEdit").
std::string StateName(db::TDataSetState state);
// Writes one line to standard output at once, so that a kill loses no line already written.
void Say(const std::string& line);

}  // namespace reliability
