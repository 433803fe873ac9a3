// The one open database of the process: its file, its schema and its id counters.
#pragma once

#include "storage/db_recordset.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Database {
public:
    // Opens the file at path, or creates it with the schema. A failure goes to the installed
    // DatabaseReporter (the program's tells it and ends the process); when that returns, the
    // Database is not Usable and holds no file.
    explicit Database(LPCWSTR path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DbConnection* Connection() { return &connection_; }
    LPCWSTR Path() const { return path_; }
    bool Usable() const { return usable_; }

    // The next id of counter column id_client, id_pay or id_workday of table Uid, beyond the
    // counter and every id in use in its table; drawn in one write transaction. A counter that
    // cannot be read is reported, and the id is then beyond every id in use (0 in an empty or
    // unreadable table). None, and nothing written, when the id cannot be drawn inside a write
    // transaction (another process holds the file beyond the wait, the file takes no writes,
    // the counter cannot be written or committed): an id drawn any other way may be another
    // process's too. The caller tells the user, with adoce::LastFailure's reason.
    std::optional<LONG> AllocateId(LPCWSTR counterColumn);

    // Grows whenever the file may have changed since it was last asked (a write of this
    // process, a restore, another process's commit): what was read of it is still as it was
    // while this stays the same.
    std::int64_t ChangeCount() const;
    // The part of it that this process's own writes do not make (a restore, another process's
    // commit): while it stays the same, only this process changed the file.
    std::int64_t OutsideChangeCount() const;
    // What names the file's committed state, for what is kept of it until the next run (see
    // adoce::CommittedStateOf); empty where none can be told.
    std::string CommittedState() const;
    // Whether its statements may call the program's functions (adoce::DefineProgramFunction).
    bool CallsProgramFunctions() const;

    // The rows whose key column keyColumn holds keys are about to be read, each by the
    // same statements: a server reads them together (see adoce::ExpectReads).
    void ExpectReads(LPCWSTR keyColumn, const std::vector<LONG>& keys) const;
    // The next reads decide what is written: each is read from the database itself, none from
    // what a server kept of earlier reads (see adoce::ReadAfresh).
    void ReadAfresh() const;
    // The window waits for its user: reads left standing are finished, so that the database
    // takes other programs' writes meanwhile (see adoce::FinishReads).
    void FinishReads() const;

private:
    LONG HighestIdInUse(LPCWSTR counterColumn, LONG otherwise);

    WCHAR* path_ = nullptr;
    bool usable_ = false;
    DbConnection connection_;
};
