// The test programs meet storage's failures as the program does: told by its reporter, which
// also ends the process where the program would (death tests read that). Installed while the
// program loads, so that a death test's child process has it as well.
#include "app/database_errors.h"

namespace {
const bool installed = (InstallProgramDatabaseReporter(), true);
} // namespace
