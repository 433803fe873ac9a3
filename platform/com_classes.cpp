// The classes that CoCreateInstance can make in this process, registered when it loads (the
// library is linked whole, so that nothing drops the registration for want of a caller).
#include "platform/adoce/objects.h"
#include "platform/ole/com.h"

namespace {

const ole::ClassEntry kClasses[] = {
    {L"ADOCE.Connection.3.0", CLSID_ADOCEConnection, adoce::CreateConnection},
    {L"ADOCE.Recordset.3.0", CLSID_ADOCERecordset, adoce::CreateRecordset},
};

const bool registered = (ole::RegisterClasses(kClasses), true);

} // namespace
