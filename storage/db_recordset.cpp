/*
 * Wraps the component's connection and recordset objects so that callers work with SQL text,
 * ordinals and plain results. A DbRecordset is built on a DbConnection, which it keeps a pointer
 * to and which must therefore outlive it; Open runs a statement and fetches the field collection,
 * and the moves, reads and writes then act on the row under the cursor. Values and names read are
 * held in one slot each, owned by the recordset, so a result lasts only until the next call that
 * refills its slot. Failures come back as false, null or a substitute value, not as exceptions.
 */
#include "storage/db_recordset.h"

#include <cwchar>

namespace {

CLSID connectionClass;
CLSID recordsetClass;
const IID IID_Connection = {
    0x113033DE, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};
const IID IID_Recordset = {
    0x113033F6, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};

// COM and the connection class id, once per process, before the first connection.
void PrepareConnectionClass() {
    // A function-local static is initialised once, even with several threads calling, so the class
    // id is looked up by the first caller and the others wait for it.
    static const bool ready = [] {
        CoInitializeEx(nullptr, 0);
        CLSIDFromProgID(L"ADOCE.Connection.3.0", &connectionClass);
        return true;
    }();
    (void)ready;
}

void PrepareRecordsetClass() {
    static const bool ready = [] {
        CoInitializeEx(nullptr, 0);
        CLSIDFromProgID(L"ADOCE.Recordset.3.0", &recordsetClass);
        return true;
    }();
    (void)ready;
}

// A text value for a call into the component; freed by the caller with VariantClear.
FieldValue TextValue(LPCWSTR text) {
    FieldValue value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    // Null text becomes an empty string, so a null result can only mean that the allocation
    // failed.
    value.bstrVal = SysAllocString(text ? text : L"");
    if (!value.bstrVal)
        _com_issue_error(E_OUTOFMEMORY);
    return value;
}

void ClearValue(FieldValue& value) {
    if (HRESULT hr = VariantClear(&value); FAILED(hr))
        _com_issue_error(hr);
}

// Takes the pointer by reference and nulls it, so that releasing twice, as FetchField and then the
// destructor may, does no harm.
template <class T> void ReleaseAndNull(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

// Writes the code to the debug output and returns, so callers carry on after it. The code prints
// as a signed decimal: E_OUTOFMEMORY, 0x8007000E, comes out as -2147024882.
void _com_issue_error(HRESULT error) {
    WCHAR text[1024];
    std::swprintf(text, 1024, L"_com_issue_error(%ld)\n", static_cast<long>(error));
    OutputDebugStringW(text);
}

// ---- DbConnection ------------------------------------------------------------------------------

DbConnection::DbConnection(LPCWSTR connectionText) {
    // Creates no connection object: the text is kept for DbRecordset::Open, which passes it as the
    // active connection.
    PrepareConnectionClass();
    connectionText_ = SysAllocString(connectionText ? connectionText : L"");
}

DbConnection::DbConnection() {
    PrepareConnectionClass();
    connectionText_ = SysAllocString(L"");
    CoCreateInstance(connectionClass, nullptr, CLSCTX_INPROC_SERVER, IID_Connection,
                     reinterpret_cast<LPVOID*>(&connection_));
    if (!connection_)
        return;
    BSTR provider = SysAllocString(L"cedb");
    BSTR empty = SysAllocString(L"");
    connection_->put_Provider(provider);
    connection_->Open(empty, empty, empty, adConnectUnspecified);
    SysFreeString(provider);
    SysFreeString(empty);
}

DbConnection::~DbConnection() {
    if (connection_) {
        connection_->Close();
        ReleaseAndNull(connection_);
    }
    SysFreeString(connectionText_);
}

// ---- DbRecordset -------------------------------------------------------------------------------

DbRecordset::DbRecordset(DbConnection* connection) : connection_(connection) {
    // Both slots are made valid before anything else, since the destructor clears them even when
    // no recordset could be created.
    VariantInit(&value_);
    VariantInit(&name_);
    PrepareRecordsetClass();
    CoCreateInstance(recordsetClass, nullptr, CLSCTX_INPROC_SERVER, IID_Recordset,
                     reinterpret_cast<LPVOID*>(&recordset_));
    if (recordset_ && connection_->ConnectionObject()) {
        FieldValue object;
        VariantInit(&object);
        object.vt = VT_DISPATCH;
        object.pdispVal = connection_->ConnectionObject();
        recordset_->put_ActiveConnection(object);
    }
}

DbRecordset::~DbRecordset() {
    // The cursor is closed while the recordset still exists; then the field, its collection and
    // the recordset are released, innermost first.
    Close();
    ReleaseAndNull(field_);
    ReleaseAndNull(fields_);
    ReleaseAndNull(recordset_);
    ClearValue(value_);
    ClearValue(name_);
}

bool DbRecordset::Open(LPCWSTR sql, LONG cursorType, LONG lockType) {
    if (!recordset_)
        return false;
    if (open_)
        Close();
    FieldValue source = TextValue(sql);
    FieldValue active = TextValue(connection_->ConnectionText());
    const HRESULT hr = recordset_->Open(source, active, cursorType, lockType, adCmdUnknown);
    ClearValue(source);
    ClearValue(active);
    open_ = SUCCEEDED(hr);
    if (open_) {
        // The field and collection of the previous statement describe other columns, so they are
        // dropped before the new ones are fetched. The count starts from 0 in case no collection
        // comes back.
        ReleaseAndNull(field_);
        ReleaseAndNull(fields_);
        fieldCount_ = 0;
        recordset_->get_Fields(&fields_);
        if (fields_)
            fields_->get_Count(&fieldCount_);
    }
    return open_;
}

bool DbRecordset::Close() {
    if (!recordset_)
        return false;
    if (open_) {
        recordset_->Close();
        open_ = false;
    }
    return true;
}

bool DbRecordset::MoveFirst() {
    return recordset_ && SUCCEEDED(recordset_->MoveFirst());
}

bool DbRecordset::MoveNext() {
    return recordset_ && SUCCEEDED(recordset_->MoveNext());
}

// False also when the position cannot be asked, so false alone does not prove that a row is there.
bool DbRecordset::IsEOF() {
    VARIANT_BOOL eof = VARIANT_FALSE;
    if (!recordset_ || FAILED(recordset_->get_EOF(&eof)))
        return false;
    return eof == VARIANT_TRUE;
}

// Leaves the field in field_, replacing the one fetched before; a caller must not hold on to
// field_ across another fetch.
bool DbRecordset::FetchField(LONG ordinal) {
    if (!fields_)
        return false;
    ReleaseAndNull(field_);
    FieldValue index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = ordinal;
    return SUCCEEDED(fields_->get_Item(index, &field_)) && field_;
}

// The result must not be cleared by the caller and is good until the next GetValue or the
// recordset's end. No recordset or no such column gives the integer 0, while another failed read
// gives the text "Empty".
FieldValue DbRecordset::GetValue(LONG ordinal) {
    FieldValue zero;
    VariantInit(&zero);
    zero.vt = VT_I4;
    zero.lVal = 0;
    if (!recordset_)
        return zero;
    // The slot holds "Empty" where no value could be read; made only then, as a read that
    // succeeds replaces it at once.
    ClearValue(value_);
    FieldValue read;
    VariantInit(&read);
    const HRESULT hr = adoce::ReadFieldValue(recordset_, ordinal, &read);
    if (hr == DISP_E_BADINDEX) { // no such field
        value_ = TextValue(L"Empty");
        return zero;
    }
    // The slot takes over what was read without copying it, so read itself is not cleared.
    value_ = SUCCEEDED(hr) ? read : TextValue(L"Empty");
    return value_; // shallow: what it refers to stays owned by the slot
}

// Unlike GetValue, fills a value that the caller owns and clears. It is initialised without being
// freed first, so it must not come in holding a string or object.
bool DbRecordset::CopyValue(LONG ordinal, FieldValue& copy) {
    VariantInit(&copy);
    return recordset_ && FetchField(ordinal) && SUCCEEDED(field_->get_Value(&copy));
}

void DbRecordset::AppendText(LONG ordinal, std::wstring& text) {
    adoce::AppendFieldText(recordset_, ordinal, text);
}

bool DbRecordset::ReadIds(std::vector<LONG>& ids) {
    static const std::vector<NumberRead> kId = {NumberRead::Whole};
    std::vector<double> read;
    // Whatever was read is appended below, even when the answer is false; ids already in the list
    // stay in front.
    const bool moved = adoce::ReadNumberColumns(recordset_, kId, read);
    ids.reserve(ids.size() + read.size());
    for (double id : read)
        ids.push_back(static_cast<LONG>(id)); // a 32-bit whole number, exact as a double
    return moved;
}

bool DbRecordset::ReadNumbers(const std::vector<NumberRead>& reads, std::vector<double>& values) {
    return adoce::ReadNumberColumns(recordset_, reads, values);
}

// The name belongs to the recordset and lasts until the next GetFieldName or SetValue, which calls
// this too. Null means no such field; a field whose name cannot be read gives "Empty".
LPCWSTR DbRecordset::GetFieldName(LONG ordinal) {
    if (!recordset_ || !FetchField(ordinal))
        return nullptr;
    ClearValue(name_);
    name_ = TextValue(L"Empty");
    BSTR name = nullptr;
    if (SUCCEEDED(field_->get_Name(&name))) {
        ClearValue(name_);
        // Clearing left the slot without a type, so it is set again; the slot then owns the string
        // that get_Name allocated.
        name_.vt = VT_BSTR;
        name_.bstrVal = name;
    }
    return name_.bstrVal;
}

// Sets the field, then has Update write the same value under the field's name. The answer is
// Update's alone, and Database::AllocateId hands out an id only when it is true.
bool DbRecordset::SetValue(LONG ordinal, const FieldValue& value) {
    if (!recordset_ || !FetchField(ordinal))
        return false;
    field_->put_Value(value);
    // This fetches the field anew, so field_ is no longer the object the value was put into.
    LPCWSTR name = GetFieldName(ordinal);
    FieldValue fields = TextValue(name);
    const HRESULT hr = recordset_->Update(fields, value);
    ClearValue(fields);
    return SUCCEEDED(hr);
}
