#pragma once

#include "platform/wintypes.h"

// The database file: the documents folder followed by "\vadex.cdb", in a buffer of MAX_PATH;
// empty when there is no documents folder.
void BuildDatabasePath(WCHAR (&path)[MAX_PATH]);
