// The one Database of the process, from start-up until the case list has ended: start-up opens
// it, the case list and its commands read and write through it.
#pragma once

#include "storage/database.h"

extern Database* g_database;
