// The program's functions (adoce::DefineProgramFunction) on a file's connection.
#pragma once

struct sqlite3;

namespace adoce {

// Gives the connection every function defined since its count of definitions was taken; counts
// the definitions it holds in defined. Cheap when none is new.
void TakeProgramFunctions(sqlite3* db, int& defined);

} // namespace adoce
