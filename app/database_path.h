#pragma once

#include "platform/wintypes.h"

// The database file: the documents folder followed by "\vadex.cdb", in a buffer of MAX_PATH.
void BuildDatabasePath(WCHAR (&path)[MAX_PATH]);
