// The file engine of the component (SQLite): one connection per database file for the life of
// the process, a pool of prepared statements, and cursors over their rows.
#pragma once

#include "platform/adoce/engine.h"

#include <deque>

struct sqlite3;
struct sqlite3_stmt;

namespace adoce {

// A column of the statement's current row as a cell (a blob as text, as SQLite gives it).
void ReadCell(sqlite3_stmt* statement, int column, Cell& cell);

// CommittedStateOf for a file's path.
std::string FileCommittedState(const std::wstring& path);

// Rows of one statement. Read cursors step lazily and keep one row of look-ahead, so that a
// one-row statement is finished at once. A write commits whatever reads are pending; only the
// first write to a file still in the write-ahead log makes every pending cursor read its
// remaining rows first (the journal mode cannot change while a read is under way).
class FileCursor final : public Cursor {
public:
    ~FileCursor() override;

    bool Next() override;
    void Drain() override;

private:
    friend class FileConnection;
    FileCursor(FileConnection& connection, sqlite3_stmt* statement, std::string sql, bool withRowId,
               std::shared_ptr<const Columns> columns);
    HRESULT WriteCurrent(int column, const Cell& cell) override;
    bool Fetch(Row& row, bool& done);
    void Release();

    FileConnection& connection_;
    sqlite3_stmt* statement_;
    std::string sql_;
    std::string table_;
    // An updatable cursor's condition (its row's key) and the literals it binds: a row is
    // written only while it still meets them.
    std::string condition_;
    std::vector<Literal> conditionLiterals_;
    std::deque<Row> ahead_;
    Row spare_; // a row read before, whose cells the next read fills again
    std::int64_t currentRowId_ = 0;
    // Rows moved to, and as many when FinishReads last looked (-1: never).
    std::int64_t moves_ = 0;
    std::int64_t movesSeen_ = -1;
};

// The connection to one database file.
class FileConnection final : public Connection {
public:
    // The open connection of an existing database file; null when it cannot be opened as one.
    static Connection* ForPath(const std::wstring& path);
    // Creates a new, empty database file (owner-only permissions) and returns its connection.
    static Connection* Create(const std::wstring& path);
    static void CloseAll();

    ~FileConnection() override;
    FileConnection* AsFile() override { return this; }

    // BEGIN IMMEDIATE, after what a first write needs (see BeforeWrite); false when the file
    // cannot be locked for writing. End commits; false when the work is not in the file.
    bool BeginWriteTransaction() override;
    bool EndWriteTransaction() override;
    static void SetBusyTimeout(int timeoutMs);
    // Reads left standing since the last call (no row moved to meanwhile) are read to their end.
    void FinishReads() override;

    HRESULT Execute(const Translation& statement) override;
    HRESULT Query(const Translation& statement, bool withRowId,
                  std::unique_ptr<Cursor>& cursor) override;

    // Grows whenever the file's content may have changed since it was last asked: a write of
    // this connection, a replacement, or a commit of another connection or process. Work kept
    // across reads compares it to know that the file is still as it was read.
    std::int64_t ChangeCount() override;
    // The part of it that this connection's own writes do not make: a replacement, or a commit
    // of another connection or process.
    std::int64_t OutsideChangeCount() override;

    // The engine's connection, for copying the file through the online backup interface.
    sqlite3* Handle() { return db_; }
    // Replaces the whole file with the database of source, in one transaction. Reads under
    // way are finished first, and the prepared statements are made again afterwards.
    bool ReplaceWith(sqlite3* source);

private:
    friend class FileCursor;
    FileConnection(sqlite3* db, std::string native);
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
    bool historyKept_ = false; // the history's table and triggers are made
    int programFunctions_ = 0; // how many of the program's functions it was given
    std::int64_t replacements_ = 0;
    std::int64_t dataVersion_ = 0;      // the engine's, as last seen
    std::int64_t changedElsewhere_ = 0; // the times it was seen to differ
    std::vector<FileCursor*> pending_;
    struct Pooled {
        std::string sql;
        sqlite3_stmt* statement;
        std::shared_ptr<const Columns> columns;
    };
    std::vector<Pooled> pool_;
};

} // namespace adoce
