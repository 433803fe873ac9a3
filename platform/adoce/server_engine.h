// The server engine of the component (PostgreSQL through libpq): one connection per database
// for the life of the process, statements sent with their literals as parameters, and cursors
// over their whole results.
//
// The component's statements are translated for the server here, and only here: quoted names
// in lower case (the server's own folding, so that other tools name the tables unquoted),
// numbered parameters, the schema's types as the server's (DATETIME a date, BIT a boolean,
// FLOAT a double precision), rows by their tuple id, and the key as the last order of a
// table's rows, which the file gives in the order they were added.
#pragma once

#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/adoce/server_reads.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>

struct pg_conn;
struct pg_result;
struct sqlite3;

namespace adoce {

class ServerConnection;

// The rows of one select, read whole by the server's reply.
class ServerCursor final : public Cursor {
public:
    bool Next() override;
    void Drain() override {}

private:
    friend class ServerConnection;
    ServerCursor(ServerConnection& connection, KeptReads::Answer result,
                 std::shared_ptr<const Columns> columns, bool withRowId);
    HRESULT WriteCurrent(int column, const Cell& cell) override;

    ServerConnection& connection_;
    KeptReads::Answer result_; // shared with the kept reads, which may give it again
    int rows_ = 0;
    int next_ = 0;
    std::string table_;
    std::string condition_; // the select's condition, with its literals: the row's key
    std::vector<Literal> conditionLiterals_;
    std::string rowId_; // the current row's tuple id, "(block,index)"
};

class ServerConnection final : public Connection {
public:
    // The open connection to the database at location, connecting when it is not open yet;
    // null with the reason as the last error when the server cannot be reached.
    static Connection* ForLocation(const std::wstring& location);
    // The same connection, with the schema's transaction begun: two programs creating the
    // schema at once take the same advisory lock, and the second finds the tables made (its
    // schema statements are then refused, as on a file made meanwhile).
    static Connection* Create(const std::wstring& location);
    static void CloseAll();
    // Whether the database at location holds the program's tables; false with the reason as
    // the last error when it cannot be asked.
    static bool HoldsTables(const std::wstring& location, bool& holds);
    // Whether a connection string gives a password (or cannot be read, and so may).
    static bool HoldsPassword(const std::wstring& location);
    // The server a location names, in words, without its password.
    static std::string Describe(const std::wstring& location);
    // The statements exchanged with servers so far, each a round trip: for the benchmarks.
    static std::int64_t RoundTrips();

    ~ServerConnection() override;

    bool BeginWriteTransaction() override;
    bool EndWriteTransaction() override;
    HRESULT Execute(const Translation& statement) override;
    HRESULT Query(const Translation& statement, bool withRowId,
                  std::unique_ptr<Cursor>& cursor) override;
    std::int64_t ChangeCount() override;
    std::int64_t OutsideChangeCount() override;
    void ExpectKeys(const std::string& column, std::vector<std::string> keys) override;
    void ReadAfresh() override { reads_.Drop(); }

    // Copies every row of the tables made in copy (a new file of the program's schema) from
    // the server, in one snapshot of the server's data. False with the reason in failure.
    bool CopyInto(sqlite3* copy, std::string& failure);
    // Whether the database holds no table at all (of the program's or any other); false with
    // the reason as the last error when it cannot be asked.
    bool HoldsNoTables(bool& empty);
    // Makes the tables of schema and copies every row of source into them, in one transaction.
    bool CopyFrom(sqlite3* source, const std::vector<std::wstring>& schema);
    // Replaces the rows of the program's tables on the server with those of source (a
    // checked backup of the program's schema), in one transaction. False with the reason as
    // the last error, and the server's data unchanged.
    bool ReplaceFrom(sqlite3* source, const std::vector<std::wstring>& schema);

    // Makes the firm's roles (lexora_lawyer, lexora_assistant, lexora_reader) with the least
    // each needs, and the history every change is kept in (written by the database's own
    // triggers, changed by its owner only), in one transaction; run by the database's owner,
    // again and again alike. False with the server's reason in failure.
    bool SetUp(std::string& failure);

    // What the user's grants permit on the cases, asked once per connection (everything while
    // the tables are not made yet, or when the server cannot be asked).
    Permissions UsersPermissions();

    // The server and database, for messages: "lexora on /run/lexora (socket)".
    const std::string& Description() const { return description_; }

private:
    friend class ServerCursor;
    ServerConnection(pg_conn* connection, std::string location);

    struct Table {
        std::vector<std::string> names;
        std::vector<ColumnKind> kinds;
    };
    // The table's columns in their order; null with the reason as the last error when it has
    // none here.
    const Table* TableOf(const std::string& table);
    // The server's text for a translated statement (see the header's comment).
    std::string ServerText(const Translation& statement, bool withRowId);
    // Sends a statement with its parameters (null for NULL); the result, or null with the
    // reason as the last error. A read that finds the connection lost is sent again once the
    // connection is back; a write is not (see ExecuteAgain).
    pg_result* Send(const std::string& sql, const std::vector<const char*>& parameters, bool read,
                    bool binary = false);
    // Sends reads together, in one round trip; each answer in order, null for one that failed.
    // False, and nothing answered, when the connection could not take them.
    bool ReadTogether(const std::vector<KeptReads::Read>& reads,
                      std::vector<KeptReads::Answer>& answers);
    // A read's answer: a kept one, or the server's (with the rows expected with it); null with
    // the reason as the last error.
    KeptReads::Answer Read(const KeptReads::Read& read, bool keepable);
    KeptReads::Answer SendRead(const KeptReads::Read& read);
    // The key column (the first) of each of the program's tables.
    const std::set<std::string>& KeyColumns();
    // Opens the connection again after it was lost; false when the server stays away.
    bool Reconnect();
    // Remembers the reason of a failed statement, by the server's error code.
    void NoteFailure(pg_result* result);
    // The texts of a statement's parameters (null ones marked), an insert's converted by its
    // table's columns.
    HRESULT ParametersOf(const Translation& statement, std::vector<std::string>& texts,
                         std::vector<bool>& null);
    // Whether a write whose answer was lost with the connection was committed before it went,
    // so that it is not written twice; key is its first parameter.
    bool Committed(const Translation& statement, const std::string* key);
    HRESULT UpdateRow(const std::string& table, const std::string& column,
                      const std::string& condition, const std::vector<Literal>& literals,
                      std::string& rowId, const Cell& cell);
    void EndCreation();
    bool CopyRows(sqlite3* source, bool replace);
    bool EndCopy(bool done);
    void MakeChangesTold();
    // Listens for the changes the server tells; notes whether this database tells them.
    void Listen();
    // Whether every table tells its changes, and whether a write changes its column alone.
    void CheckChangesTold();
    void KeepReadsOfOtherColumns(const char* told, std::int64_t before);
    void RunUpkeep();
    bool Lost() const;

    pg_conn* connection_;
    std::string location_;
    std::string description_;
    bool creating_ = false;
    bool createdElsewhere_ = false;
    bool inTransaction_ = false;
    std::map<std::string, Table> tables_;
    std::optional<std::set<std::string>> keyColumns_;
    KeptReads reads_;
    std::map<std::string, std::string> prepared_; // statements prepared in the session, by text
    int statementsNamed_ = 0;
    std::int64_t ownWrites_ = 0;
    std::int64_t changedElsewhere_ = 0;
    // Statements whose rows hold a type the binary reader does not know: asked for as text.
    std::set<std::string> readAsText_;
    bool changesTold_ = false; // the database has the triggers that tell its changes
    // The program's tables have no trigger, rule or computed column but the program's own: a
    // write of a column changes that column alone (and the history).
    bool writesStayInTheirColumn_ = false;
    // Another connection's update is told with the columns it changed.
    bool updatesToldByColumn_ = false;
    std::optional<Permissions> permissions_;
    std::int64_t ChangesByWritePosition();
    std::string walPosition_;        // the server's write position, as last seen
    std::int64_t ownWritesSeen_ = 0; // ownWrites_ when it was last seen
    Error lastFailure_;              // why the last attempt to connect again failed
    std::chrono::steady_clock::time_point lastAttempt_;
};

} // namespace adoce
