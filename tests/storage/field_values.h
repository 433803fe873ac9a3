// Values of the record layer's kinds, as the typed records write them.
#pragma once

#include "storage/database.h"

inline FieldValue Integer(LONG value) {
    FieldValue v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

inline FieldValue Real(double value) {
    FieldValue v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}
