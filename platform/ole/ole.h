// OLE Automation and COM, as far as the system uses them: BSTR, VARIANT and its
// conversions, dates, locale formatting, debugger output and object creation by ProgID.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// ---- BSTR: a length-prefixed, null-terminated wide string --------------------------------
using BSTR = WCHAR*;
BSTR SysAllocString(LPCWSTR text);
BSTR SysAllocStringLen(LPCWSTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// ---- COM -----------------------------------------------------------------------------------
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;
using REFCLSID = const CLSID&;
using REFIID = const IID&;

constexpr DWORD CLSCTX_INPROC_SERVER = 1;
constexpr DWORD COINIT_MULTITHREADED = 0;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
struct IDispatch : IUnknown {
protected:
    ~IDispatch() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* clsid);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object);

// ---- VARIANT -------------------------------------------------------------------------------
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = SHORT;
using DATE = double; // days since 1899-12-30, the fraction is the time of day
using SCODE = LONG;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        SHORT iVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        IDispatch* pdispVal;
        SCODE scode;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Converts among VT_I4, VT_R8, VT_BOOL, VT_BSTR and VT_DATE (also from VT_EMPTY).
// Dates as text use the one short-date pattern of this platform; numbers as text
// use the user's decimal separator. destination may equal source.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);

// ---- Dates and locale ------------------------------------------------------------------------
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DWORD DATE_SHORTDATE = 0x00000001;

struct NUMBERFMTW; // never passed by the system: a null pointer means the user's format

void GetLocalTime(SYSTEMTIME* time);
int VariantTimeToSystemTime(DATE time, SYSTEMTIME* result);
int SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* result);
// Writes the date in the short-date pattern; returns the characters written including the
// terminating null, or the size needed when size is 0, or 0 on failure.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                   int size);
// Formats a plain decimal text ("0.25") with the user's decimal separator and two decimals.
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format,
                     LPWSTR buffer, int size);

void OutputDebugStringW(LPCWSTR text);

// ---- The one text form of dates and numbers -----------------------------------------------
// Every date shown, typed and stored goes through these, so that a date shown, typed back
// and stored is the same date. Under the C locale the pattern is ISO yyyy-MM-dd.
namespace ole {

// The short-date pattern in use, always with a four-digit year ("dd.MM.yyyy", "M/d/yyyy").
std::wstring ShortDatePattern();
WCHAR DecimalSeparator();

std::wstring FormatShortDate(int year, int month, int day);
// Reads the short-date pattern or ISO yyyy-MM-dd; false for anything else or an invalid date.
bool ParseShortDate(std::wstring_view text, int& year, int& month, int& day);
// Reads a decimal number written with the user's separator or a point; the whole text must
// be the number (blanks around it allowed).
bool ParseLocaleNumber(std::wstring_view text, double& value);

bool ValidCivilDate(int year, int month, int day);

// Whole days since 1899-12-30 and back.
DATE DateFromCivil(int year, int month, int day);
bool CivilFromDate(DATE date, int& year, int& month, int& day);

// For tests: use this pattern and separator instead of the locale's (empty pattern: reset).
void OverrideLocaleForTesting(std::wstring pattern, WCHAR decimalSeparator);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// FromUtf8 into a new BSTR; null when out of memory.
BSTR BstrFromUtf8(std::string_view text);
// FromUtf8 appended to out, for reads of many texts into one buffer.
void AppendFromUtf8(std::string_view text, std::wstring& out);

// Lower case by the Unicode rules, character by character, in place: the one folding of case
// that every comparison ignoring case goes through, wherever it runs.
void LowerCase(WCHAR* text, std::size_t length);

// File names between the system's Windows-style paths and the file system's. In a wide path
// '\\' is a folder separator, as '/' is; a real backslash of a Linux name travels as U+F05C, and a
// byte that is not part of valid UTF-8 as U+DC00 + the byte, so every name comes back as it was.
std::wstring WidePathFromNative(std::string_view native);
std::string NativePathFromWide(std::wstring_view wide);

} // namespace ole
