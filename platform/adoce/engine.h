// The SQLite side of the component: one connection per database file for the life of the
// process, a pool of prepared statements, and cursors over their rows.
#pragma once

#include "platform/adoce/error.h"
#include "platform/adoce/sql_dialect.h"
#include "platform/ole/ole.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace adoce {

// One column value as SQLite returned it.
struct Cell {
    enum Type { Null, Integer, Real, Text } type = Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};
using Row = std::vector<Cell>;
// A column of the statement's current row as a cell (a blob as text, as SQLite gives it).
void ReadCell(sqlite3_stmt* statement, int column, Cell& cell);

enum class ColumnKind { Integer, Real, Bit, Date, Text, Untyped };
ColumnKind KindOfDeclaredType(const char* declaredType);

// Remembers why the last operation failed (see LastErrorDescription and LastFailure).
void SetLastError(std::string text, ErrorKind kind = ErrorKind::Other, int code = 0);

// The VARIANT a cell reads as, by the kind of its column.
HRESULT CellToVariant(const Cell& cell, ColumnKind kind, VARIANT* value);

class Connection;

// The names (UTF-8, as SQLite gives them) and kinds of a statement's columns; looked up once
// when the statement is prepared and kept with it in the connection's pool.
struct Columns {
    std::vector<std::string> names;
    std::vector<ColumnKind> kinds;
};

// Rows of one statement. Read cursors step lazily and keep one row of look-ahead, so that a
// one-row statement is finished at once. A write commits whatever reads are pending; only the
// first write to a file still in the write-ahead log makes every pending cursor read its
// remaining rows first (the journal mode cannot change while a read is under way).
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const std::vector<std::string>& Names() const { return columns_->names; }
    const std::vector<ColumnKind>& Kinds() const { return columns_->kinds; }
    int ColumnCount() const { return static_cast<int>(columns_->names.size()); }
    bool AtEnd() const { return atEnd_; }
    const Row& Current() const { return current_; }
    bool Next(); // false on an engine error
    void Drain();
    // Updates one column of the current row (cursors opened with the row id only).
    HRESULT UpdateCurrent(int column, const VARIANT& value);

private:
    friend class Connection;
    Cursor(Connection& connection, sqlite3_stmt* statement, std::string sql, bool withRowId,
           std::shared_ptr<const Columns> columns);
    bool Fetch(Row& row, bool& done);
    void Release();

    Connection& connection_;
    sqlite3_stmt* statement_;
    std::string sql_;
    std::string table_;
    // An updatable cursor's condition (its row's key) and the literals it binds: a row is
    // written only while it still meets them.
    std::string condition_;
    std::vector<Literal> conditionLiterals_;
    bool withRowId_;
    std::shared_ptr<const Columns> columns_;
    std::deque<Row> ahead_;
    Row current_;
    Row spare_; // a row read before, whose cells the next read fills again
    std::int64_t currentRowId_ = 0;
    bool atEnd_ = false;
};

class Connection {
public:
    // The open connection of an existing database file; null when it cannot be opened as one.
    static Connection* ForPath(const std::wstring& path);
    // Creates a new, empty database file (owner-only permissions) and returns its connection.
    static Connection* Create(const std::wstring& path);
    static void CloseAll();
    static void SetDamageHandler(void (*handler)(const std::wstring&, const Error&));
    static bool LastFailureWasDamage();
    static bool LastFailureWasMissingRow();
    static bool LastFailureCameFromTheSystem();
    // What the user should know about the files opened so far (logs set aside); each once.
    static std::vector<std::wstring> TakeNotices();

    ~Connection();

    // BEGIN IMMEDIATE, after what a first write needs (see BeforeWrite); false when the file
    // cannot be locked for writing. End commits; false when the work is not in the file.
    bool BeginWriteTransaction();
    bool EndWriteTransaction();
    // How long each statement waits for a file another process holds, and how many such waits
    // a write transaction makes; for every connection, open or to come. Answers the wait it
    // replaces.
    static std::pair<int, int> SetBusyWait(int timeoutMs, int tries);

    // Runs a statement that returns no rows.
    HRESULT Execute(const Translation& statement);
    // Runs a select; withRowId makes its rows updatable.
    HRESULT Query(const Translation& statement, bool withRowId, std::unique_ptr<Cursor>& cursor);

    // Grows whenever the file's content may have changed since it was last asked: a write of
    // this connection, a replacement, or a commit of another connection or process. Work kept
    // across reads compares it to know that the file is still as it was read.
    std::int64_t ChangeCount();
    // The part of it that this connection's own writes do not make: a replacement, or a commit
    // of another connection or process.
    std::int64_t OutsideChangeCount();

    // Statements run on the file once, before the program's first write to it outside a
    // transaction (the program's own indexes); a failed one is left for the next start.
    void SetUpkeep(std::vector<std::string> statements) { upkeep_ = std::move(statements); }

    // The engine's connection, for copying the file through the online backup interface.
    sqlite3* Handle() { return db_; }
    // Replaces the whole file with the database of source, in one transaction. Reads under
    // way are finished first, and the prepared statements are made again afterwards.
    bool ReplaceWith(sqlite3* source);

private:
    friend class Cursor;
    Connection(sqlite3* db, std::string native);
    // Notes a statement's result: a damaged file is told once and takes no more writes.
    void NoteResult(int rc);
    // A prepared statement for the text, from the pool when one is there (with its columns,
    // when they were looked up before).
    sqlite3_stmt* Acquire(const std::string& sql,
                          std::shared_ptr<const Columns>* columns = nullptr);
    void Return(const std::string& sql, sqlite3_stmt* statement,
                std::shared_ptr<const Columns> columns = nullptr);
    HRESULT Bind(sqlite3_stmt* statement, const std::vector<Literal>& literals,
                 const std::vector<ColumnKind>* kinds);
    bool TableKinds(const std::string& table, std::vector<ColumnKind>& kinds);
    // Prepares a write; false (with the reason as the last error) when the file may not be
    // written.
    bool BeforeWrite();
    void RunUpkeep();
    bool SecureMovedFile();
    // A new file's schema is written in one transaction, so that a creation cut short leaves
    // an empty file; it is committed before the first statement of any other kind.
    void EndCreation();
    HRESULT Finish(sqlite3_stmt* statement, const std::string& sql);
    // Writes the column of the row rowId while that row still meets the condition it was read
    // by; when it no longer does, of the one row that now does (rowId becomes that row's).
    HRESULT UpdateRow(const std::string& table, const std::string& column,
                      const std::string& condition, const std::vector<Literal>& literals,
                      std::int64_t& rowId, const Cell& cell);
    // The number of rows the update changed; -1 when it failed.
    int RunUpdate(const std::string& sql, const Cell& cell, std::int64_t rowId,
                  const std::vector<Literal>& literals);
    // The one row that meets the condition; false when none or several do.
    bool OnlyRowMeeting(const std::string& table, const std::string& condition,
                        const std::vector<Literal>& literals, std::int64_t& rowId);

    sqlite3* db_;
    std::string native_;
    bool damaged_ = false;
    bool creating_ = false;
    bool inTransaction_ = false;
    // Another process wrote the schema of the file this one set out to create: the schema
    // statements that follow are refused, until the first statement of another kind.
    bool createdElsewhere_ = false;
    bool loggingChecked_ = false;
    std::vector<std::string> upkeep_; // run at the first write, then forgotten
    std::int64_t replacements_ = 0;
    std::int64_t dataVersion_ = 0;      // the engine's, as last seen
    std::int64_t changedElsewhere_ = 0; // the times it was seen to differ
    std::vector<Cursor*> pending_;
    struct Pooled {
        std::string sql;
        sqlite3_stmt* statement;
        std::shared_ptr<const Columns> columns;
    };
    std::vector<Pooled> pool_;
};

} // namespace adoce
