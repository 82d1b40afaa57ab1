// Internal to the provider: what running a statement would do beyond reading, as SQLite itself
// compiles it; the question a program asks before it runs a statement it did not write.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "provider/provider.h"

namespace provider {

// The effect of the first statement of `sql` on `db`, found without running it: WritesFile when
// it would write a file other than the open database (ATTACH of a file, VACUUM INTO, a change to
// an attached database), ChangesDatabase when it would change the open database, else None. A
// text that does not compile, or holds no statement, is None: running it reports its fault.
// Compiling it uses the connection's authorizer for that moment; the connection has none of its
// own.
StatementEffect DescribeStatement(sqlite3* db, std::string_view sql);

}  // namespace provider
