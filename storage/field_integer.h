// Reading a column value as a 32-bit integer.
#pragma once

#include "storage/db_recordset.h"

// The integer a value holds: an integer, a boolean or an error code as it is. Any other kind
// (a text, a double, nothing) goes to the debugger output as an invalid argument and gives
// otherwise.
LONG FieldInteger(const FieldValue& value, LONG otherwise = 0);
