/*
 * Converts values between VARIANTs, parsed literals and stored cells by the kind of their column,
 * and keeps the details of the last failure. KindOfDeclaredType chooses the kind, VariantToCell
 * and LiteralToCell convert towards storage, CellToVariant converts back, and the Cursor methods
 * here build on the same rules. To record a failure, call SetLastError first: it clears the marks
 * that NoteServerFailure, NoteMissingRow, NoteDamage and NoteFailureFromTheSystem then add. This
 * state is shared by the whole process, so each failure replaces the one before.
 */
#include "platform/adoce/engine.h"

#include <cstdio>
#include <limits>

namespace adoce {

namespace {
std::string& LastError() {
    static std::string text;
    return text;
}
ErrorKind lastKind = ErrorKind::Other;
int lastCode = 0;
bool lastOnServer = false;
} // namespace

namespace {
bool lastFailureWasDamage = false;
bool lastFailureWasMissingRow = false;
bool lastFailureCameFromTheSystem = false;
void (*damageHandler)(const std::wstring&, const Error&) = nullptr;
} // namespace

void SetLastError(std::string text, ErrorKind kind, int code) {
    LastError() = std::move(text);
    lastKind = kind;
    lastCode = code;
    lastOnServer = false;
    lastFailureWasDamage = false;
    lastFailureWasMissingRow = false;
    lastFailureCameFromTheSystem = false;
}

void NoteServerFailure() {
    lastOnServer = true;
}

void NoteMissingRow() {
    lastFailureWasMissingRow = true;
}

namespace {

// Zero padding keeps the width fixed, so that stored dates sort as text in date order and
// CellToVariant can test for ten characters.
std::string IsoDate(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// The caller owns the string and releases it with VariantClear, which also accepts the null string
// left when memory runs out.
HRESULT Text(const std::string& text, VARIANT* value) {
    value->vt = VT_BSTR;
    value->bstrVal = ole::BstrFromUtf8(text);
    return value->bstrVal ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// The cell is reset first, so a null or empty value, or a failed conversion, leaves it as a
// default Cell. Otherwise the value is converted to the one VARIANT type its kind is stored from.
HRESULT VariantToCell(const VARIANT& value, ColumnKind kind, Cell& cell) {
    cell = Cell{};
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return S_OK;
    VARIANT converted;
    VariantInit(&converted);
    HRESULT hr = S_OK;
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Bit:
        hr = VariantChangeType(&converted, &value, 0, kind == ColumnKind::Bit ? VT_BOOL : VT_I4);
        if (SUCCEEDED(hr)) {
            cell.type = Cell::Integer;
            cell.integer = kind == ColumnKind::Bit ? (converted.boolVal ? 1 : 0) : converted.lVal;
        }
        break;
    case ColumnKind::Real:
        hr = VariantChangeType(&converted, &value, 0, VT_R8);
        if (SUCCEEDED(hr)) {
            cell.type = Cell::Real;
            cell.real = converted.dblVal;
        }
        break;
    case ColumnKind::Date: {
        // A number would convert too, as VT_DATE counts days: 5 would become 1900-01-04. Only text
        // and real dates are let through.
        if (value.vt != VT_BSTR && value.vt != VT_DATE)
            return DISP_E_TYPEMISMATCH;
        hr = VariantChangeType(&converted, &value, 0, VT_DATE);
        int year, month, day;
        if (SUCCEEDED(hr) && !ole::CivilFromDate(converted.date, year, month, day))
            hr = DISP_E_OVERFLOW;
        if (SUCCEEDED(hr)) {
            cell.type = Cell::Text;
            cell.text = IsoDate(year, month, day);
        }
        break;
    }
    case ColumnKind::Text:
        hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
        if (SUCCEEDED(hr)) {
            cell.type = Cell::Text;
            // The length comes from the BSTR itself, not from a terminator, so a '\0' inside the
            // text does not cut it short here.
            cell.text = ole::ToUtf8({converted.bstrVal, SysStringLen(converted.bstrVal)});
        }
        break;
    case ColumnKind::Untyped:
        // With no declared type to convert to, these three keep their own type; others, a VT_DATE
        // for example, are stored as text.
        if (value.vt == VT_I4 || value.vt == VT_BOOL) {
            cell.type = Cell::Integer;
            cell.integer = value.vt == VT_I4 ? value.lVal : (value.boolVal ? 1 : 0);
        } else if (value.vt == VT_R8) {
            cell.type = Cell::Real;
            cell.real = value.dblVal;
        } else {
            return VariantToCell(value, ColumnKind::Text, cell);
        }
        break;
    }
    VariantClear(&converted);
    return hr;
}

// Keeps the literal's own type, with no column to convert for. A boolean becomes its integer, and
// integers keep all their digits, unlike in LiteralToCell.
Cell LiteralToCellNatural(const Literal& literal) {
    Cell cell;
    switch (literal.kind) {
    case Literal::Text:
        cell.type = Cell::Text;
        cell.text = ole::ToUtf8(literal.text);
        break;
    case Literal::Integer:
    case Literal::Boolean:
        cell.type = Cell::Integer;
        cell.integer = literal.integer;
        break;
    case Literal::Real:
        cell.type = Cell::Real;
        cell.real = literal.real;
        break;
    case Literal::Null:
        break;
    }
    return cell;
}

// Goes through a VARIANT so that a literal is converted by the same rules as a value given to
// UpdateCurrent.
HRESULT LiteralToCell(const Literal& literal, ColumnKind kind, Cell& cell) {
    VARIANT value;
    VariantInit(&value);
    switch (literal.kind) {
    case Literal::Text:
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(literal.text.data(), literal.text.size());
        break;
    case Literal::Integer:
        // VT_I4 holds 32 bits: 2147483647 stays a whole number, 2147483648 goes on as a double and
        // is stored as Real in an Untyped column.
        if (literal.integer >= std::numeric_limits<LONG>::min() &&
            literal.integer <= std::numeric_limits<LONG>::max()) {
            value.vt = VT_I4;
            value.lVal = static_cast<LONG>(literal.integer);
        } else {
            value.vt = VT_R8;
            value.dblVal = static_cast<double>(literal.integer);
        }
        break;
    case Literal::Real:
        value.vt = VT_R8;
        value.dblVal = literal.real;
        break;
    case Literal::Boolean:
        value.vt = VT_BOOL;
        value.boolVal = literal.integer ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case Literal::Null:
        value.vt = VT_NULL;
        break;
    }
    const HRESULT hr = VariantToCell(value, kind, cell);
    VariantClear(&value);
    return hr;
}

// Compares only the start, ignoring case: "varchar(50)" is Text, "DATETIME" is Date, and "BIGINT"
// matches nothing and is Untyped. SQLite gives a null type for an expression such as count(*).
ColumnKind KindOfDeclaredType(const char* declaredType) {
    if (!declaredType)
        return ColumnKind::Untyped;
    // Runs for every column of every statement opened: compared in place, without copies.
    auto starts = [&](const char* prefix) {
        const char* type = declaredType;
        for (; *prefix; ++prefix, ++type)
            if ((*type >= 'a' && *type <= 'z' ? *type - 'a' + 'A' : *type) != *prefix)
                return false; // also at the end of type, whose '\0' matches no letter
        return true;
    };
    if (starts("INT"))
        return ColumnKind::Integer;
    if (starts("FLOAT") || starts("REAL") || starts("DOUBLE"))
        return ColumnKind::Real;
    if (starts("BIT") || starts("BOOL"))
        return ColumnKind::Bit;
    if (starts("DATE"))
        return ColumnKind::Date;
    if (starts("VARCHAR") || starts("CHAR") || starts("TEXT") || starts("NVARCHAR"))
        return ColumnKind::Text;
    return ColumnKind::Untyped;
}

namespace {

bool IsWholeKind(ColumnKind kind) {
    return kind == ColumnKind::Integer || kind == ColumnKind::Untyped;
}

// A whole number the column gives as VT_I4 (see CellToVariant).
bool ReadsAsLong(const Cell& cell, ColumnKind kind) {
    return IsWholeKind(kind) && cell.type == Cell::Integer &&
           cell.integer >= std::numeric_limits<std::int32_t>::min() &&
           cell.integer <= std::numeric_limits<std::int32_t>::max();
}

// A number the column gives as VT_R8 or VT_I4, of the same value either way.
bool ReadsAsNumber(const Cell& cell, ColumnKind kind) {
    // Bit, Date and Text columns are left out even when the cell is a number, since CellToVariant
    // gives those as a boolean or as text.
    return (kind == ColumnKind::Real || IsWholeKind(kind)) &&
           (cell.type == Cell::Integer || cell.type == Cell::Real);
}

// Takes the current row and moves on while plain says it reads plainly.
template <class Plain, class Take> bool ReadPlainRows(Cursor& cursor, Plain plain, Take take) {
    // Stops on the first row that is not plain without passing it, so the caller can read it
    // another way; AtEnd tells this from a finished read. False means Next failed, and the row
    // before it has already been taken.
    while (!cursor.AtEnd()) {
        const Row& row = cursor.Current();
        if (!plain(row))
            return true;
        take(row);
        if (!cursor.Next())
            return false;
    }
    return true;
}

} // namespace

// Appends the first reads.size() columns row after row: two reads over three plain rows add six
// values. A row goes in whole or not at all, because plain checks all its columns before take adds
// one.
bool Cursor::ReadNumbers(const std::vector<NumberRead>& reads, std::vector<double>& values) {
    if (reads.size() > static_cast<std::size_t>(ColumnCount()))
        return true;
    const std::vector<ColumnKind>& kinds = Kinds();
    const auto plain = [&](const Row& row) {
        for (std::size_t i = 0; i < reads.size(); ++i)
            if (reads[i] == NumberRead::Whole ? !ReadsAsLong(row[i], kinds[i])
                                              : !ReadsAsNumber(row[i], kinds[i]))
                return false;
        return true;
    };
    const auto take = [&](const Row& row) {
        for (std::size_t i = 0; i < reads.size(); ++i)
            values.push_back(row[i].type == Cell::Integer ? static_cast<double>(row[i].integer)
                                                          : row[i].real);
    };
    return ReadPlainRows(*this, plain, take);
}

// Cuts at the first '\0': "ab\0cd" appends "ab". With none, find gives npos and substr keeps the
// whole text.
void AppendStoredText(std::string_view stored, std::wstring& out) {
    ole::AppendFromUtf8(stored.substr(0, stored.find('\0')), out);
}

// Overwrites value without releasing what it held, so the caller must have cleared it. Each case
// returns when the cell fits the kind; a break leads to the text conversion at the end.
HRESULT CellToVariant(const Cell& cell, ColumnKind kind, VARIANT* value) {
    VariantInit(value);
    if (cell.type == Cell::Null) {
        value->vt = VT_NULL;
        return S_OK;
    }
    const bool numeric = cell.type == Cell::Integer || cell.type == Cell::Real;
    const double number =
        cell.type == Cell::Integer ? static_cast<double>(cell.integer) : cell.real;
    switch (kind) {
    case ColumnKind::Bit:
        if (numeric) {
            value->vt = VT_BOOL;
            value->boolVal = number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
        break;
    case ColumnKind::Date:
        if (cell.type == Cell::Text) {
            int year, month, day;
            // Only text that IsoDate would write identically counts as a date. "05/03/2024" also
            // has ten characters but differs from its ISO form, so it reads as text.
            if (cell.text.size() == 10 &&
                ole::ParseShortDate(ole::FromUtf8(cell.text), year, month, day) &&
                IsoDate(year, month, day) == cell.text) {
                value->vt = VT_DATE;
                value->date = ole::DateFromCivil(year, month, day);
                return S_OK;
            }
        }
        break;
    case ColumnKind::Real:
        if (numeric) {
            value->vt = VT_R8;
            value->dblVal = number;
            return S_OK;
        }
        break;
    case ColumnKind::Integer:
    case ColumnKind::Untyped:
        if (ReadsAsLong(cell, kind)) {
            value->vt = VT_I4;
            value->lVal = static_cast<LONG>(cell.integer);
            return S_OK;
        }
        if (numeric) {
            value->vt = VT_R8;
            value->dblVal = number;
            return S_OK;
        }
        break;
    case ColumnKind::Text:
        break;
    }
    // A value that does not fit its column's kind reads as what it is.
    if (cell.type == Cell::Text)
        return Text(cell.text, value);
    if (cell.type == Cell::Integer)
        return Text(std::to_string(cell.integer), value);
    char text[64];
    // Fifteen digits show 0.1 as "0.1", where seventeen would give 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.15g", cell.real);
    return Text(text, value);
}

void Connection::SetDamageHandler(void (*handler)(const std::wstring&, const Error&)) {
    damageHandler = handler;
}

// Only SetLastError clears this, so it outlives later successes; ask right after a failure.
bool Connection::LastFailureWasDamage() {
    return lastFailureWasDamage;
}

bool Connection::LastFailureWasMissingRow() {
    return lastFailureWasMissingRow;
}

bool Connection::LastFailureCameFromTheSystem() {
    return lastFailureCameFromTheSystem;
}

void NoteDamage() {
    lastFailureWasDamage = true;
}

void NoteFailureFromTheSystem(bool fromTheSystem) {
    lastFailureCameFromTheSystem = fromTheSystem;
}

void TellDamage(const std::wstring& path, const Error& error) {
    if (damageHandler)
        damageHandler(path, error);
}

std::wstring LastErrorDescription() {
    return ole::FromUtf8(LastError());
}

Error LastFailure() {
    return Error{lastKind, lastCode, LastErrorDescription(), lastOnServer};
}

HRESULT Cursor::UpdateCurrent(int column, const VARIANT& value) {
    if (!withRowId_ || atEnd_ || column < 0 || column >= ColumnCount())
        return E_FAIL;
    Cell cell;
    if (HRESULT hr = VariantToCell(value, Kinds()[column], cell); FAILED(hr)) {
        SetLastError("the value does not fit the column's type");
        return hr;
    }
    // The write comes first, so that if it fails current_ still shows the old value.
    if (HRESULT hr = WriteCurrent(column, cell); FAILED(hr))
        return hr;
    current_[column] = std::move(cell);
    return S_OK;
}

} // namespace adoce
