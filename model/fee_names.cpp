/*
 * Turns the numeric codes of a case's terms into fixed literals that nobody has to free; an
 * unknown code gives an empty text and not a null pointer.
 */
#include "model/fee_names.h"

#include "model/client_record.h"

LPCWSTR PayTypeName(LONG payType) {
    switch (payType) {
    case MinimumWagePercent:
        return L"minimum wage share";
    case Fixed:
        return L"fixed";
    case Hourly:
        return L"hourly";
    case Daily:
        return L"daily";
    case Gratuitous:
        return L"gratuitous";
    default:
        return L"";
    }
}

LPCWSTR CurrencyName(LONG currency) {
    switch (currency) {
    case USD:
        return L"USD";
    case EURO:
        return L"EURO";
    default:
        return L"";
    }
}
