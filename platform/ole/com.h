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

// Every class this platform offers; defined beside the classes themselves.
std::span<const ClassEntry> RegisteredClasses();

} // namespace ole
