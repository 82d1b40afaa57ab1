// ScopedTempDir: a fresh temporary folder that is the current directory for one test, as the
// programs open their databases by relative name (testcore::TempFolder under its older name).
#pragma once

#include "tests/testcore/folder.h"

namespace testsupport {

using ScopedTempDir = testcore::TempFolder;

}  // namespace testsupport
