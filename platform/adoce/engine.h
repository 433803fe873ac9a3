// What the component's engines share: cells, column kinds, cursors over rows and connections to
// one database each. The file engine (SQLite) is in file_engine.h, the server's (PostgreSQL)
// in server_engine.h.
#pragma once

#include "platform/adoce/adoce.h"
#include "platform/adoce/error.h"
#include "platform/adoce/sql_dialect.h"
#include "platform/ole/ole.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace adoce {

// One column value as the engine returned it.
struct Cell {
    enum Type { Null, Integer, Real, Text } type = Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};
using Row = std::vector<Cell>;

enum class ColumnKind { Integer, Real, Bit, Date, Text, Untyped };
ColumnKind KindOfDeclaredType(const char* declaredType);

// A stored text appended as a text field reads it: up to its first character 0, where the C
// string a getter gives ends (a byte 0 of UTF-8 is only ever the character 0).
void AppendStoredText(std::string_view stored, std::wstring& out);

// Whether a statement is one of a new database's schema (its tables, indexes and first rows):
// those of a creation that another program made meanwhile are refused.
inline bool BelongsToSchema(const Translation& statement) {
    return statement.kind == Translation::CreateTable ||
           statement.kind == Translation::CreateIndex || statement.kind == Translation::Insert;
}

// Remembers why the last operation failed (see LastErrorDescription and LastFailure).
void SetLastError(std::string text, ErrorKind kind = ErrorKind::Other, int code = 0);
// Mark the last failure as a write that found its row gone, as a statement that found the
// database damaged, or as one of the system's (see the Connection's LastFailure... questions).
void NoteMissingRow();
void NoteServerFailure();
void NoteDamage();
void NoteFailureFromTheSystem(bool fromTheSystem);
// Tells the installed damage handler (Connection::SetDamageHandler) of a damaged database.
void TellDamage(const std::wstring& path, const Error& error);

// The VARIANT a cell reads as, by the kind of its column.
HRESULT CellToVariant(const Cell& cell, ColumnKind kind, VARIANT* value);

// The cell a VARIANT is stored as in a column of the kind (a date as ISO text); fails for a
// value that does not fit the kind.
HRESULT VariantToCell(const VARIANT& value, ColumnKind kind, Cell& cell);
// A literal of a statement as a cell of the column kind it is written to.
HRESULT LiteralToCell(const Literal& literal, ColumnKind kind, Cell& cell);
// A literal as a cell of its own kind (a condition's value).
Cell LiteralToCellNatural(const Literal& literal);

// The names (UTF-8, as the engine gives them) and kinds of a statement's columns; looked up once
// when the statement is prepared and kept with it.
struct Columns {
    std::vector<std::string> names;
    std::vector<ColumnKind> kinds;
};

// Rows of one statement, one engine's way. The current row's cells and the columns' names and
// kinds are kept here, so that fields read them alike whatever the engine.
class Cursor {
public:
    virtual ~Cursor() = default;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::vector<std::string>& Names() const { return columns_->names; }
    const std::vector<ColumnKind>& Kinds() const { return columns_->kinds; }
    int ColumnCount() const { return static_cast<int>(columns_->names.size()); }
    bool AtEnd() const { return atEnd_; }
    const Row& Current() const { return current_; }
    virtual bool Next() = 0; // false on an engine error
    virtual void Drain() = 0;
    // For walks over every row: from the current row on, the first reads.size() columns of each
    // row as numbers (see adoce::ReadNumberColumns), moving past each; stops at the end, on a
    // row with a column that reads otherwise (left current), or on an engine error (false).
    bool ReadNumbers(const std::vector<NumberRead>& reads, std::vector<double>& values);
    // Updates one column of the current row (cursors opened with the row id only).
    HRESULT UpdateCurrent(int column, const VARIANT& value);

protected:
    Cursor(std::shared_ptr<const Columns> columns, bool withRowId)
        : columns_(std::move(columns)), withRowId_(withRowId) {}
    // Writes the cell into the column of the current row in the database, the engine's way.
    virtual HRESULT WriteCurrent(int column, const Cell& cell) = 0;

    std::shared_ptr<const Columns> columns_;
    Row current_;
    bool atEnd_ = false;
    bool withRowId_;
};

class FileConnection;

// One open database of the process: a file (the default), or a database on a server chosen by a
// libpq connection string. Opened once per location for the life of the process.
class Connection {
public:
    // The open connection of an existing database; null when it cannot be opened as one.
    static Connection* ForPath(const std::wstring& location);
    // Creates a new, empty database (a file with owner-only permissions; on a server, the
    // schema's transaction) and returns its connection.
    static Connection* Create(const std::wstring& location);
    static void CloseAll();
    static void SetDamageHandler(void (*handler)(const std::wstring&, const Error&));
    static bool LastFailureWasDamage();
    static bool LastFailureWasMissingRow();
    static bool LastFailureCameFromTheSystem();
    // What the user should know about the files opened so far (logs set aside); each once.
    static std::vector<std::wstring> TakeNotices();
    // How long each statement waits for a file another process holds, and how many such waits
    // a write transaction makes; for every connection, open or to come. Answers the wait it
    // replaces.
    static std::pair<int, int> SetBusyWait(int timeoutMs, int tries);

    virtual ~Connection() = default;

    // One write transaction; false when the database cannot be locked for writing. End commits;
    // false when the work is not in the database.
    virtual bool BeginWriteTransaction() = 0;
    virtual bool EndWriteTransaction() = 0;

    // Runs a statement that returns no rows.
    virtual HRESULT Execute(const Translation& statement) = 0;
    // Runs a select; withRowId makes its rows updatable.
    virtual HRESULT Query(const Translation& statement, bool withRowId,
                          std::unique_ptr<Cursor>& cursor) = 0;

    // Grows whenever the database's content may have changed since it was last asked: a write
    // of this connection, a replacement, or a commit of another connection or process. Work kept
    // across reads compares it to know that the database is still as it was read.
    virtual std::int64_t ChangeCount() = 0;
    // The part of it that this connection's own writes do not make.
    virtual std::int64_t OutsideChangeCount() = 0;
    // The next reads decide what is written: none is answered from what was kept of earlier
    // ones.
    virtual void ReadAfresh() {}
    // Reads left standing are read to their end (see adoce::FinishReads).
    virtual void FinishReads() {}
    // The rows whose key column holds keys are about to be read (see adoce::ExpectReads).
    virtual void ExpectKeys(const std::string& column, std::vector<std::string> keys) {
        (void)column;
        (void)keys;
    }

    // Statements run once, before the program's first write outside a transaction (the
    // program's own indexes); a failed one is left for the next start.
    void SetUpkeep(std::vector<Translation> statements) { upkeep_ = std::move(statements); }

    // The file engine's connection, for what only a file has (copies page by page); null on a
    // server.
    virtual FileConnection* AsFile() { return nullptr; }

protected:
    Connection() = default;
    std::vector<Translation> upkeep_; // run at the first write, then forgotten
};

// Whether a location names a database on a server (a libpq URI "postgresql://..." or
// "postgres://...", or a "keyword=value" connection string) rather than a file.
bool IsServerLocation(const std::wstring& location);

} // namespace adoce
