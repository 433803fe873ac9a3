// The in-process class table behind CLSIDFromProgID and CoCreateInstance.
#pragma once

#include "platform/ole/ole.h"

#include <span>

namespace ole {

struct ClassEntry {
    LPCWSTR progId;
    CLSID clsid;
    HRESULT (*create)(REFIID iid, void** object);
};

// Adds classes to the table (a room above this one offers them, registered when the program
// loads); the entries must outlive the process's use of COM.
void RegisterClasses(std::span<const ClassEntry> classes);
// Every class registered so far.
std::span<const ClassEntry> RegisteredClasses();

} // namespace ole
