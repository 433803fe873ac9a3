/*
 * Picks the number by the variant's type tag, with no conversion.
 */
#include "storage/field_integer.h"

LONG FieldInteger(const FieldValue& value, LONG otherwise) {
    switch (value.vt) {
    case VT_I4:
        return value.lVal;
    case VT_I2:
        return value.iVal;
    // VARIANT_TRUE comes out as -1, not 1.
    case VT_BOOL:
        return value.boolVal;
    case VT_ERROR:
        return value.scode;
    default:
        _com_issue_error(E_INVALIDARG);
        return otherwise;
    }
}
