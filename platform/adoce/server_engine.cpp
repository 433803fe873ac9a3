#include "platform/adoce/server_engine.h"

#include "platform/adoce/adoce.h"
#include "platform/adoce/binary_format.h"
#include "platform/adoce/file_engine.h"
#include "platform/adoce/file_history.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <limits>

namespace adoce {

namespace {

// Every failure of the server engine is the server's.
void SetServerError(std::string text, ErrorKind kind = ErrorKind::Other, int code = 0) {
    SetLastError(std::move(text), kind, code);
    NoteServerFailure();
}

// The server's type ids of the columns the program reads (pg_type.oid).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700,
              kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kNumeric = 1700;

// Every program that creates the schema at once takes this lock first ("Lexora" in ASCII).
constexpr long long kSchemaLock = 0x4c65786f7261;

std::int64_t g_roundTrips = 0;

// Every change of the program's tables, by whichever program or tool, is told to every
// connection listening on channel "lexora" once it is committed: the server's own triggers.
constexpr const char* kTellChanges =
    "create or replace function lexora_tell_change() returns trigger language plpgsql as "
    "$$ begin perform pg_notify('lexora', tg_table_name); return null; end $$";
// An update is told with the columns whose values it changed ("client:judge,note"), so that what
// a connection read of other columns holds; an update whose rows cannot be paired by their key
// (a key changed, or the same key twice) is told by its table alone, as if every column changed.
constexpr const char* kTellColumns =
    "create or replace function lexora_tell_columns() returns trigger language plpgsql as $$ "
    "declare keycol text; total bigint; paired bigint; changed text; "
    "begin "
    "select attname into keycol from pg_attribute where attrelid = tg_relid and attnum = 1; "
    "select count(*) into total from old_rows; "
    "select count(*) into paired from old_rows lexora_o join new_rows lexora_n "
    "on to_jsonb(lexora_o) -> keycol = to_jsonb(lexora_n) -> keycol; "
    "if paired <> total or total <> (select count(*) from new_rows) then "
    "perform pg_notify('lexora', tg_table_name); return null; end if; "
    "select string_agg(distinct e.key, ',') into changed from old_rows lexora_o "
    "join new_rows lexora_n on to_jsonb(lexora_o) -> keycol = to_jsonb(lexora_n) -> keycol "
    "cross join lateral jsonb_each(to_jsonb(lexora_o)) e "
    "where to_jsonb(lexora_n) -> e.key is distinct from e.value; "
    "perform pg_notify('lexora', tg_table_name || ':' || coalesce(changed, '')); "
    "return null; "
    // Whatever goes wrong in telling the columns, the change itself is told and stands.
    "exception when others then perform pg_notify('lexora', tg_table_name); return null; "
    "end $$";
constexpr const char* kTables[] = {"client", "lawyerinfo", "pay", "workday", "uid"};

// The program's tables for a catalog query: "(to_regclass('client'), ...)".
std::string ProgramTables() {
    std::string list;
    for (const char* table : kTables)
        list += std::string(list.empty() ? "(" : ", ") + "to_regclass('" + table + "')";
    return list + ")";
}

std::string TellChangesOf(const char* table) {
    return std::string("create or replace trigger lexora_changed after insert or delete or "
                       "truncate on \"") +
           table + "\" for each statement execute function lexora_tell_change()";
}

std::string TellColumnsOf(const char* table) {
    return std::string("create or replace trigger lexora_changed_columns after update on \"") +
           table +
           "\" referencing old table as old_rows new table as new_rows for each statement "
           "execute function lexora_tell_columns()";
}
PasswordPrompt g_passwordPrompt = nullptr;

std::map<std::string, std::unique_ptr<ServerConnection>>& Connections() {
    static std::map<std::string, std::unique_ptr<ServerConnection>> connections;
    return connections;
}

ColumnKind KindOfType(Oid type) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
        return ColumnKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return ColumnKind::Real;
    case kBool:
        return ColumnKind::Bit;
    case kDate:
        return ColumnKind::Date;
    case kText:
    case kVarchar:
    case kBpchar:
        return ColumnKind::Text;
    default:
        return ColumnKind::Untyped;
    }
}

// The server's type for a column the schema declares (SQLite's names).
std::string ServerType(const std::string& declared) {
    switch (KindOfDeclaredType(declared.c_str())) {
    case ColumnKind::Integer:
        return "integer";
    case ColumnKind::Real:
        return "double precision";
    case ColumnKind::Bit:
        return "boolean";
    case ColumnKind::Date:
        return "date";
    case ColumnKind::Text:
    case ColumnKind::Untyped:
        break;
    }
    return "text";
}

// The types whose binary format ReadBinaryCell reads (those of the program's tables).
bool BinaryReadable(Oid type) {
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kFloat8:
    case kBool:
    case kDate:
    case kText:
    case kVarchar:
    case kBpchar:
        return true;
    default:
        return false;
    }
}

// Whether every column of a result is of such a type.
bool BinaryReadable(const PGresult* result) {
    for (int column = 0; column < PQnfields(result); ++column)
        if (!BinaryReadable(PQftype(result, column)))
            return false;
    return true;
}

// A date of the binary format (days from 2000-01-01) as the server's ISO text gives it.
std::string DateText(std::int32_t days) {
    if (days == std::numeric_limits<std::int32_t>::max())
        return "infinity";
    if (days == std::numeric_limits<std::int32_t>::min())
        return "-infinity";
    // Days from 1970-01-01 to a civil date, by eras of 400 years.
    const std::int64_t z = static_cast<std::int64_t>(days) + 10957 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[40];
    if (year > 0)
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                      static_cast<long long>(month), static_cast<long long>(day));
    else
        std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld BC",
                      static_cast<long long>(1 - year), static_cast<long long>(month),
                      static_cast<long long>(day));
    return text;
}

// A value of the binary format, of the types the program's tables have (see BinaryReadable).
void ReadBinaryCell(const PGresult* result, int row, int column, Cell& cell) {
    const char* bytes = PQgetvalue(result, row, column);
    const int size = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case kInt2:
    case kInt4:
    case kInt8:
        cell.type = Cell::Integer;
        BinaryInteger(bytes, size, cell.integer);
        return;
    case kFloat8: {
        const std::uint64_t bits = BigEndian(bytes, 8);
        cell.type = Cell::Real;
        std::memcpy(&cell.real, &bits, sizeof bits);
        return;
    }
    case kBool:
        cell.type = Cell::Integer;
        cell.integer = size > 0 && bytes[0] != 0 ? 1 : 0;
        return;
    case kDate:
        cell.type = Cell::Text;
        cell.text = DateText(static_cast<std::int32_t>(BigEndian(bytes, 4)));
        return;
    default: // text, varchar: the bytes themselves
        cell.type = Cell::Text;
        cell.text.assign(bytes, static_cast<std::size_t>(size));
        return;
    }
}

// A value as the server reads it, of the kind of its column: a cell as libpq gives it.
void ReadServerCell(const PGresult* result, int row, int column, ColumnKind kind, Cell& cell) {
    cell.type = Cell::Null;
    cell.integer = 0;
    cell.real = 0;
    cell.text.clear();
    if (PQgetisnull(result, row, column))
        return;
    if (PQfformat(result, column) == 1) {
        ReadBinaryCell(result, row, column, cell);
        return;
    }
    const char* text = PQgetvalue(result, row, column);
    switch (kind) {
    case ColumnKind::Integer:
        cell.type = Cell::Integer;
        cell.integer = std::strtoll(text, nullptr, 10);
        return;
    case ColumnKind::Real:
        cell.type = Cell::Real;
        cell.real = std::strtod(text, nullptr);
        return;
    case ColumnKind::Bit:
        cell.type = Cell::Integer;
        cell.integer = text[0] == 't' ? 1 : 0;
        return;
    case ColumnKind::Date:
    case ColumnKind::Text:
    case ColumnKind::Untyped:
        break;
    }
    cell.type = Cell::Text;
    cell.text.assign(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
}

// A cell as the text of a parameter; false for NULL.
bool ParameterText(const Cell& cell, std::string& text) {
    switch (cell.type) {
    case Cell::Null:
        return false;
    case Cell::Integer:
        text = std::to_string(cell.integer);
        return true;
    case Cell::Real: {
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", cell.real);
        text = buffer;
        return true;
    }
    case Cell::Text:
        text = cell.text;
        return true;
    }
    return false;
}

// The values of a statement's parameters as texts, and the pointers libpq takes (null for
// NULL) into them.
struct Parameters {
    std::vector<std::string> texts;
    std::vector<bool> null;
    std::vector<const char*> Pointers() const {
        std::vector<const char*> pointers;
        for (std::size_t i = 0; i < texts.size(); ++i)
            pointers.push_back(null[i] ? nullptr : texts[i].c_str());
        return pointers;
    }
    void Add(const Cell& cell) {
        std::string text;
        null.push_back(!ParameterText(cell, text));
        texts.push_back(std::move(text));
    }
};

// The component's SQL (SQLite's, with ? parameters and quoted names) as the server's: names in
// lower case, parameters numbered from first on.
std::string ServerSql(const std::string& sql, int first = 1) {
    std::string out;
    out.reserve(sql.size() + 16);
    bool inName = false;
    int next = first;
    for (char c : sql) {
        if (c == '"') {
            inName = !inName;
            out += c;
        } else if (inName) {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        } else if (c == '?') {
            out += '$' + std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A create table statement of the component, with the server's types for its columns.
std::string CreateTableSql(const Translation& statement) {
    const std::string& sql = statement.sql;
    const std::size_t open = sql.find('(');
    std::string out = "create table \"" + Lower(statement.table) + "\" (";
    std::size_t i = open + 1;
    bool first = true;
    while (i < sql.size()) {
        const std::size_t nameBegin = sql.find('"', i);
        if (nameBegin == std::string::npos)
            break;
        const std::size_t nameEnd = sql.find('"', nameBegin + 1);
        std::size_t typeEnd = nameEnd + 1;
        int depth = 0;
        while (typeEnd < sql.size() &&
               !(depth == 0 && (sql[typeEnd] == ',' || sql[typeEnd] == ')'))) {
            depth += sql[typeEnd] == '(' ? 1 : sql[typeEnd] == ')' ? -1 : 0;
            ++typeEnd;
        }
        std::string type = sql.substr(nameEnd + 1, typeEnd - nameEnd - 1);
        type.erase(0, type.find_first_not_of(' '));
        out += (first ? "\"" : ", \"") + Lower(sql.substr(nameBegin + 1, nameEnd - nameBegin - 1)) +
               "\" " + ServerType(type);
        first = false;
        i = typeEnd + 1;
    }
    return out + ")";
}

bool IsAggregate(const Translation& statement) {
    std::string head = Lower(statement.sql.substr(0, statement.fromOffset));
    head.erase(std::remove(head.begin(), head.end(), ' '), head.end());
    for (const char* function : {"count(", "sum(", "min(", "max(", "distinct"})
        if (head.find(function) != std::string::npos)
            return true;
    return false;
}

std::string FirstLine(const char* text) {
    std::string line = text ? text : "";
    if (const std::size_t end = line.find('\n'); end != std::string::npos)
        line.erase(end);
    return line;
}

// The server a location names, in words: "database lexora on host db.firm (port 5432)".
std::string DescribeLocation(const std::string& location) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(location.c_str(), &error);
    PQfreemem(error);
    std::string database, host, port, user;
    for (PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (!option->val)
            continue;
        const std::string keyword = option->keyword;
        if (keyword == "dbname")
            database = option->val;
        else if (keyword == "host" || (keyword == "hostaddr" && host.empty()))
            host = option->val;
        else if (keyword == "port")
            port = option->val;
        else if (keyword == "user")
            user = option->val;
    }
    PQconninfoFree(options);
    std::string text = "database " + (database.empty() ? std::string("(the user's)") : database);
    if (host.empty())
        text += " on this computer's server";
    else if (host[0] == '/')
        text += " on the server of socket folder " + host;
    else
        text += " on server " + host;
    if (!port.empty())
        text += " (port " + port + ")";
    return text;
}

// Why a connection could not be made, in the user's words, with its kind.
void SetConnectFailure(const std::string& location, PGconn* connection) {
    const std::string reason = FirstLine(connection ? PQerrorMessage(connection) : "out of memory");
    std::string why;
    ErrorKind kind = ErrorKind::Refused;
    auto says = [&](const char* words) { return reason.find(words) != std::string::npos; };
    if (connection && PQconnectionNeedsPassword(connection)) {
        why = "the server asks for a password";
        kind = ErrorKind::NotPermitted;
    } else if (says("authentication failed") || says("password") || says("does not exist") ||
               says("permission denied") || says("not permitted")) {
        why = "authentication failed";
        kind = ErrorKind::NotPermitted;
    } else if (says("timeout") || says("timed out")) {
        why = "timed out";
        kind = ErrorKind::Lost;
    } else if (says("SSL") || says("certificate") || says("TLS")) {
        why = "the TLS connection failed";
    } else {
        why = "refused";
    }
    SetServerError("cannot connect to the " + DescribeLocation(location) + ": " + why + " (" +
                       reason + ")",
                   kind);
}

// Connects as the location says, with what the program needs of every connection: UTF-8,
// dates as ISO text, numbers that read back exactly, and a bounded wait for the server.
PGconn* Connect(const std::string& location, const std::string& password) {
    char* error = nullptr;
    PQconninfoOption* given = PQconninfoParse(location.c_str(), &error);
    PQfreemem(error);
    bool timeoutGiven = false;
    for (PQconninfoOption* option = given; option && option->keyword; ++option)
        timeoutGiven =
            timeoutGiven || (option->val && std::strcmp(option->keyword, "connect_timeout") == 0);
    PQconninfoFree(given);
    std::vector<const char*> keywords = {"dbname", "client_encoding", "fallback_application_name",
                                         "options"};
    std::vector<const char*> values = {location.c_str(), "UTF8", "lexora",
                                       "-c datestyle=ISO,MDY -c extra_float_digits=1"};
    if (!timeoutGiven) {
        keywords.push_back("connect_timeout");
        values.push_back("10");
    }
    if (!password.empty()) {
        keywords.push_back("password");
        values.push_back(password.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    ++g_roundTrips;
    PGconn* connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    // The server's notices ("already exists, skipping") are for people at a prompt.
    if (connection)
        PQsetNoticeProcessor(
            connection, [](void*, const char*) {}, nullptr);
    return connection;
}

// Connects, asking for a password when the server wants one and none of libpq's own sources
// (a password file, a service file) gave it; the password is kept in memory only.
// Whether the server refused the connection for want of a password, or for a wrong one typed.
bool WantsPassword(PGconn* connection, bool typed) {
    if (!connection || PQstatus(connection) == CONNECTION_OK)
        return false;
    if (PQconnectionNeedsPassword(connection))
        return true;
    return typed && PQconnectionUsedPassword(connection) &&
           std::strstr(PQerrorMessage(connection), "password authentication failed") != nullptr;
}

// The login a connection tries, as libpq has it after the defaults (the user's name, the socket
// folder): "user@host:port/database", without a password.
std::string AccountOf(PGconn* connection) {
    const auto text = [](const char* value) { return std::string(value ? value : ""); };
    return text(PQuser(connection)) + "@" + text(PQhost(connection)) + ":" +
           text(PQport(connection)) + "/" + text(PQdb(connection));
}

PGconn* ConnectAsking(const std::string& location, std::string& password) {
    PGconn* connection = Connect(location, password);
    for (int asked = 0; WantsPassword(connection, asked > 0) && g_passwordPrompt && asked < 3;
         ++asked) {
        std::wstring typed;
        if (!g_passwordPrompt(ole::FromUtf8(DescribeLocation(location)),
                              ole::FromUtf8(AccountOf(connection)), asked > 0, typed))
            break;
        password = ole::ToUtf8(typed);
        std::fill(typed.begin(), typed.end(), L'\0');
        PQfinish(connection);
        connection = Connect(location, password);
    }
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        SetConnectFailure(location, connection);
        PQfinish(connection);
        return nullptr;
    }
    return connection;
}

// The password typed for each location, for connecting again after a lost connection.
std::map<std::string, std::string>& Passwords() {
    static std::map<std::string, std::string> passwords;
    return passwords;
}

} // namespace

void SetPasswordPrompt(PasswordPrompt prompt) {
    g_passwordPrompt = prompt;
}

bool IsServerLocation(const std::wstring& location) {
    auto startsWith = [&](std::wstring_view prefix) {
        if (location.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (static_cast<wchar_t>(std::towlower(location[i])) != prefix[i])
                return false;
        return true;
    };
    if (startsWith(L"postgresql://") || startsWith(L"postgres://"))
        return true;
    // "keyword=value ...": a keyword of letters and '_' first, then '='.
    std::size_t i = location.find_first_not_of(L' ');
    const std::size_t begin = i;
    while (i < location.size() &&
           ((location[i] >= L'a' && location[i] <= L'z') || location[i] == L'_'))
        ++i;
    const std::size_t end = i;
    i = location.find_first_not_of(L' ', i);
    return begin != std::wstring::npos && end > begin && i != std::wstring::npos &&
           location[i] == L'=';
}

// ---- ServerCursor ------------------------------------------------------------------------------

ServerCursor::ServerCursor(ServerConnection& connection, KeptReads::Answer result,
                           std::shared_ptr<const Columns> columns, bool withRowId)
    : Cursor(std::move(columns), withRowId), connection_(connection), result_(std::move(result)),
      rows_(PQntuples(result_.get())) {}

bool ServerCursor::Next() {
    if (atEnd_)
        return true;
    if (next_ >= rows_) {
        atEnd_ = true;
        current_.clear();
        return true;
    }
    const int columns = ColumnCount();
    current_.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i)
        ReadServerCell(result_.get(), next_, i, Kinds()[i], current_[i]);
    if (withRowId_)
        rowId_ = PQgetvalue(result_.get(), next_, columns);
    ++next_;
    return true;
}

HRESULT ServerCursor::WriteCurrent(int column, const Cell& cell) {
    return connection_.UpdateRow(table_, Names()[column], condition_, conditionLiterals_, rowId_,
                                 cell);
}

// ---- ServerConnection --------------------------------------------------------------------------

ServerConnection::ServerConnection(PGconn* connection, std::string location)
    : connection_(connection), location_(std::move(location)),
      description_(DescribeLocation(location_)) {}

ServerConnection::~ServerConnection() {
    EndCreation();
    PQfinish(connection_);
}

Connection* ServerConnection::ForLocation(const std::wstring& location) {
    const std::string text = ole::ToUtf8(location);
    auto& connections = Connections();
    if (auto found = connections.find(text); found != connections.end())
        return found->second.get();
    PGconn* connection = ConnectAsking(text, Passwords()[text]);
    if (!connection)
        return nullptr;
    auto& slot = connections[text];
    slot.reset(new ServerConnection(connection, text));
    slot->Listen();
    return slot.get();
}

Connection* ServerConnection::Create(const std::wstring& location) {
    auto* connection = static_cast<ServerConnection*>(ForLocation(location));
    if (!connection)
        return nullptr;
    connection->EndCreation();
    PGresult* begun = connection->Send("begin", {}, false);
    const bool inTransaction = begun != nullptr;
    PQclear(begun);
    PGresult* locked =
        inTransaction
            ? connection->Send("select pg_advisory_xact_lock(" + std::to_string(kSchemaLock) + ")",
                               {}, false)
            : nullptr;
    PGresult* found =
        locked ? connection->Send("select to_regclass('uid') is not null", {}, false) : nullptr;
    const bool made = !found || std::strcmp(PQgetvalue(found, 0, 0), "t") == 0;
    PQclear(locked);
    PQclear(found);
    if (!inTransaction)
        return nullptr;
    if (made) {
        PQclear(connection->Send("rollback", {}, false));
        connection->createdElsewhere_ = true;
    } else {
        connection->creating_ = true;
    }
    return connection;
}

void ServerConnection::CloseAll() {
    Connections().clear();
    Passwords().clear();
}

bool ServerConnection::HoldsTables(const std::wstring& location, bool& holds) {
    auto* connection = static_cast<ServerConnection*>(ForLocation(location));
    if (!connection)
        return false;
    PGresult* result = connection->Send("select to_regclass('uid') is not null", {}, true);
    if (!result)
        return false;
    holds = std::strcmp(PQgetvalue(result, 0, 0), "t") == 0;
    PQclear(result);
    return true;
}

bool ServerConnection::HoldsPassword(const std::wstring& location) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(ole::ToUtf8(location).c_str(), &error);
    PQfreemem(error);
    bool holds = !options;
    for (PQconninfoOption* option = options; option && option->keyword; ++option)
        holds =
            holds || (option->val && *option->val && std::strcmp(option->keyword, "password") == 0);
    PQconninfoFree(options);
    return holds;
}

std::string ServerConnection::Describe(const std::wstring& location) {
    return DescribeLocation(ole::ToUtf8(location));
}

std::int64_t ServerConnection::RoundTrips() {
    return g_roundTrips;
}

bool ServerConnection::Lost() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

bool ServerConnection::Reconnect() {
    // A transaction under way is gone with its connection: what it wrote was never committed.
    inTransaction_ = false;
    creating_ = false;
    // A server that stayed away is asked again only after a pause: a window drawing its rows
    // must not wait for a connection attempt at every statement.
    const auto now = std::chrono::steady_clock::now();
    if (!lastFailure_.text.empty() && now - lastAttempt_ < std::chrono::seconds(1)) {
        SetServerError(ole::ToUtf8(lastFailure_.text), lastFailure_.kind, lastFailure_.code);
        return false;
    }
    lastAttempt_ = now;
    ++g_roundTrips;
    prepared_.clear(); // a new session has none
    PQreset(connection_);
    if (PQstatus(connection_) == CONNECTION_OK) {
        lastFailure_ = {};
        ++changedElsewhere_; // what others wrote meanwhile was told to nobody here
        Listen();
        return true;
    }
    SetConnectFailure(location_, connection_);
    lastFailure_ = LastFailure();
    return false;
}

void ServerConnection::NoteFailure(PGresult* result) {
    if (Lost()) {
        SetServerError("the connection to the " + description_ +
                           " was lost: " + FirstLine(PQerrorMessage(connection_)),
                       ErrorKind::Lost);
        return;
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    ErrorKind kind = ErrorKind::Other;
    if (code == "42501")
        kind = ErrorKind::NotPermitted; // insufficient privilege
    else if (code == "53100" || code == "53200")
        kind = ErrorKind::Full; // disk full, out of memory
    else if (code == "55P03" || code == "40001" || code == "40P01")
        kind = ErrorKind::Locked;
    else if (code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0)
        kind = ErrorKind::Lost;
    else if (code == "XX001" || code == "XX002")
        kind = ErrorKind::Damaged;
    const std::string words =
        FirstLine(result ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
    SetServerError((kind == ErrorKind::NotPermitted ? "not permitted: " : "") + words, kind,
                   std::atoi(code.c_str()));
}

PGresult* ServerConnection::Send(const std::string& sql, const std::vector<const char*>& parameters,
                                 bool read, bool binary) {
    // A connection found lost before anything was sent is opened again first: nothing of the
    // statement reached the server, so even a write may go once it is back.
    const bool lostBefore = Lost();
    if (lostBefore && (inTransaction_ || !Reconnect())) {
        if (inTransaction_) {
            inTransaction_ = false;
            NoteFailure(nullptr);
        }
        return nullptr;
    }
    for (int attempt = 0;; ++attempt) {
        ++g_roundTrips;
        PGresult* result =
            PQexecParams(connection_, sql.c_str(), static_cast<int>(parameters.size()), nullptr,
                         parameters.data(), nullptr, nullptr, binary ? 1 : 0);
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return result;
        const bool lost = Lost();
        NoteFailure(result);
        PQclear(result);
        // A read outside a transaction is sent again on a new connection; a write is left to
        // its caller, which knows how to tell whether it was committed.
        if (!lost || !read || inTransaction_ || attempt > 0)
            return nullptr;
        if (!Reconnect())
            return nullptr;
    }
}

const ServerConnection::Table* ServerConnection::TableOf(const std::string& table) {
    const std::string name = Lower(table);
    if (auto found = tables_.find(name); found != tables_.end())
        return &found->second;
    const char* parameters[] = {name.c_str()};
    PGresult* result = Send("select attname, atttypid from pg_attribute where attrelid = "
                            "to_regclass(quote_ident($1)) and attnum > 0 and not attisdropped "
                            "order by attnum",
                            {parameters[0]}, true);
    if (!result)
        return nullptr;
    Table columns;
    for (int row = 0; row < PQntuples(result); ++row) {
        columns.names.emplace_back(PQgetvalue(result, row, 0));
        columns.kinds.push_back(
            KindOfType(static_cast<Oid>(std::strtoul(PQgetvalue(result, row, 1), nullptr, 10))));
    }
    PQclear(result);
    if (columns.names.empty()) {
        SetServerError("no such table: " + table);
        return nullptr;
    }
    return &tables_.emplace(name, std::move(columns)).first->second;
}

std::string ServerConnection::ServerText(const Translation& statement, bool withRowId) {
    std::string sql = withRowId ? WithRowId(statement) : statement.sql;
    if (withRowId) {
        const std::size_t rowid = sql.find(", rowid ", statement.fromOffset);
        sql.replace(rowid, 8, ", ctid ");
    }
    std::string text = ServerSql(sql);
    // The file gives a table's rows, and those of equal order, in the order they were added,
    // which is the order of their keys: the server, in any order it finds them.
    if (statement.kind == Translation::Query && statement.singleTable && !IsAggregate(statement)) {
        if (const Table* table = TableOf(statement.table); table && !table->names.empty()) {
            const std::string key = "\"" + table->names.front() + "\"";
            const bool ordered =
                Lower(sql).find(" order by ", statement.fromOffset) != std::string::npos;
            const bool byKeyLast = text.size() >= key.size() &&
                                   text.compare(text.size() - key.size(), key.size(), key) == 0;
            if (!ordered)
                text += " order by " + key;
            else if (!byKeyLast)
                text += ", " + key;
        }
    }
    if (withRowId && inTransaction_)
        text += " for update"; // the rows are this transaction's until it ends
    return text;
}

void ServerConnection::EndCreation() {
    createdElsewhere_ = false;
    if (!creating_)
        return;
    creating_ = false;
    MakeChangesTold();
    PGresult* committed = Send("commit", {}, false);
    if (!committed)
        PQclear(Send("rollback", {}, false));
    PQclear(committed);
}

void ServerConnection::RunUpkeep() {
    if (upkeep_.empty() || inTransaction_ || creating_)
        return;
    for (const Translation& statement : std::exchange(upkeep_, {}))
        PQclear(Send(ServerSql(statement.sql), {}, false));
    if (changesTold_ && updatesToldByColumn_)
        return;
    // Made, or brought up to date, in one transaction: where the role may not, the triggers stay
    // as they were.
    PGresult* begun = Send("begin", {}, false);
    if (!begun)
        return;
    PQclear(begun);
    MakeChangesTold();
    PQclear(Send(changesTold_ ? "commit" : "rollback", {}, false));
    if (!changesTold_)
        CheckChangesTold();
}

// The triggers that tell every change, inside the transaction under way; where a database made
// by another tool (or an older Lexora) has none or older ones, they are made at the program's
// first write, if its role may.
void ServerConnection::MakeChangesTold() {
    bool made = true;
    for (const char* function : {kTellChanges, kTellColumns}) {
        PGresult* result = made ? Send(function, {}, false) : nullptr;
        made = result != nullptr;
        PQclear(result);
    }
    for (const char* table : kTables) {
        for (const std::string& trigger : {TellColumnsOf(table), TellChangesOf(table)}) {
            PGresult* result = made ? Send(trigger, {}, false) : nullptr;
            made = result != nullptr;
            PQclear(result);
        }
    }
    if (made)
        CheckChangesTold();
    else
        changesTold_ = writesStayInTheirColumn_ = updatesToldByColumn_ = false;
}

void ServerConnection::Listen() {
    PGresult* listening = Send("listen lexora", {}, false);
    PQclear(listening);
    CheckChangesTold();
}

void ServerConnection::CheckChangesTold() {
    const std::string tables = ProgramTables();
    const std::string count = std::to_string(std::size(kTables));
    const std::string sql =
        // Every table tells its changes: what is kept of the reads relies on it.
        "select count(distinct tgrelid) = " + count +
        // A write changes its column alone: no trigger, rule or computed column but ours.
        ", not exists (select from pg_trigger where tgrelid in " + tables +
        " and not tgisinternal and tgname not in ('lexora_changed', 'lexora_changed_columns', "
        "'lexora_history')) and not exists (select from pg_rewrite where ev_class in " +
        tables + " and rulename <> '_RETURN') and not exists (select from pg_attribute where " +
        "attrelid in " + tables + " and attgenerated <> '')" +
        // An update is told with its columns, and by its table alone never.
        ", (select count(distinct tgrelid) from pg_trigger where tgname = "
        "'lexora_changed_columns' and tgenabled <> 'D' and tgrelid in " +
        tables + ") = " + count +
        " and bool_and(tgtype & 16 = 0) from pg_trigger where tgname = 'lexora_changed' and "
        "tgenabled <> 'D' and tgrelid in " +
        tables;
    PGresult* told = Send(sql, {}, false);
    const auto yes = [told](int column) {
        return told && PQntuples(told) == 1 && std::strcmp(PQgetvalue(told, 0, column), "t") == 0;
    };
    changesTold_ = yes(0);
    writesStayInTheirColumn_ = changesTold_ && yes(1);
    updatesToldByColumn_ = writesStayInTheirColumn_ && yes(2);
    PQclear(told);
}

bool ServerConnection::BeginWriteTransaction() {
    EndCreation();
    if (inTransaction_)
        return false;
    RunUpkeep();
    PGresult* begun = Send("begin", {}, false);
    inTransaction_ = begun != nullptr;
    PQclear(begun);
    return inTransaction_;
}

bool ServerConnection::EndWriteTransaction() {
    if (!inTransaction_)
        return false;
    PGresult* committed = Send("commit", {}, false);
    inTransaction_ = false;
    // A commit the server answered with an error has rolled the transaction back; one whose
    // answer was lost may or may not be in: told as not saved, and never sent again.
    const bool done = committed && std::strcmp(PQcmdStatus(committed), "COMMIT") == 0;
    if (committed && !done)
        SetServerError("the server did not commit the change");
    PQclear(committed);
    if (done) {
        ++ownWrites_;
    }
    return done;
}

HRESULT ServerConnection::ParametersOf(const Translation& statement,
                                       std::vector<std::string>& texts, std::vector<bool>& null) {
    Parameters parameters;
    if (statement.kind == Translation::Insert) {
        const Table* table = TableOf(statement.table);
        if (!table)
            return E_FAIL;
        if (table->kinds.size() != statement.literals.size()) {
            SetServerError("the values do not match the columns of table " + statement.table);
            return E_FAIL;
        }
        for (std::size_t i = 0; i < statement.literals.size(); ++i) {
            Cell cell;
            if (HRESULT hr = LiteralToCell(statement.literals[i], table->kinds[i], cell);
                FAILED(hr))
                return hr;
            parameters.Add(cell);
        }
    } else {
        for (const Literal& literal : statement.literals)
            parameters.Add(LiteralToCellNatural(literal));
    }
    texts = std::move(parameters.texts);
    null = std::move(parameters.null);
    return S_OK;
}

HRESULT ServerConnection::Execute(const Translation& statement) {
    if (!BelongsToSchema(statement))
        EndCreation();
    else if (createdElsewhere_) {
        SetServerError("the database was created meanwhile by another copy of the program");
        return E_FAIL;
    }
    RunUpkeep();
    Parameters parameters;
    if (statement.kind != Translation::CreateTable)
        if (HRESULT hr = ParametersOf(statement, parameters.texts, parameters.null); FAILED(hr))
            return hr;
    const std::string sql = statement.kind == Translation::CreateTable ? CreateTableSql(statement)
                                                                       : ServerSql(statement.sql);
    if (statement.kind == Translation::CreateTable || statement.kind == Translation::CreateIndex) {
        tables_.clear();
        keyColumns_.reset();
        readAsText_.clear();
    }
    const bool onItsOwn = !inTransaction_ && !creating_;
    PGresult* result = Send(sql, parameters.Pointers(), false);
    if (!result && onItsOwn && Lost()) {
        if (!Reconnect() ||
            !Committed(statement, parameters.texts.empty() ? nullptr : &parameters.texts[0]))
            result = Lost() ? nullptr : Send(sql, parameters.Pointers(), false);
        else
            result = PQmakeEmptyPGresult(nullptr, PGRES_COMMAND_OK);
    }
    PQclear(result);
    if (!result)
        return E_FAIL;
    if (onItsOwn) {
        ++ownWrites_;
    }
    return S_OK;
}

// Whether a write whose answer was lost with the connection is in: an insert is, when a row
// holds its key (the first column, drawn for this row alone). A delete is never taken as in:
// it is the same however often it runs.
bool ServerConnection::Committed(const Translation& statement, const std::string* key) {
    if (statement.kind != Translation::Insert || !key)
        return false;
    const Table* table = TableOf(statement.table);
    if (!table)
        return false;
    const std::string check = "select 1 from \"" + Lower(statement.table) + "\" where \"" +
                              table->names.front() + "\" = $1";
    PGresult* found = Send(check, {key->c_str()}, true);
    const bool there = found && PQntuples(found) > 0;
    PQclear(found);
    return there;
}

HRESULT ServerConnection::Query(const Translation& statement, bool withRowId,
                                std::unique_ptr<Cursor>& cursor) {
    EndCreation();
    Parameters parameters;
    for (const Literal& literal : statement.literals)
        parameters.Add(LiteralToCellNatural(literal));
    // Rows read to be written are read afresh, as is everything inside a transaction. A select
    // that names the program's own functions or history (lexora_put_back writes) is never kept,
    // and counts as a write of the connection's.
    const bool ours = statement.sql.find("lexora_") != std::string::npos;
    const bool keepable = !withRowId && !inTransaction_ && !creating_ && changesTold_ && !ours;
    // Rows come in the binary format (no text to write and parse again), but for a statement
    // found to give a type the binary reader does not know (see SendRead); aggregates, and a
    // row's tuple id, as text.
    std::string sql = ServerText(statement, withRowId);
    const bool binary = !IsAggregate(statement) && !withRowId && !readAsText_.count(sql);
    const KeptReads::Read read{std::move(sql), std::move(parameters.texts),
                               std::move(parameters.null), binary};
    const KeptReads::Answer result = Read(read, keepable);
    if (ours && !inTransaction_)
        ++ownWrites_;
    if (!result)
        return E_FAIL;
    auto columns = std::make_shared<Columns>();
    const int count = PQnfields(result.get()) - (withRowId ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        columns->names.emplace_back(PQfname(result.get(), i));
        columns->kinds.push_back(KindOfType(PQftype(result.get(), i)));
    }
    std::unique_ptr<ServerCursor> opened(
        new ServerCursor(*this, result, std::move(columns), withRowId));
    opened->table_ = statement.table;
    if (withRowId) {
        opened->condition_ = ConditionOf(statement);
        opened->conditionLiterals_ = ConditionLiteralsOf(statement);
    }
    opened->Next();
    cursor = std::move(opened);
    return S_OK;
}

KeptReads::Answer ServerConnection::Read(const KeptReads::Read& read, bool keepable) {
    if (!keepable)
        return SendRead(read);
    // The change count first: a change told while the answers are read drops them after.
    const std::int64_t generation = ChangeCount();
    KeptReads::Answer answer = reads_.Find(read, generation);
    if (!answer) {
        const std::vector<KeptReads::Read> together = reads_.ReadsWith(read, KeyColumns());
        std::vector<KeptReads::Answer> answers;
        if (together.size() > 1 && ReadTogether(together, answers)) {
            for (std::size_t i = 0; i < together.size(); ++i)
                if (answers[i])
                    reads_.Keep(together[i], answers[i], generation);
            answer = answers.front();
        }
    }
    if (!answer) {
        answer = SendRead(read);
        if (answer)
            reads_.Keep(read, answer, generation);
    }
    // A few rows' keys listed: their rows are read next.
    if (answer && PQnfields(answer.get()) == 1 && KeyColumns().count(PQfname(answer.get(), 0)))
        reads_.NoteKeysListed(PQfname(answer.get(), 0), answer.get());
    return answer;
}

KeptReads::Answer ServerConnection::SendRead(const KeptReads::Read& read) {
    std::vector<const char*> pointers;
    for (std::size_t i = 0; i < read.texts.size(); ++i)
        pointers.push_back(read.null[i] ? nullptr : read.texts[i].c_str());
    PGresult* sent = Send(read.sql, pointers, true, read.binary);
    if (sent && read.binary && !BinaryReadable(sent)) {
        PQclear(sent);
        readAsText_.insert(read.sql); // from now on asked as text at once
        sent = Send(read.sql, pointers, true, false);
    }
    return sent ? KeptReads::Answer(sent, PQclear) : nullptr;
}

bool ServerConnection::ReadTogether(const std::vector<KeptReads::Read>& reads,
                                    std::vector<KeptReads::Answer>& answers) {
    answers.assign(reads.size(), nullptr);
    if (Lost() || PQenterPipelineMode(connection_) != 1)
        return false;
    // The statements are prepared once per session (a row's statements are the same for every
    // row). Each result in turn is that of a preparation or of a read.
    struct Expected {
        bool preparation;
        std::size_t index; // of the read, or in made
    };
    std::vector<Expected> results;
    std::vector<std::pair<std::string, std::string>> made; // text, name
    std::vector<bool> binary;                              // as each read is asked for
    for (const KeptReads::Read& read : reads)
        binary.push_back(read.binary && !readAsText_.count(read.sql));
    bool sent = true;
    for (std::size_t r = 0; sent && r < reads.size(); ++r) {
        const KeptReads::Read& read = reads[r];
        std::string name;
        if (const auto found = prepared_.find(read.sql); found != prepared_.end())
            name = found->second;
        for (const auto& [text, given] : made)
            if (name.empty() && text == read.sql)
                name = given;
        if (name.empty()) {
            name = "lexora_" + std::to_string(++statementsNamed_);
            sent = PQsendPrepare(connection_, name.c_str(), read.sql.c_str(),
                                 static_cast<int>(read.texts.size()), nullptr) == 1;
            results.push_back({true, made.size()});
            made.emplace_back(read.sql, name);
        }
        std::vector<const char*> pointers;
        for (std::size_t i = 0; i < read.texts.size(); ++i)
            pointers.push_back(read.null[i] ? nullptr : read.texts[i].c_str());
        sent = sent &&
               PQsendQueryPrepared(connection_, name.c_str(), static_cast<int>(pointers.size()),
                                   pointers.data(), nullptr, nullptr, binary[r] ? 1 : 0) == 1;
        results.push_back({false, r});
    }
    sent = sent && PQpipelineSync(connection_) == 1;
    ++g_roundTrips;
    // Each result is followed by a null; the pipeline ends with its sync.
    std::size_t next = 0;
    bool synced = false;
    while (sent && !synced && !Lost() && next <= results.size()) {
        PGresult* result = PQgetResult(connection_);
        if (!result) {
            ++next;
            continue;
        }
        const ExecStatusType status = PQresultStatus(result);
        synced = status == PGRES_PIPELINE_SYNC;
        if (!synced && next < results.size()) {
            const Expected& expected = results[next];
            if (expected.preparation && status == PGRES_COMMAND_OK)
                prepared_.insert(made[expected.index]);
            if (!expected.preparation && status == PGRES_TUPLES_OK && !answers[expected.index]) {
                answers[expected.index] = KeptReads::Answer(result, PQclear);
                continue;
            }
        }
        PQclear(result);
    }
    if (!synced || PQexitPipelineMode(connection_) != 1) {
        // A connection that failed in the middle is opened again by the next statement.
        answers.assign(reads.size(), nullptr);
        if (!Lost())
            Reconnect();
        return false;
    }
    for (std::size_t r = 0; r < reads.size(); ++r)
        if (answers[r] && binary[r] && !BinaryReadable(answers[r].get())) {
            readAsText_.insert(reads[r].sql);
            KeptReads::Read asText = reads[r];
            asText.binary = false;
            answers[r] = SendRead(asText);
        }
    return true;
}

const std::set<std::string>& ServerConnection::KeyColumns() {
    if (keyColumns_)
        return *keyColumns_;
    std::set<std::string> columns;
    PGresult* result =
        Send("select attname from pg_attribute where attnum = 1 and attrelid in " + ProgramTables(),
             {}, true);
    for (int row = 0; result && row < PQntuples(result); ++row)
        columns.insert(PQgetvalue(result, row, 0));
    if (result) // asked again after a failure
        keyColumns_ = std::move(columns);
    PQclear(result);
    static const std::set<std::string> none;
    return keyColumns_ ? *keyColumns_ : none;
}

void ServerConnection::ExpectKeys(const std::string& column, std::vector<std::string> keys) {
    reads_.Expect(Lower(column), std::move(keys));
}

// A tuple id is no key: another program's update moves the row to a new one. So the row is
// written by its tuple id and the condition it was read by (its key) together; a row that has
// moved is followed by its key, when that key is on one row only.
HRESULT ServerConnection::UpdateRow(const std::string& table, const std::string& column,
                                    const std::string& condition,
                                    const std::vector<Literal>& literals, std::string& rowId,
                                    const Cell& cell) {
    EndCreation();
    RunUpkeep();
    const std::string name = Lower(table);
    std::string sql =
        "update \"" + name + "\" set \"" + Lower(column) + "\" = $1 where ctid = $2::tid";
    if (!condition.empty())
        sql += " and (" + ServerSql(condition, 3) + ")";
    sql += " returning ctid";
    Parameters parameters;
    parameters.Add(cell);
    Cell id;
    id.type = Cell::Text;
    id.text = rowId;
    parameters.Add(id);
    for (const Literal& literal : literals)
        parameters.Add(LiteralToCellNatural(literal));
    auto run = [&]() -> int {
        PGresult* result = Send(sql, parameters.Pointers(), false);
        if (!result && Lost() && !inTransaction_ && Reconnect())
            result = Send(sql, parameters.Pointers(), false); // the same value, written again
        if (!result)
            return -1;
        const int changed = PQntuples(result);
        if (changed == 1)
            rowId = PQgetvalue(result, 0, 0);
        PQclear(result);
        return changed;
    };
    int changed = run();
    if (changed == 0 && !condition.empty()) {
        Parameters where;
        for (const Literal& literal : literals)
            where.Add(LiteralToCellNatural(literal));
        PGresult* found =
            Send("select ctid from \"" + name + "\" where " + ServerSql(condition) + " limit 2",
                 where.Pointers(), true);
        if (found && PQntuples(found) == 1) {
            parameters.texts[1] = PQgetvalue(found, 0, 0);
            changed = run();
        }
        PQclear(found);
    }
    if (changed < 0)
        return E_FAIL;
    if (changed != 1) {
        SetServerError("the row no longer exists");
        NoteMissingRow();
        return E_FAIL;
    }
    if (!inTransaction_) {
        // What was read of other columns still holds: a list refilled after an edit asks again
        // only for what the edit may have changed.
        const std::int64_t before = ChangeCount();
        ++ownWrites_;
        if (writesStayInTheirColumn_)
            reads_.ColumnsWritten({Lower(column)}, before, ChangeCount());
    }
    return S_OK;
}

std::int64_t ServerConnection::ChangeCount() {
    return OutsideChangeCount() + ownWrites_;
}

// A database without the triggers (whose owner made none, and whose tables this role may not
// give them) is watched by the server's write position instead, which any commit in the cluster
// moves: a move with no write of this connection since the last ask counts as another's.
std::int64_t ServerConnection::ChangesByWritePosition() {
    PGresult* result = Send("select pg_current_wal_insert_lsn()::text", {}, true);
    if (!result) // cannot tell: as if changed, unless the server is away (nothing to read then)
        return Lost() ? changedElsewhere_ : ++changedElsewhere_;
    const std::string position = PQgetvalue(result, 0, 0);
    PQclear(result);
    if (position != walPosition_) {
        if (!walPosition_.empty() && ownWrites_ == ownWritesSeen_)
            ++changedElsewhere_;
        walPosition_ = position;
    }
    ownWritesSeen_ = ownWrites_;
    return changedElsewhere_;
}

// Another connection's update told with its columns ("client:judge,note") leaves what was read
// of other columns as it was; a change told by its table alone leaves nothing.
void ServerConnection::KeepReadsOfOtherColumns(const char* told, std::int64_t before) {
    const std::string notice = told;
    const std::size_t colon = notice.find(':');
    if (colon == std::string::npos)
        return;
    std::vector<std::string> columns;
    for (std::size_t at = colon + 1; at < notice.size();) {
        const std::size_t end = std::min(notice.find(',', at), notice.size());
        columns.push_back(notice.substr(at, end - at));
        at = end + 1;
    }
    reads_.ColumnsWritten(columns, before, changedElsewhere_ + ownWrites_);
}

// Other connections' commits are told by the server's triggers, read from what the connection
// has received without a round trip.
std::int64_t ServerConnection::OutsideChangeCount() {
    if (!changesTold_)
        return ChangesByWritePosition();
    PQconsumeInput(connection_);
    const int own = PQbackendPID(connection_);
    while (PGnotify* notice = PQnotifies(connection_)) {
        if (notice->be_pid != own) {
            const std::int64_t before = changedElsewhere_ + ownWrites_; // the change count
            ++changedElsewhere_;
            if (updatesToldByColumn_)
                KeepReadsOfOtherColumns(notice->extra, before);
        }
        PQfreemem(notice);
    }
    return changedElsewhere_;
}

} // namespace adoce

namespace adoce {

namespace {

struct FileTable {
    std::string name;
    std::vector<std::string> columns;
    std::vector<ColumnKind> kinds;
};

// The tables of a file (of the program's schema) but its history, with their columns as declared.
std::vector<FileTable> FileTables(sqlite3* db) {
    std::vector<FileTable> tables;
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db,
                       "select name from sqlite_master where type = 'table' and name <> ?1 "
                       "collate nocase order by rowid",
                       -1, &list, nullptr);
    sqlite3_bind_text(list, 1, kFileHistoryTable, -1, SQLITE_STATIC);
    while (list && sqlite3_step(list) == SQLITE_ROW)
        tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(list, 0)), {}, {}});
    sqlite3_finalize(list);
    for (FileTable& table : tables) {
        sqlite3_stmt* columns = nullptr;
        sqlite3_prepare_v2(db, "select name, type from pragma_table_info(?)", -1, &columns,
                           nullptr);
        sqlite3_bind_text(columns, 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
        while (columns && sqlite3_step(columns) == SQLITE_ROW) {
            table.columns.emplace_back(
                reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
            table.kinds.push_back(
                KindOfDeclaredType(reinterpret_cast<const char*>(sqlite3_column_text(columns, 1))));
        }
        sqlite3_finalize(columns);
    }
    return tables;
}

std::string ColumnList(const FileTable& table, bool lower) {
    std::string list;
    for (const std::string& column : table.columns)
        list += (list.empty() ? "\"" : ", \"") + (lower ? Lower(column) : column) + "\"";
    return list;
}

bool SqliteRun(sqlite3* db, const char* sql, std::string& failure) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    failure = sqlite3_errmsg(db);
    return false;
}

} // namespace

bool ServerConnection::CopyInto(sqlite3* copy, std::string& failure) {
    EndCreation();
    if (inTransaction_) {
        failure = "a write is under way";
        return false;
    }
    const std::vector<FileTable> tables = FileTables(copy);
    // One snapshot of every table: a write of another program meanwhile is in all or none.
    PGresult* begun = Send("begin transaction isolation level repeatable read read only", {}, true);
    if (!begun) {
        failure = ole::ToUtf8(LastErrorDescription());
        return false;
    }
    PQclear(begun);
    bool copied = SqliteRun(copy, "begin", failure);
    for (const FileTable& table : tables) {
        if (!copied)
            break;
        const std::string select =
            "select " + ColumnList(table, true) + " from \"" + Lower(table.name) + "\" order by 1";
        PGresult* rows = Send(select, {}, false);
        if (!rows) {
            failure = ole::ToUtf8(LastErrorDescription());
            copied = false;
            break;
        }
        std::string insert = "insert into \"" + table.name + "\" values (";
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            insert += i ? ", ?" : "?";
        insert += ")";
        sqlite3_stmt* statement = nullptr;
        copied = sqlite3_prepare_v2(copy, insert.c_str(), -1, &statement, nullptr) == SQLITE_OK;
        std::vector<ColumnKind> serverKinds;
        for (int i = 0; i < PQnfields(rows); ++i)
            serverKinds.push_back(KindOfType(PQftype(rows, i)));
        Cell cell;
        for (int row = 0; copied && row < PQntuples(rows); ++row) {
            for (int column = 0; column < PQnfields(rows); ++column) {
                ReadServerCell(rows, row, column, serverKinds[column], cell);
                const int index = column + 1;
                if (cell.type == Cell::Integer)
                    sqlite3_bind_int64(statement, index, cell.integer);
                else if (cell.type == Cell::Real)
                    sqlite3_bind_double(statement, index, cell.real);
                else if (cell.type == Cell::Text)
                    sqlite3_bind_text(statement, index, cell.text.data(),
                                      static_cast<int>(cell.text.size()), SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(statement, index);
            }
            copied = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        if (!copied && failure.empty())
            failure = sqlite3_errmsg(copy);
        sqlite3_finalize(statement);
        PQclear(rows);
    }
    PQclear(Send("commit", {}, false));
    return copied && SqliteRun(copy, "commit", failure);
}

// Every row of source's tables into the server's tables of the same names and columns (emptied
// first when replace), inside the transaction under way.
bool ServerConnection::CopyRows(sqlite3* source, bool replace) {
    tables_.clear();
    for (const FileTable& table : FileTables(source)) {
        const Table* ours = TableOf(table.name);
        if (!ours || ours->names.size() != table.columns.size()) {
            SetServerError("the server's table " + table.name + " differs from the file's");
            return false;
        }
        if (replace) {
            PGresult* emptied = Send("delete from \"" + Lower(table.name) + "\"", {}, false);
            PQclear(emptied);
            if (!emptied)
                return false;
        }
        sqlite3_stmt* rows = nullptr;
        const std::string select =
            "select " + ColumnList(table, false) + " from \"" + table.name + "\" order by rowid";
        bool copied = sqlite3_prepare_v2(source, select.c_str(), -1, &rows, nullptr) == SQLITE_OK;
        if (!copied)
            SetServerError(std::string("cannot read the file: ") + sqlite3_errmsg(source));
        // Many rows to a statement, each row's values its parameters: a round trip for every
        // few thousand values, not for every row.
        const std::size_t columns = table.columns.size();
        const std::size_t rowsPerInsert = std::max<std::size_t>(1, 30000 / columns);
        const std::string head =
            "insert into \"" + Lower(table.name) + "\" (" + ColumnList(table, true) + ") values ";
        Parameters parameters;
        std::size_t pending = 0;
        const auto flush = [&] {
            if (pending == 0)
                return true;
            std::string insert = head;
            for (std::size_t row = 0; row < pending; ++row) {
                insert += row ? ", (" : "(";
                for (std::size_t column = 0; column < columns; ++column)
                    insert += (column ? ", $" : "$") + std::to_string(row * columns + column + 1);
                insert += ")";
            }
            PGresult* inserted = Send(insert, parameters.Pointers(), false);
            PQclear(inserted);
            parameters = Parameters{};
            pending = 0;
            return inserted != nullptr;
        };
        Cell cell;
        while (copied && sqlite3_step(rows) == SQLITE_ROW) {
            for (int column = 0; column < static_cast<int>(columns); ++column) {
                ReadCell(rows, column, cell);
                parameters.Add(cell);
            }
            if (++pending == rowsPerInsert)
                copied = flush();
        }
        copied = copied && flush();
        sqlite3_finalize(rows);
        if (!copied)
            return false;
    }
    return true;
}

// Ends the transaction under way: committed when done, else rolled back with the reason kept.
bool ServerConnection::EndCopy(bool done) {
    if (!done) {
        const Error failure = LastFailure();
        PQclear(Send("rollback", {}, false));
        inTransaction_ = false;
        tables_.clear();
        SetServerError(ole::ToUtf8(failure.text), failure.kind, failure.code);
        return false;
    }
    tables_.clear();
    ++changedElsewhere_; // everything read before is another's now
    return EndWriteTransaction();
}

bool ServerConnection::ReplaceFrom(sqlite3* source, const std::vector<std::wstring>&) {
    return BeginWriteTransaction() && EndCopy(CopyRows(source, true));
}

bool ServerConnection::HoldsNoTables(bool& empty) {
    PGresult* result = Send("select count(*) from pg_tables where schemaname not in "
                            "('pg_catalog', 'information_schema')",
                            {}, true);
    if (!result)
        return false;
    empty = std::strcmp(PQgetvalue(result, 0, 0), "0") == 0;
    PQclear(result);
    return true;
}

bool ServerConnection::CopyFrom(sqlite3* source, const std::vector<std::wstring>& schema) {
    if (!BeginWriteTransaction())
        return false;
    bool made = true;
    for (const std::wstring& text : schema) {
        Translation statement;
        if (!made || !Translate(text, statement))
            break;
        if (statement.kind != Translation::CreateTable &&
            statement.kind != Translation::CreateIndex)
            continue;
        const std::string sql = statement.kind == Translation::CreateTable
                                    ? CreateTableSql(statement)
                                    : ServerSql(statement.sql);
        PGresult* result = Send(sql, {}, false);
        made = result != nullptr;
        PQclear(result);
    }
    if (made)
        MakeChangesTold();
    return EndCopy(made && changesTold_ && CopyRows(source, false));
}

namespace {

// The roles of a firm and what each may do, granted by the database's owner: a lawyer all, an
// assistant the cases, actions and payments but no deleted case and not the lawyer's own
// particulars, a reader nothing but reading. A person's login is granted one of them.
constexpr const char* kSetUp[] = {
    "do $$ begin "
    "if not exists (select from pg_roles where rolname = 'lexora_lawyer') then "
    "create role lexora_lawyer nologin; end if; "
    "if not exists (select from pg_roles where rolname = 'lexora_assistant') then "
    "create role lexora_assistant nologin; end if; "
    "if not exists (select from pg_roles where rolname = 'lexora_reader') then "
    "create role lexora_reader nologin; end if; "
    "end $$",
    // Every change, whoever makes it, is kept with its user and time; only the owner may change
    // what is kept.
    "create table if not exists lexora_history (id bigserial primary key, "
    "at timestamptz not null default now(), by_user text not null default session_user, "
    "table_name text not null, row_id bigint, column_name text not null, old_value text, "
    "new_value text)",
    "create or replace function lexora_record_history() returns trigger language plpgsql "
    "security definer set search_path = public as $$ "
    "declare o jsonb := '{}'; n jsonb := '{}'; k text; "
    "begin "
    "if tg_op <> 'INSERT' then o := to_jsonb(old); end if; "
    "if tg_op <> 'DELETE' then n := to_jsonb(new); end if; "
    "for k in select jsonb_object_keys(o || n) loop "
    "if (o -> k) is distinct from (n -> k) then "
    "insert into lexora_history (table_name, row_id, column_name, old_value, new_value) "
    "values (tg_table_name, coalesce(n ->> tg_argv[0], o ->> tg_argv[0])::bigint, k, o ->> k, "
    "n ->> k); "
    "end if; end loop; return null; end $$",
    "create or replace trigger lexora_history after insert or update or delete on client "
    "for each row execute function lexora_record_history('id_client')",
    "create or replace trigger lexora_history after insert or update or delete on pay "
    "for each row execute function lexora_record_history('id_pay')",
    "create or replace trigger lexora_history after insert or update or delete on workday "
    "for each row execute function lexora_record_history('id_workday')",
    "create or replace trigger lexora_history after insert or update or delete on lawyerinfo "
    "for each row execute function lexora_record_history('id_lawyer')",
    // An old value put back, by the rights of whoever calls it (a lawyer), and so kept in the
    // history in turn; names come from the history and the catalog only.
    "create or replace function lexora_put_back(entry bigint) returns integer language plpgsql "
    "set search_path = public as $$ "
    "declare h lexora_history; key text; typ text; changed integer; "
    "begin "
    "select * into h from lexora_history where id = entry; "
    "if not found then raise exception 'no such change in the history'; end if; "
    "key := case h.table_name when 'client' then 'id_client' when 'pay' then 'id_pay' "
    "when 'workday' then 'id_workday' when 'lawyerinfo' then 'id_lawyer' end; "
    "select format_type(atttypid, atttypmod) into typ from pg_attribute "
    "where attrelid = to_regclass(quote_ident(h.table_name)) and attname = h.column_name "
    "and attnum > 0 and not attisdropped; "
    "if key is null or typ is null or h.column_name = key then "
    "raise exception 'this change cannot be put back'; end if; "
    "execute format('update %I set %I = cast($1 as %s) where %I = $2', h.table_name, "
    "h.column_name, typ, key) using h.old_value, h.row_id; "
    "get diagnostics changed = row_count; "
    "if changed = 0 then raise exception 'the row is no longer there'; end if; "
    "return changed; end $$",
    "revoke all on client, lawyerinfo, pay, workday, uid, lexora_history from public",
    "revoke all on function lexora_record_history() from public",
    "revoke all on function lexora_put_back(bigint) from public",
    "grant execute on function lexora_put_back(bigint) to lexora_lawyer",
    "grant usage on schema public to lexora_lawyer, lexora_assistant, lexora_reader",
    "grant select on client, lawyerinfo, pay, workday, uid, lexora_history to lexora_lawyer, "
    "lexora_assistant, lexora_reader",
    "grant insert, update, delete on client, lawyerinfo, pay, workday to lexora_lawyer",
    "grant update on uid to lexora_lawyer, lexora_assistant",
    "grant insert, update on client to lexora_assistant",
    "grant insert, update, delete on pay, workday to lexora_assistant",
};

} // namespace

Permissions ServerConnection::UsersPermissions() {
    if (permissions_)
        return *permissions_;
    PGresult* result =
        Send("select coalesce(has_table_privilege(to_regclass('client'), 'insert'), true), "
             "coalesce(has_table_privilege(to_regclass('client'), 'delete'), true), "
             "to_regclass('client') is not null, "
             "coalesce(has_function_privilege(to_regprocedure('lexora_put_back(bigint)'), "
             "'execute'), false), "
             "coalesce(has_table_privilege(to_regclass('lawyerinfo'), 'update') and "
             "has_table_privilege(to_regclass('client'), 'delete'), true)",
             {}, true);
    if (!result)
        return {};
    Permissions permissions;
    permissions.addCases = PQgetvalue(result, 0, 0)[0] == 't';
    permissions.deleteCases = PQgetvalue(result, 0, 1)[0] == 't';
    permissions.putBack = PQgetvalue(result, 0, 3)[0] == 't';
    permissions.lawyers = PQgetvalue(result, 0, 4)[0] == 't';
    if (PQgetvalue(result, 0, 2)[0] == 't') // once the tables are there, the answer stands
        permissions_ = permissions;
    PQclear(result);
    return permissions;
}

bool ServerConnection::SetUp(std::string& failure) {
    EndCreation();
    if (!BeginWriteTransaction()) {
        failure = ole::ToUtf8(LastErrorDescription());
        return false;
    }
    bool done = true;
    for (const char* statement : kSetUp) {
        PGresult* result = Send(statement, {}, false);
        done = result != nullptr;
        PQclear(result);
        if (!done) {
            failure = ole::ToUtf8(LastErrorDescription());
            break;
        }
    }
    if (!done) {
        PQclear(Send("rollback", {}, false));
        inTransaction_ = false;
        return false;
    }
    if (!EndWriteTransaction()) {
        failure = ole::ToUtf8(LastErrorDescription());
        return false;
    }
    permissions_.reset();
    return true;
}

} // namespace adoce
