/*
 * Creates, releases, copies and converts VARIANT values, which own the string or object reference
 * they hold. VariantChangeType hands equal types to VariantCopy and sends other pairs through
 * Convert, which goes straight to text, parses text as a date, or passes through a double as the
 * common form. Both public functions build the complete result before clearing the destination, so
 * a failed call leaves the destination as it was. Locale-dependent text is left to the ole
 * helpers.
 */
#include "platform/ole/ole.h"

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>

// Releases nothing, so it suits fresh storage; on a variant that still owns a string or object,
// use VariantClear.
void VariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
    value->dblVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_DISPATCH && value->pdispVal)
        value->pdispVal->Release();
    // Back to VT_EMPTY, so a second clear finds nothing to release.
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
    if (!destination || !source)
        return E_INVALIDARG;
    if (destination == source)
        return S_OK;
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (source->vt == VT_DISPATCH && source->pdispVal) {
        // The new reference is taken before the destination is cleared: if both hold the same
        // object, clearing first could drop its last reference.
        source->pdispVal->AddRef();
    }
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

namespace {

HRESULT MakeText(const std::wstring& text, VARIANT& out) {
    out.vt = VT_BSTR;
    out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return out.bstrVal ? S_OK : E_OUTOFMEMORY;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3, not 0.30000000000000004.
std::wstring NumberText(double number) {
    WCHAR text[64];
    std::swprintf(text, 64, L"%.15g", number);
    for (WCHAR* c = text; *c; ++c)
        if (*c == L'.')
            *c = ole::DecimalSeparator();
    return text;
}

HRESULT ToText(const VARIANT& in, VARIANT& out) {
    switch (in.vt) {
    case VT_EMPTY:
        return MakeText(L"", out);
    case VT_I2:
        return MakeText(std::to_wstring(in.iVal), out);
    case VT_I4:
        return MakeText(std::to_wstring(in.lVal), out);
    case VT_R8:
        return MakeText(NumberText(in.dblVal), out);
    case VT_BOOL:
        return MakeText(in.boolVal ? L"True" : L"False", out);
    case VT_DATE: {
        int year, month, day;
        // The text carries the day only; a time of day in the fraction is lost.
        if (!ole::CivilFromDate(in.date, year, month, day) ||
            !ole::ValidCivilDate(year, month, day))
            return DISP_E_OVERFLOW;
        return MakeText(ole::FormatShortDate(year, month, day), out);
    }
    case VT_BSTR:
        return MakeText(in.bstrVal ? std::wstring(in.bstrVal, SysStringLen(in.bstrVal)) : L"", out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// The numeric value of a variant, for conversions to integer, real and boolean.
HRESULT ToDouble(const VARIANT& in, double& number) {
    switch (in.vt) {
    case VT_EMPTY:
        number = 0;
        return S_OK;
    case VT_I2:
        number = in.iVal;
        return S_OK;
    case VT_I4:
        number = in.lVal;
        return S_OK;
    case VT_R8:
        number = in.dblVal;
        return S_OK;
    case VT_DATE:
        number = in.date;
        return S_OK;
    case VT_BOOL:
        // True counts as -1, like VARIANT_TRUE, so True converted to VT_I4 gives -1.
        number = in.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        std::wstring_view text(in.bstrVal ? in.bstrVal : L"", SysStringLen(in.bstrVal));
        // Just these two spellings of each word are known; other text must parse as a number.
        if (text == L"True" || text == L"true") {
            number = -1;
            return S_OK;
        }
        if (text == L"False" || text == L"false") {
            number = 0;
            return S_OK;
        }
        return ole::ParseLocaleNumber(text, number) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT Convert(const VARIANT& in, VARTYPE type, VARIANT& out) {
    VariantInit(&out);
    if (type == VT_BSTR)
        return ToText(in, out);
    // Text becomes a date only through the date parser: the real 45000 converts to a date, the
    // text "45000" is a type mismatch.
    if (type == VT_DATE && in.vt == VT_BSTR) {
        int year, month, day;
        if (!ole::ParseShortDate(
                std::wstring_view(in.bstrVal ? in.bstrVal : L"", SysStringLen(in.bstrVal)), year,
                month, day))
            return DISP_E_TYPEMISMATCH;
        out.vt = VT_DATE;
        out.date = ole::DateFromCivil(year, month, day);
        return S_OK;
    }
    double number;
    if (HRESULT hr = ToDouble(in, number); FAILED(hr))
        return hr;
    switch (type) {
    case VT_I4: {
        // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        const double rounded = std::nearbyint(number); // banker's rounding, as the platform
        // Written as a negated range test so that NaN, which fails every comparison, is also
        // rejected before the cast.
        if (!(rounded >= std::numeric_limits<LONG>::min() &&
              rounded <= std::numeric_limits<LONG>::max()))
            return DISP_E_OVERFLOW;
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(rounded);
        return S_OK;
    }
    case VT_R8:
        out.vt = VT_R8;
        out.dblVal = number;
        return S_OK;
    case VT_BOOL:
        out.vt = VT_BOOL;
        // Tested unrounded, so 0.4 is true although it converts to the integer 0.
        out.boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case VT_DATE:
        if (!std::isfinite(number))
            return DISP_E_OVERFLOW;
        out.vt = VT_DATE;
        out.date = number;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

} // namespace

HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT, VARTYPE type) {
    if (!destination || !source)
        return E_INVALIDARG;
    if (source->vt == type)
        return VariantCopy(destination, source);
    VARIANT converted;
    if (HRESULT hr = Convert(*source, type, converted); FAILED(hr))
        return hr;
    // The plain assignment below moves ownership of any new string to the destination, so
    // converted must not be cleared afterwards.
    VariantClear(destination); // may be the source: converted no longer needs it
    *destination = converted;
    return S_OK;
}
