// The component's COM objects: Connection, Recordset, Fields and Field.
#include "platform/adoce/objects.h"

#include "platform/adoce/file_engine.h"
#include "platform/adoce/server_engine.h"

#include <atomic>
#include <memory>
#include <vector>

// Gives the program its data access objects over two engines, SQLite files and a PostgreSQL
// server, chosen by the form of the location. A recordset's Open translates the statement, finds
// the engine's connection for the location and either executes the statement or holds a cursor
// over its rows. Fields and field objects keep no row data: they point back to their recordset and
// read its current cursor, so Close cuts that link before the cursor goes. The free functions at
// the end route a location to its engine, and several do nothing for the other kind.
const IID IID_ADOCEConnection = {
    0x113033DE, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};
const IID IID_ADOCERecordset = {
    0x113033F6, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};
const CLSID CLSID_ADOCEConnection = {
    0x113033E0, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};
const CLSID CLSID_ADOCERecordset = {
    0x113033F8, 0xF682, 0x11D2, {0xBB, 0x62, 0x00, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};

namespace adoce {
namespace {

// Reference counting and QueryInterface for one interface besides IUnknown and IDispatch.
template <class Interface> class ComObject : public Interface {
public:
    ComObject(const IID& iid) : iid_(iid) {}
    // Virtual because Release deletes through this base: the derived destructors, which release
    // fields, cursors and connections, must run.
    virtual ~ComObject() = default;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        // The three interfaces share one pointer, so a caller comparing IUnknown pointers sees one
        // object. An unknown iid stores null and leaves the count alone.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_) {
            *object = static_cast<Interface*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    IID iid_;
    // Starts at 1: the reference belongs to whoever wrote new, who must pass it on or release it.
    ULONG references_ = 1;
};

const IID IID_ADOCEFields = {
    0x113033F0, 0xF682, 0x11D2, {0xBB, 0x62, 0, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};
const IID IID_ADOCEField = {
    0x113033F2, 0xF682, 0x11D2, {0xBB, 0x62, 0, 0xC0, 0x4F, 0x68, 0x0A, 0xCC}};

class RecordsetObject;

// One column of a recordset, whichever row is current: the same object gives another value after
// MoveNext. A caller may hold it longer than the recordset stays open; once detached, its methods
// answer E_FAIL.
class FieldObject final : public ComObject<ADOCEField> {
public:
    FieldObject(RecordsetObject* owner, int column)
        : ComObject(IID_ADOCEField), owner_(owner), column_(column) {}
    ~FieldObject() override { VariantClear(&pending_); }
    HRESULT get_Name(BSTR* name) override;
    HRESULT get_Value(VARIANT* value) override;
    HRESULT put_Value(VARIANT value) override;
    void Detach() { owner_ = nullptr; }

private:
    // Not counted, since a counted reference would make a cycle with the recordset. Detach sets it
    // to null before the recordset closes or goes.
    RecordsetObject* owner_;
    int column_;
    // Zeroed, which is VT_EMPTY, so that VariantCopy and VariantClear may run on it before a value
    // was put.
    VARIANT pending_{};
};

// The columns of one opening of a recordset. It outlives that opening when a caller still holds
// it, and then counts 0 fields and answers DISP_E_BADINDEX.
class FieldsObject final : public ComObject<ADOCEFields> {
public:
    FieldsObject(RecordsetObject* owner, int count)
        : ComObject(IID_ADOCEFields), owner_(owner), fields_(count, nullptr) {}
    ~FieldsObject() override { Detach(); }
    HRESULT get_Count(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = owner_ ? static_cast<LONG>(fields_.size()) : 0;
        return S_OK;
    }
    HRESULT get_Item(VARIANT index, ADOCEField** field) override {
        if (!field)
            return E_POINTER;
        *field = nullptr;
        LONG ordinal;
        // Ordinals count from 0 and come as a 16 or 32 bit integer; a column's name as index is a
        // type mismatch.
        if (index.vt == VT_I4)
            ordinal = index.lVal;
        else if (index.vt == VT_I2)
            ordinal = index.iVal;
        else
            return DISP_E_TYPEMISMATCH;
        if (!owner_ || ordinal < 0 || ordinal >= static_cast<LONG>(fields_.size()))
            return DISP_E_BADINDEX;
        // Made at the first request and kept, so asking for the same ordinal again gives the same
        // object.
        if (!fields_[ordinal])
            fields_[ordinal] = new FieldObject(owner_, ordinal);
        // The vector keeps the reference from new and the caller gets one of its own: after the
        // first request the count is 2, the caller's Release leaves 1, and Detach drops the last.
        fields_[ordinal]->AddRef();
        *field = fields_[ordinal];
        return S_OK;
    }
    void Detach() {
        owner_ = nullptr;
        for (FieldObject*& field : fields_) {
            if (field) {
                // Detached before it is released: a caller's reference may keep the field alive,
                // and it must not reach a recordset that is gone.
                field->Detach();
                field->Release();
                field = nullptr;
            }
        }
    }

private:
    RecordsetObject* owner_;
    std::vector<FieldObject*> fields_;
};

// Holds no link to a database: Open takes whatever it is given and succeeds. The engine's
// connection is found when a recordset opens, so a wrong location shows up there.
class ConnectionObject final : public ComObject<ADOCEConnection> {
public:
    ConnectionObject() : ComObject(IID_ADOCEConnection) {}
    HRESULT put_Provider(BSTR) override { return S_OK; }
    HRESULT Open(BSTR, BSTR, BSTR, LONG) override {
        open_ = true;
        return S_OK;
    }
    HRESULT Close() override {
        open_ = false;
        return S_OK;
    }
    bool IsOpen() const { return open_; }

private:
    bool open_ = false;
};

class RecordsetObject final : public ComObject<ADOCERecordset> {
public:
    RecordsetObject() : ComObject(IID_ADOCERecordset) {}
    ~RecordsetObject() override {
        // Detaches the fields while this object still exists; those a caller holds would otherwise
        // point to freed memory.
        Close();
        if (bound_)
            bound_->Release();
    }

    HRESULT put_ActiveConnection(VARIANT connection) override {
        if (connection.vt != VT_DISPATCH || !connection.pdispVal)
            return DISP_E_TYPEMISMATCH;
        ADOCEConnection* object = nullptr;
        if (FAILED(connection.pdispVal->QueryInterface(IID_ADOCEConnection,
                                                       reinterpret_cast<void**>(&object))))
            return E_NOINTERFACE;
        // The old connection is released after the new reference is in hand, so setting the same
        // object again cannot destroy it. When QueryInterface fails, the earlier binding stays.
        if (bound_)
            bound_->Release();
        bound_ = object;
        return S_OK;
    }

    HRESULT Open(VARIANT source, VARIANT activeConnection, LONG cursorType, LONG lockType,
                 LONG) override {
        // Runs before the arguments are checked, so a failed Open leaves the recordset closed, not
        // on its former rows.
        Close();
        if (source.vt != VT_BSTR || !source.bstrVal)
            return E_INVALIDARG;
        Translation statement;
        if (!Translate({source.bstrVal, SysStringLen(source.bstrVal)}, statement)) {
            SetLastError("statement not understood");
            return E_FAIL;
        }
        // Creating a database takes its location from the statement itself; the bound connection
        // need only be there. The other statements take theirs from activeConnection, which must
        // be a string.
        if (statement.kind == Translation::CreateDatabase) {
            if (!bound_ || !Connection::Create(statement.path))
                return E_FAIL;
            return Opened(0);
        }
        const std::wstring path = activeConnection.vt == VT_BSTR && activeConnection.bstrVal
                                      ? std::wstring(activeConnection.bstrVal)
                                      : std::wstring();
        Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
        if (!connection)
            return E_FAIL;
        if (statement.kind != Translation::Query) {
            // A statement without rows opens the recordset with no cursor and 0 columns: get_EOF
            // says true, and MoveFirst succeeds.
            if (FAILED(connection->Execute(statement)))
                return E_FAIL;
            return Opened(0);
        }
        // Rows can be written back when one table gives them, since the cursor must then carry a
        // row id. A keyset cursor over a join is therefore opened as a read-only one.
        const bool updatable =
            cursorType == adOpenKeyset && lockType != adLockReadOnly && statement.singleTable;
        if (FAILED(connection->Query(statement, updatable, cursor_)))
            return E_FAIL;
        // Kept so that MoveFirst can run the statement again; moved in after the query has
        // succeeded, as the query still reads it.
        source_ = std::move(statement);
        connection_ = connection;
        updatable_ = updatable;
        return Opened(cursor_->ColumnCount());
    }

    HRESULT MoveFirst() override {
        if (!open_)
            return E_FAIL;
        if (!cursor_)
            return S_OK;
        // With moved_ at 0 the cursor still stands on its first row. Otherwise the new cursor
        // replaces the old one after its query succeeded, so a failure leaves the position as it
        // was. Field objects stay valid, as they look the cursor up through the recordset, but the
        // rows may differ from those of the first run.
        if (moved_ != 0) {
            // A forward-only cursor starts again by running its statement again.
            std::unique_ptr<Cursor> again;
            if (FAILED(connection_->Query(source_, updatable_, again)))
                return E_FAIL;
            cursor_ = std::move(again);
            moved_ = 0;
        }
        // As in ADO, there is no first row to move to in a result without rows.
        return cursor_->AtEnd() ? E_FAIL : S_OK;
    }
    HRESULT MoveNext() override {
        if (!open_ || !cursor_ || cursor_->AtEnd())
            return E_FAIL;
        // Counted before the step, so MoveFirst runs the statement again even after a step that
        // failed. With two rows, the second MoveNext succeeds and reaches the end, and the third
        // gives E_FAIL.
        ++moved_;
        return cursor_->Next() ? S_OK : E_FAIL;
    }
    HRESULT get_EOF(VARIANT_BOOL* eof) override {
        if (!eof)
            return E_POINTER;
        if (!open_)
            return E_FAIL;
        *eof = !cursor_ || cursor_->AtEnd() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT get_Fields(ADOCEFields** fields) override {
        if (!fields)
            return E_POINTER;
        *fields = nullptr;
        if (!open_ || !fields_)
            return E_FAIL;
        fields_->AddRef();
        *fields = fields_;
        return S_OK;
    }
    // Writes one column of the current row: fields is a single column name, compared exactly, case
    // included, and values its one new value. Of two columns with the same name the first is
    // taken.
    HRESULT Update(VARIANT fields, VARIANT values) override {
        if (!open_ || !updatable_ || !cursor_ || fields.vt != VT_BSTR || !fields.bstrVal)
            return E_FAIL;
        const auto& names = cursor_->Names();
        const std::string name = ole::ToUtf8({fields.bstrVal, SysStringLen(fields.bstrVal)});
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return cursor_->UpdateCurrent(static_cast<int>(i), values);
        return E_INVALIDARG;
    }
    // Succeeds on a closed recordset too, which Open and the destructor rely on. The bound
    // connection stays for the next Open.
    HRESULT Close() override {
        if (fields_) {
            fields_->Detach();
            fields_->Release();
            fields_ = nullptr;
        }
        cursor_.reset();
        open_ = false;
        moved_ = 0;
        return S_OK;
    }

    // Borrowed: Open, Close and a MoveFirst that runs the statement again destroy the cursor, so
    // fetch it anew for each use.
    const Cursor* CurrentCursor() const { return cursor_.get(); }
    // The value of the field at column, as the field's get_Value gives it.
    HRESULT FieldValue(LONG column, VARIANT* value) const {
        // open_ is tested first because columns_ keeps its old value after Close. A bad column is
        // reported ahead of a missing row.
        if (!open_ || column < 0 || column >= columns_)
            return DISP_E_BADINDEX;
        if (!cursor_ || cursor_->AtEnd())
            return E_FAIL; // no current row
        return CellToVariant(cursor_->Current()[static_cast<std::size_t>(column)],
                             cursor_->Kinds()[static_cast<std::size_t>(column)], value);
    }
    bool Updatable() const { return updatable_; }
    // Reads numbers from many rows in one call, appending to values. A recordset that is closed or
    // has no cursor, or more reads than columns, appends nothing and still returns true; false
    // comes from the cursor alone.
    bool ReadNumbers(const std::vector<NumberRead>& reads, std::vector<double>& values) {
        if (!open_ || !cursor_ || reads.size() > static_cast<std::size_t>(columns_))
            return true;
        const std::size_t before = values.size();
        const bool read = cursor_->ReadNumbers(reads, values);
        // Rows passed are worked out from the values appended, so that MoveFirst knows the cursor
        // has left its first row: 3 reads and 12 new values make 4 rows. What values held before
        // the call is not counted, and an empty list of reads would divide by zero.
        if (!reads.empty())
            moved_ += static_cast<long>((values.size() - before) / reads.size());
        return read;
    }

private:
    // Expects fields_ to be null, as Close leaves it; an earlier object would be lost with its
    // reference.
    HRESULT Opened(int columns) {
        open_ = true;
        columns_ = columns;
        fields_ = new FieldsObject(this, columns);
        return S_OK;
    }

    ADOCEConnection* bound_ = nullptr;
    // Borrowed from the engine. CloseAll destroys the server connections, so a recordset opened on
    // one must not run its statement again or write after that.
    Connection* connection_ = nullptr;
    std::unique_ptr<Cursor> cursor_;
    Translation source_;
    FieldsObject* fields_ = nullptr;
    bool open_ = false;
    int columns_ = 0; // of fields_
    bool updatable_ = false;
    // Steps taken since the statement ran; not 0 means MoveFirst must run it again.
    long moved_ = 0;
};

HRESULT FieldObject::get_Name(BSTR* name) {
    if (!name)
        return E_POINTER;
    // A name needs a cursor but no current row, so it can be read at the end of the rows and from
    // an empty result.
    if (!owner_ || !owner_->CurrentCursor())
        return E_FAIL;
    const std::wstring text = ole::FromUtf8(owner_->CurrentCursor()->Names()[column_]);
    *name = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT FieldObject::get_Value(VARIANT* value) {
    if (!value)
        return E_POINTER;
    const Cursor* cursor = owner_ ? owner_->CurrentCursor() : nullptr;
    if (!cursor || cursor->AtEnd())
        return E_FAIL; // no current row
    return CellToVariant(cursor->Current()[column_], cursor->Kinds()[column_], value);
}

HRESULT FieldObject::put_Value(VARIANT value) {
    if (!owner_ || !owner_->Updatable())
        return E_FAIL;
    // Frees the value put before and copies a string's memory, so the caller still owns what it
    // passed.
    return VariantCopy(&pending_, &value);
}

} // namespace

HRESULT CreateConnection(REFIID iid, void** object) {
    auto* connection = new ConnectionObject();
    const HRESULT hr = connection->QueryInterface(iid, object);
    // Drops the reference from new. On success the caller's remains (1, 2, then 1); when the
    // interface is unknown or object is null, this deletes the connection.
    connection->Release();
    return hr;
}

HRESULT CreateRecordset(REFIID iid, void** object) {
    auto* recordset = new RecordsetObject();
    const HRESULT hr = recordset->QueryInterface(iid, object);
    // As in CreateConnection, the caller is left with the one reference, or the recordset is
    // deleted here on failure.
    recordset->Release();
    return hr;
}

void AppendFieldText(ADOCERecordset* recordset, LONG column, std::wstring& text) {
    // Every recordset of the process is made by CreateRecordset.
    const Cursor* cursor =
        recordset ? static_cast<RecordsetObject*>(recordset)->CurrentCursor() : nullptr;
    // With no row or no such column nothing is appended, which the caller cannot tell from an
    // empty text.
    if (!cursor || cursor->AtEnd() || column < 0 || column >= cursor->ColumnCount())
        return;
    const Cell& cell = cursor->Current()[static_cast<std::size_t>(column)];
    const ColumnKind kind = cursor->Kinds()[static_cast<std::size_t>(column)];
    // A text reads as itself in a column of every kind but a date's, which may read it as a
    // date.
    if (cell.type == Cell::Text && kind != ColumnKind::Date) {
        AppendStoredText(cell.text, text);
        return;
    }
    if (cell.type == Cell::Null)
        return;
    VARIANT value;
    // A value that converts to something other than a string, such as a number, adds nothing.
    if (SUCCEEDED(CellToVariant(cell, kind, &value)) && value.vt == VT_BSTR && value.bstrVal)
        text += value.bstrVal;
    VariantClear(&value);
}

bool ReadNumberColumns(ADOCERecordset* recordset, const std::vector<NumberRead>& reads,
                       std::vector<double>& values) {
    // A missing recordset counts as nothing to read, not as a failure.
    return !recordset || static_cast<RecordsetObject*>(recordset)->ReadNumbers(reads, values);
}

HRESULT ReadFieldValue(ADOCERecordset* recordset, LONG column, VARIANT* value) {
    if (!value)
        return E_POINTER;
    if (!recordset)
        return DISP_E_BADINDEX;
    return static_cast<RecordsetObject*>(recordset)->FieldValue(column, value);
}

// A location is a file's path unless it names a server.
Connection* Connection::ForPath(const std::wstring& location) {
    // A server's connection is shared by all who name it with the same text; another spelling of
    // the same server opens a second one. Null when the server cannot be reached.
    return IsServerLocation(location) ? ServerConnection::ForLocation(location)
                                      : FileConnection::ForPath(location);
}

Connection* Connection::Create(const std::wstring& location) {
    // On a server this leaves a transaction open for the schema statements that follow, and the
    // first other statement commits it. If the tables are there already it is rolled back, and
    // schema statements sent next are refused.
    return IsServerLocation(location) ? ServerConnection::Create(location)
                                      : FileConnection::Create(location);
}

void Connection::CloseAll() {
    FileConnection::CloseAll();
    // Also forgets the passwords typed for servers; a creation still under way is committed as its
    // connection is destroyed.
    ServerConnection::CloseAll();
}

} // namespace adoce

void adoce::CloseAllConnections() {
    Connection::CloseAll();
}

std::vector<std::wstring> adoce::TakeNotices() {
    return Connection::TakeNotices();
}

std::string adoce::CommittedStateOf(const std::wstring& location) {
    return location.empty() || IsServerLocation(location) ? std::string()
                                                          : FileCommittedState(location);
}

std::int64_t adoce::ChangeCount(const std::wstring& path) {
    // Opens the connection if there is none yet. The 0 given when that fails is not a sign that
    // nothing changed.
    Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
    return connection ? connection->ChangeCount() : 0;
}

std::int64_t adoce::OutsideChangeCount(const std::wstring& path) {
    // Leaves out this connection's own writes, which ChangeCount adds for a server.
    Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
    return connection ? connection->OutsideChangeCount() : 0;
}

void adoce::ExpectReads(const std::wstring& location, const std::wstring& keyColumn,
                        const std::vector<std::int64_t>& keys) {
    // Files need no such hint: it lets a server's connection send the reads of several keys in one
    // round trip.
    if (!IsServerLocation(location))
        return;
    Connection* connection = Connection::ForPath(location);
    if (!connection)
        return;
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    // The server's parameters go as text, so key 42 becomes "42".
    for (std::int64_t key : keys)
        texts.push_back(std::to_string(key));
    connection->ExpectKeys(ole::ToUtf8(keyColumn), std::move(texts));
}

void adoce::ReadAfresh(const std::wstring& location) {
    if (!IsServerLocation(location))
        return;
    if (Connection* connection = Connection::ForPath(location))
        connection->ReadAfresh();
}

void adoce::FinishReads(const std::wstring& location) {
    // The reverse of ReadAfresh: here it is a server that has nothing to do.
    if (IsServerLocation(location))
        return;
    if (Connection* connection = Connection::ForPath(location))
        connection->FinishReads();
}

bool adoce::BeginWriteTransaction(const std::wstring& path) {
    Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
    // False also when a server's connection has a write transaction under way already: they do not
    // nest.
    return connection && connection->BeginWriteTransaction();
}

bool adoce::EndWriteTransaction(const std::wstring& path) {
    Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
    // False means the change must be taken as not saved. On a server this includes a commit whose
    // answer was lost, though it may have gone in.
    return connection && connection->EndWriteTransaction();
}

std::pair<int, int> adoce::SetBusyWaitForTesting(int timeoutMs, int tries) {
    return Connection::SetBusyWait(timeoutMs, tries);
}

bool adoce::SetUpkeep(const std::wstring& path, const std::vector<std::wstring>& statements) {
    Connection* connection = path.empty() ? nullptr : Connection::ForPath(path);
    std::vector<Translation> translated;
    for (const std::wstring& statement : statements) {
        Translation translation;
        // One statement that cannot be translated or is not a create index refuses the whole list,
        // before the connection has been given any of it.
        if (!connection || !Translate(statement, translation) ||
            translation.kind != Translation::CreateIndex)
            return false;
        translated.push_back(std::move(translation));
    }
    // A server runs these once, ahead of its next write outside a transaction, and ignores those
    // that fail.
    connection->SetUpkeep(std::move(translated));
    return true;
}

void adoce::SetDamageHandler(DamageHandler handler) {
    Connection::SetDamageHandler(handler);
}

bool adoce::LastFailureWasDamage() {
    return Connection::LastFailureWasDamage();
}

bool adoce::LastFailureWasMissingRow() {
    return Connection::LastFailureWasMissingRow();
}

bool adoce::LastFailureCameFromTheSystem() {
    return Connection::LastFailureCameFromTheSystem();
}

bool adoce::ServerHoldsTables(const std::wstring& location, bool& holds) {
    // The result says whether the server could be asked; holds is set only when it is true.
    return ServerConnection::HoldsTables(location, holds);
}

std::int64_t adoce::ServerRoundTrips() {
    return ServerConnection::RoundTrips();
}

std::wstring adoce::LocationForPeople(const std::wstring& location) {
    // A server's location may contain a password, so people are shown the database, host and port
    // in words instead.
    return IsServerLocation(location) ? ole::FromUtf8(ServerConnection::Describe(location))
                                      : location;
}

bool adoce::LocationHoldsPassword(const std::wstring& location) {
    // A text libpq cannot parse counts as holding a password, so ask this of server locations: a
    // plain file path would come out true.
    return ServerConnection::HoldsPassword(location);
}

bool adoce::SetUpServer(const std::wstring& location) {
    if (!IsServerLocation(location)) {
        SetLastError("not a server's connection string");
        return false;
    }
    // The cast holds because ForPath gives a ServerConnection for a location that passed the test
    // above. When it gives null, the reason is already set as the last error.
    auto* server = static_cast<ServerConnection*>(Connection::ForPath(location));
    std::string failure;
    if (server && !server->SetUp(failure)) {
        SetLastError(failure);
        return false;
    }
    return server != nullptr;
}

adoce::Permissions adoce::PermissionsOn(const std::wstring& location) {
    if (!IsServerLocation(location))
        return {};
    auto* server = static_cast<ServerConnection*>(Connection::ForPath(location));
    // The server's answer is kept by its connection once the tables exist, so rights granted later
    // by someone else are not seen on that connection. A file, or a server that cannot be reached,
    // gets the default Permissions.
    return server ? server->UsersPermissions() : Permissions{};
}
