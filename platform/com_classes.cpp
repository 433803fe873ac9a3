// The classes that CoCreateInstance can make in this process.
#include "platform/adoce/objects.h"
#include "platform/ole/com.h"

namespace ole {

std::span<const ClassEntry> RegisteredClasses() {
    static const ClassEntry classes[] = {
        {L"ADOCE.Connection.3.0", CLSID_ADOCEConnection, adoce::CreateConnection},
        {L"ADOCE.Recordset.3.0", CLSID_ADOCERecordset, adoce::CreateRecordset},
    };
    return classes;
}

} // namespace ole
