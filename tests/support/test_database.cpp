/*
 * Gives each test its own database, as a plain file or as a freshly created server database, and
 * runs SQL against it apart from the program under test. The environment picks the engine, and a
 * non-empty serverName_ then marks an object as owning a server database: it steers Query and Exec
 * and tells the destructor to drop it. Creating and dropping go through the maintenance connection
 * from TestServer, so that variable must stay set until the last such object is gone. Each
 * statement opens and closes its own connection, so temporary tables or open transactions don't
 * carry over.
 */
#include "tests/support/test_database.h"

#include "tests/support/file_query.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end()); // the locations are ASCII
}

// SQLite's text of a real: the shortest form with 15 digits, ".0" after a whole number.
std::string RealText(const char* text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", std::strtod(text, nullptr));
    std::string out = buffer;
    if (out.find_first_of(".eni") == std::string::npos)
        out += ".0";
    return out;
}

std::string ServerQuery(const std::string& location, const std::string& sql, bool& ok) {
    PGconn* connection = PQconnectdb(location.c_str());
    // These starting values are the answer for a failed connection or statement; only a successful
    // result replaces them.
    std::string text = "<error>";
    ok = false;
    if (PQstatus(connection) == CONNECTION_OK) {
        PGresult* result = PQexec(connection, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
        if (!ok)
            std::fprintf(stderr, "server: %s: %s", sql.c_str(), PQresultErrorMessage(result));
        // The row count is checked before row 0 is read, and null before the value, since libpq
        // returns an empty string for a null.
        if (status == PGRES_TUPLES_OK && PQntuples(result) == 0)
            text = "<none>";
        else if (status == PGRES_TUPLES_OK && PQgetisnull(result, 0, 0))
            text = "<null>";
        else if (status == PGRES_TUPLES_OK) {
            const char* value = PQgetvalue(result, 0, 0);
            switch (PQftype(result, 0)) {
            case 16: // boolean
                text = value[0] == 't' ? "1" : "0";
                break;
            case 700:
            case 701:
            case 1700:
                text = RealText(value);
                break;
            default:
                // Copies the value, whose memory belongs to the result and ends with PQclear.
                text = value;
            }
        } else if (status == PGRES_COMMAND_OK) {
            text = "<none>";
        }
        PQclear(result);
    } else {
        std::fprintf(stderr, "server: %s", PQerrorMessage(connection));
    }
    // libpq wants PQfinish even after a failed connection, to free the object.
    PQfinish(connection);
    return text;
}

} // namespace

std::string RunCluster(const std::string& action, const std::string& folder) {
    const std::string command =
        std::string(LEXORA_SOURCE_DIR) + "/scripts/pg-cluster " + action + " " + folder;
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "<failed>";
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // A non-zero exit status discards whatever was printed. The pipe is read to its end first, so
    // the script can't block on a full one.
    if (::pclose(pipe) != 0)
        return "<failed>";
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

bool TestsRunOnServer() {
    const char* engine = std::getenv(kEngineVariable);
    // Choosing the server engine without naming a server falls back to files.
    return engine && std::strcmp(engine, "server") == 0 && !TestServer().empty();
}

std::string TestServer() {
    const char* server = std::getenv(kServerVariable);
    return server ? server : "";
}

TestDatabase::TestDatabase(const TempFolder& folder, const std::string& name) {
    if (TestsRunOnServer()) {
        *this = OnServer();
        return;
    }
    narrow_ = folder.File(name);
    location_ = folder.WideFile(name);
}

TestDatabase TestDatabase::OnServer() {
    // The process id separates test programs running at once, the counter the databases within
    // one.
    static std::atomic<int> made{0};
    TestDatabase database;
    database.serverName_ =
        "lexora_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
    bool ok = false;
    ServerQuery(
        TestServer(),
        "create database " + database.serverName_ + " template template0 strategy file_copy", ok);
    std::string location = TestServer();
    // Swaps the maintenance database for the new one: "host=db dbname=postgres user=u" loses the
    // 15 characters from position 8, up to the next space, and gets the new dbname at its end.
    // Without a following space the rest of the string goes.
    if (const std::size_t at = location.find("dbname="); at != std::string::npos)
        location.erase(at, location.find(' ', at) == std::string::npos
                               ? std::string::npos
                               : location.find(' ', at) - at);
    database.narrow_ = location + " dbname=" + database.serverName_;
    database.location_ = Wide(database.narrow_);
    return database;
}

TestDatabase::TestDatabase(TestDatabase&& other) noexcept
    : serverName_(std::move(other.serverName_)), narrow_(std::move(other.narrow_)),
      location_(std::move(other.location_)) {
    // A moved-from string has no guaranteed content; clearing it keeps the source from dropping
    // the database its new owner uses.
    other.serverName_.clear();
}

TestDatabase& TestDatabase::operator=(TestDatabase&& other) noexcept {
    serverName_ = std::move(other.serverName_);
    narrow_ = std::move(other.narrow_);
    location_ = std::move(other.location_);
    other.serverName_.clear();
    return *this;
}

TestDatabase::~TestDatabase() {
    if (serverName_.empty())
        return;
    bool ok = false;
    // Runs from the maintenance database because PostgreSQL can't drop the one it is connected to;
    // force ends sessions a test left open, which would otherwise block the drop.
    ServerQuery(TestServer(), "drop database if exists " + serverName_ + " with (force)", ok);
}

std::string TestDatabase::Query(const std::string& sql) const {
    if (Server()) {
        bool ok = false;
        return ServerQuery(narrow_, sql, ok);
    }
    return QueryFileOpenedWith(SQLITE_OPEN_READWRITE, narrow_, sql);
}

bool TestDatabase::Exec(const std::string& sql) const {
    if (Server()) {
        bool ok = false;
        ServerQuery(narrow_, sql, ok);
        return ok;
    }
    sqlite3* db = nullptr;
    char* error = nullptr;
    // A failed open skips the statement and leaves error null, hence the "cannot open" text. Rows
    // are discarded, as no callback is given.
    const bool ok = sqlite3_open(narrow_.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "file: %s: %s\n", sql.c_str(), error ? error : "cannot open");
    sqlite3_free(error);
    // SQLite usually hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return ok;
}
