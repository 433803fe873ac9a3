// The SQL database component: ADO-style Connection and Recordset objects over SQLite.
//
// Created by ProgID ("ADOCE.Connection.3.0", "ADOCE.Recordset.3.0") through CoCreateInstance.
// A recordset runs one statement per Open. The statement texts are the system's own dialect
// (double-quoted string literals, TRUE/FALSE, dates as short-date text, numbers as locale
// text); they are translated and run as prepared statements, never pasted into other SQL.
#pragma once

#include "platform/adoce/error.h"
#include "platform/ole/ole.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr LONG adOpenForwardOnly = 0;
constexpr LONG adOpenKeyset = 1;
constexpr LONG adLockReadOnly = 1;
constexpr LONG adLockPessimistic = 2;
constexpr LONG adCmdUnknown = 8;
constexpr LONG adConnectUnspecified = -1;

extern const IID IID_ADOCEConnection; // {113033DE-F682-11D2-BB62-00C04F680ACC}
extern const IID IID_ADOCERecordset;  // {113033F6-F682-11D2-BB62-00C04F680ACC}

struct ADOCEField : IDispatch {
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;
    virtual HRESULT put_Value(VARIANT value) = 0;

protected:
    ~ADOCEField() = default;
};

struct ADOCEFields : IDispatch {
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(VARIANT index, ADOCEField** field) = 0;

protected:
    ~ADOCEFields() = default;
};

struct ADOCEConnection : IDispatch {
    virtual HRESULT put_Provider(BSTR provider) = 0;
    virtual HRESULT Open(BSTR connectionString, BSTR userId, BSTR password, LONG options) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~ADOCEConnection() = default;
};

struct ADOCERecordset : IDispatch {
    virtual HRESULT put_ActiveConnection(VARIANT connection) = 0;
    virtual HRESULT Open(VARIANT source, VARIANT activeConnection, LONG cursorType, LONG lockType,
                         LONG options) = 0;
    virtual HRESULT MoveFirst() = 0;
    virtual HRESULT MoveNext() = 0;
    virtual HRESULT get_EOF(VARIANT_BOOL* eof) = 0;
    virtual HRESULT get_Fields(ADOCEFields** fields) = 0;
    virtual HRESULT Update(VARIANT fields, VARIANT values) = 0;
    virtual HRESULT Close() = 0;

protected:
    ~ADOCERecordset() = default;
};

namespace adoce {
// Closes the process's connection to every database file. Only when no recordset exists:
// for tools that open many files in one process (the fuzzers).
void CloseAllConnections();

// Why the component's last failed operation failed, in the engine's words
// ("database or disk is full", "attempt to write a readonly database", ...).
std::wstring LastErrorDescription();
// The component's last failure, with its kind and the engine's code beside those words.
Error LastFailure();

// One write transaction on the database file at path, for work that must not interleave with
// another process's (BEGIN IMMEDIATE: a second writer waits for it, up to a few seconds).
// Begin answers false when the file cannot be locked for writing (another process holds it
// beyond the wait, or it takes no writes). End commits what began and answers whether the work
// is in the file.
bool BeginWriteTransaction(const std::wstring& path);
bool EndWriteTransaction(const std::wstring& path);
// Shortens the wait for a file another process holds (each statement's wait, and the number of
// such waits a write transaction makes), for tests that hold a file on purpose; answers the
// wait it replaces.
std::pair<int, int> SetBusyWaitForTesting(int timeoutMs, int tries);

// Called with a database file's native path before the engine opens it (the program keeps one
// running copy per data file by it); null calls nothing.
using FileOpening = void (*)(const std::string& nativePath);
void SetFileOpening(FileOpening handler);

// Statements of the SQL component the engine runs on the file once, before the program's first
// write to it (indexes of the program's own, "create index if not exists ..."): a file the
// program only reads stays as it was. False when one cannot be read or the file not opened.
bool SetUpkeep(const std::wstring& path, const std::vector<std::wstring>& statements);

// Called once per file, the first time a statement fails because the file is damaged (with
// the file's path and the failure: kind Damaged, the engine's code and words); from then on the
// file takes no more writes.
using DamageHandler = void (*)(const std::wstring& path, const Error& error);
void SetDamageHandler(DamageHandler handler);
// Whether the last failed operation failed because the file is damaged.
bool LastFailureWasDamage();
// Whether the last failed write found its row gone: another process deleted it (or gave it
// another key) after the recordset read it. Nothing was written.
bool LastFailureWasMissingRow();
// Whether the last failure to open a file came from the system (its folder, the disk,
// permissions, another program) and not from what the file holds: a sound file may be there.
bool LastFailureCameFromTheSystem();

// A count that grows whenever the database file at path may have changed since it was last
// asked: a write of this process, a restore into it, a commit of another process. Work kept
// across reads of the file compares it; 0 when the file is not open.
std::int64_t ChangeCount(const std::wstring& path);
// The part of that count that this process's own writes do not make: a restore, another
// process's commit.
std::int64_t OutsideChangeCount(const std::wstring& path);

// The rows whose key column holds keys are about to be read, each by the same statements (a list
// about to paint them): a server reads them together, in one round trip, and answers those
// statements from what it read while the database stays unchanged; a file reads as asked.
void ExpectReads(const std::wstring& location, const std::wstring& keyColumn,
                 const std::vector<std::int64_t>& keys);

// The next reads of the database at location decide what is written (the values another user
// may have changed meanwhile): a server answers none of them from what it kept of earlier reads.
void ReadAfresh(const std::wstring& location);

// The window waits for its user (asked again and again while it does): reads left standing
// since the last call (a walk kept for later moves; not one read a slice at a time meanwhile)
// are read to their end, so that a file holds no other program's write off (a reader of a file
// keeps others from committing). A server's reads hold nothing off.
void FinishReads(const std::wstring& location);

// A text that names the committed state of a database file: SQLite's change counter, page
// count and schema cookie, with the file's size and identity, so that it changes with every
// commit and with a file put in its place. Empty where no such text can be told: a server, a
// file with a write-ahead log or a journal left standing, a file that cannot be read. For
// what a program keeps of a file between its runs.
std::string CommittedStateOf(const std::wstring& location);

// A function of the program's own that its statements on a file may call by name, so that the
// engine orders rows by what the program makes of them. Each argument is a value of the row:
// a number as itself (and as the engine's text of it), a text up to its first NUL as a text
// field reads, NULL as an empty text; the function appends its result to out. Defined once per
// name (a name defined again gets the new function), for every file open or opened later; a
// server's statements cannot call them (see CallsProgramFunctions).
struct FunctionArgument {
    bool isNumber = false;
    std::int64_t number = 0; // whole numbers; others as 0
    std::wstring text;
};
using ProgramFunction = void (*)(const std::vector<FunctionArgument>& arguments, std::wstring& out);
void DefineProgramFunction(const char* name, int arguments, ProgramFunction function);
bool CallsProgramFunctions(const std::wstring& location);

// For walks over many rows: the text get_Value gives of the field at column of the row under
// the recordset's cursor, up to its first NUL as a C string would end, appended to text without
// making the value; nothing when get_Value gives no text or fails.
void AppendFieldText(ADOCERecordset* recordset, LONG column, std::wstring& text);
// How a walk over many rows reads a column as a number: Real, a value get_Value gives as VT_R8
// or VT_I4; Whole, one it gives as VT_I4 (an id, a count of hours).
enum class NumberRead { Real, Whole };
// For walks over many rows: from the row under the recordset's cursor on, the first
// reads.size() columns of each row appended to values, read as reads says, the cursor moved
// past the row as MoveNext moves it, while every one of them reads so; stops at the end or on
// a row with a column that reads as anything else, left under the cursor for get_Value. False
// when a move failed.
bool ReadNumberColumns(ADOCERecordset* recordset, const std::vector<NumberRead>& reads,
                       std::vector<double>& values);
// get_Value of the field at column of the recordset's fields, without reaching the field through
// get_Fields and get_Item; DISP_E_BADINDEX where get_Item finds no such field.
HRESULT ReadFieldValue(ADOCERecordset* recordset, LONG column, VARIANT* value);

// Whether a location names a database on a server (a libpq connection string or URI) rather
// than a file.
bool IsServerLocation(const std::wstring& location);
// A location as people are told it: a file's path, or a server's database and host (never the
// password a connection string may hold).
std::wstring LocationForPeople(const std::wstring& location);
// Whether a server's connection string holds a password (which no file of the program may keep).
bool LocationHoldsPassword(const std::wstring& location);
// Whether the server's database at location holds the program's tables; false with the reason
// (adoce::LastFailure) when the server cannot be asked.
bool ServerHoldsTables(const std::wstring& location, bool& holds);
// Asks the user for the password of the server described; false when the user declines.
// account names the login ("user@host:port/database", no password) for a secret store to keep
// the password by; again: the password given before was refused. The password is kept in
// memory only, unless the prompt keeps it in the desktop's secret store.
using PasswordPrompt = bool (*)(const std::wstring& server, const std::wstring& account, bool again,
                                std::wstring& password);
void SetPasswordPrompt(PasswordPrompt prompt);
// The tables whose every change a database's history (lexora_history) keeps, as it names them,
// each with the column that names a row.
struct HistoryTable {
    const char* name;
    const char* key;
};
constexpr HistoryTable kHistoryTables[] = {
    {"client", "id_client"},
    {"pay", "id_pay"},
    {"workday", "id_workday"},
    {"lawyerinfo", "id_lawyer"},
};

// What the user may do on the database at location: on a server, by the user's grants (see
// SetUpServer's roles); a file permits everything its file permissions allow, told when written.
struct Permissions {
    bool addCases = true;    // add and change cases, payments and actions
    bool deleteCases = true; // delete a case
    bool putBack = false;    // put an old value from the history back (a lawyer, on a server)
    bool lawyers = true;     // the lawyer's own: their particulars, a restore of all the data
};
Permissions PermissionsOn(const std::wstring& location);
// Makes the roles and grants of a firm's server, and the history of every change, on the
// database at location (whose tables the program made); run by the database's owner. False
// with the reason (adoce::LastErrorDescription).
bool SetUpServer(const std::wstring& location);
// The statements sent to servers so far, each a round trip: for the benchmarks.
std::int64_t ServerRoundTrips();

// What the user should be told about the database files opened so far (a log beside a file
// that was not written for it, set aside instead of applied); each notice is handed out once.
std::vector<std::wstring> TakeNotices();
} // namespace adoce
