/*
 * Class ids and factory functions through which callers obtain the Connection and Recordset
 * objects.
 */
#pragma once

#include "platform/adoce/adoce.h"

extern const CLSID CLSID_ADOCEConnection;
extern const CLSID CLSID_ADOCERecordset;

namespace adoce {
HRESULT CreateConnection(REFIID iid, void** object);
HRESULT CreateRecordset(REFIID iid, void** object);
} // namespace adoce
