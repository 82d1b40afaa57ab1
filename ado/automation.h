// The automation objects: connection, recordset, command, and a recordset's fields, called late
// bound through base::IDispatch (base::Variant's Call, Get and Put), by name regardless of case.
//
// Members (M method, R readable property, W writable property; [ ] optional arguments):
//   "ADODB.Connection"  M Open([connectionString])   opens; without an argument, ConnectionString
//                       M Close                      error when closed
//                       R State                      0 closed, 1 open
//                       RW ConnectionString          writable only while closed
//   "ADODB.Recordset"   M Open(source, activeConnection [, cursorType [, lockType [, options]]])
//   (also spelled          source: table, stored query or statement (options 1 statement; 2, 4 or
//   "ADODB.RecordSet")     512 by name; 8 or -1, the default, whichever the name is);
//                          activeConnection: a Connection object; cursorType -1..3 (default and
//                          -1: 0 forward-only); lockType -1..4 (default and -1: 1 read-only)
//                       M Close, MoveFirst, MoveLast, MoveNext, MovePrevious
//                       M Move(count [, start])      start 0 (the current row) only
//                       R EOF, BOF, RecordCount, State
//                       R Fields([index])            the Fields collection, or Fields.Item(index)
//                       R (default member)           as Fields
//   Fields              R Count
//                       R Item(index)                index from 0, or a field name; also the
//                                                    default member
//   Field               R Value                      read from the current row when read; null
//                                                    stays null; also the default member
//                       R Name, Type                 Type: 202 text, 203 memo, 2 small integer,
//                                                    3 integer, 5 double, 6 currency, 7 date,
//                                                    11 boolean
//   "ADODB.Command"     RW ActiveConnection          a Connection object (empty detaches)
//                       RW CommandText
//                       RW CommandType               1, 2, 4, 8 (the default) or 512, as options
//                       M Execute                    a new open recordset on the result, static
//                                                    cursor, read-only; closed for an action
// Objects hold shared references: a recordset or command keeps its connection alive, a fields
// collection or field keeps its recordset's rows alive.
#pragma once

#include <string>

#include "base/variant.h"

namespace ado {

// A new automation object by program identifier (matched regardless of case). An unknown
// identifier raises base::EOleError "Invalid class string: ...", naming it.
base::Variant CreateOleObject(const std::string& progId);

}  // namespace ado
