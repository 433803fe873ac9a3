// The names of the fee arrangements and currencies, wherever a case's terms are shown or
// written: the Pays dialog's lists, the account and the export.
#pragma once

#include "platform/wintypes.h"

// "minimum wage share", "fixed", "hourly", "daily", "gratuitous"; empty for a code that is no
// arrangement (another program's value).
LPCWSTR PayTypeName(LONG payType);
// "USD", "EURO"; empty for a code that is no currency.
LPCWSTR CurrencyName(LONG currency);
