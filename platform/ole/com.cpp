/*
 * Finds and creates COM classes from a table held in this process. Classes are registered first; a
 * caller then turns a ProgID into a CLSID and has the matching entry's create function make the
 * object. Lookups scan in registration order, so the first of two equal entries wins.
 */
#include "platform/ole/com.h"

#include <cwchar>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
int initialisations = 0;

// Built on first use, so classes can register during static initialisation in whatever order the
// files are initialised.
std::vector<ole::ClassEntry>& Classes() {
    static std::vector<ole::ClassEntry> classes;
    return classes;
}
} // namespace

namespace ole {

void RegisterClasses(std::span<const ClassEntry> classes) {
    Classes().insert(Classes().end(), classes.begin(), classes.end());
}

std::span<const ClassEntry> RegisteredClasses() {
    // The span views the vector itself: a later RegisterClasses may move the entries and leave an
    // earlier span dangling.
    return Classes();
}

} // namespace ole

// There is no apartment to set up in-process: this only counts, so that a class can be
// asked whether COM was initialised on the thread.
HRESULT CoInitializeEx(LPVOID, DWORD) {
    return initialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (initialisations > 0)
        --initialisations;
}

HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_INVALIDARG;
    for (const ole::ClassEntry& entry : ole::RegisteredClasses()) {
        if (std::wcscmp(entry.progId, progId) == 0) {
            *clsid = entry.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The result is already null here, so a refusal leaves no stale pointer with the caller.
    if (outer || !(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    for (const ole::ClassEntry& entry : ole::RegisteredClasses())
        if (entry.clsid == clsid)
            return entry.create(iid, object);
    return REGDB_E_CLASSNOTREG;
}
