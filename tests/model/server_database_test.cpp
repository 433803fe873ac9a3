// The register on a PostgreSQL server: its schema, its values read back as the file gives them,
// ids drawn by two programs at once, and what a lost connection or a server gone away does.
// Each test has a database of its own on the run's server (or, where it stops the server, a
// cluster of its own), whichever engine the rest of the run uses.
#include "model/client_record.h"
#include "model/pay_record.h"
#include "model/payment_text.h"
#include "platform/adoce/adoce.h"
#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "storage/db_recordset.h"
#include "storage/record_handle.h"
#include "tests/storage/recording_reporter.h"
#include "tests/support/count_rows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#define NEEDS_SERVER()                                                                             \
    if (TestServer().empty())                                                                      \
    GTEST_SKIP() << "no test server (LEXORA_TEST_SERVER)"

class ServerDatabaseTest : public ::testing::Test {
protected:
    void TearDown() override {
        database_.reset();
        adoce::Connection::CloseAll();
    }
    Database* Open(const TestDatabase& where) {
        database_.reset();
        database_ = std::make_unique<Database>(where.Location().c_str());
        EXPECT_TRUE(database_->Usable());
        return database_.get();
    }

    TempFolder folder_;
    std::unique_ptr<Database> database_;
};

TEST_F(ServerDatabaseTest, TheSchemaIsTheFilesInTheServersTypes) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Open(server);
    const std::string columns = "select string_agg(column_name || ' ' || data_type, ',' order by "
                                "ordinal_position) from information_schema.columns where "
                                "table_name = ";
    EXPECT_EQ(server.Query(columns + "'uid'"),
              "db_version integer,id_workday integer,id_client integer,id_pay integer");
    EXPECT_EQ(server.Query(columns + "'pay'"),
              "id_pay integer,id_client integer,pay_date date,n integer,amount double "
              "precision,written_off boolean");
    EXPECT_EQ(server.Query(columns + "'workday'"),
              "id_workday integer,id_client integer,workday_date date,action text,count "
              "boolean,hours integer,note text");
    EXPECT_EQ(server.Query("select count(*) from information_schema.columns where table_name = "
                           "'client'"),
              "26");
    EXPECT_EQ(server.Query("select count(*) from information_schema.columns where table_name = "
                           "'lawyerinfo'"),
              "18");
    EXPECT_EQ(server.Query("select string_agg(indexname, ',' order by indexname) from pg_indexes "
                           "where schemaname = 'public'"),
              "client_pay_fk,client_pk,client_workday_fk,lawyer_pk,pay_pk,workday_pk");
    EXPECT_EQ(server.Query("select db_version || ' ' || id_workday || ' ' || id_client || ' ' || "
                           "id_pay from uid"),
              "1 -1 -1 -1");
    EXPECT_EQ(server.Query("select mrot from lawyerinfo where id_lawyer = 1"), "720.0");
    // A second start finds the schema and makes nothing twice.
    Open(server);
    EXPECT_EQ(server.Query("select count(*) from uid"), "1");
    EXPECT_EQ(server.Query("select count(*) from lawyerinfo"), "1");
}

// What the user typed reads back from the server exactly as from the file.
TEST_F(ServerDatabaseTest, EveryValueReadsBackAsFromTheFile) {
    NEEDS_SERVER();
    struct Value {
        const wchar_t* text;
        double amount;
        const wchar_t* date;
        bool flag;
    };
    const Value values[] = {
        {L"Яковлев", 0.1, L"2005-01-10", true},
        {L"O'Brien \"the\" \\ back", 1234567.891, L"1999-12-31", false},
        {L"", 1e-300, L"2038-01-19", true},
        {L"%_ like; drop table client; --", -0.5, L"1900-03-01", false},
        {L"日本語 and ✓", 1e300, L"2024-02-29", true},
    };
    const TestDatabase file(folder_);
    const TestDatabase server = TestDatabase::OnServer();
    for (const Value& value : values) {
        SCOPED_TRACE(::testing::Message() << value.amount);
        LONG ids[2] = {};
        int engine = 0;
        for (const TestDatabase* where : {&file, &server}) {
            Database* db = Open(*where);
            ClientRecord client(db);
            client.set_lname(value.text);
            client.set_judge(value.text);
            client.set_pay_agreement(value.amount);
            client.set_date_case(value.date);
            client.set_juvenile(value.flag);
            ids[engine++] = client.Id();
            PayRecord(db, client.Id()).set_amount(value.amount);
        }
        std::wstring read[2][3];
        double amounts[2] = {};
        bool flags[2] = {};
        engine = 0;
        for (const TestDatabase* where : {&file, &server}) {
            Database* db = Open(*where);
            ClientRecord client(db, ids[engine]);
            read[engine][0] = client.get_lname();
            read[engine][1] = client.get_judge();
            read[engine][2] = client.get_date_case();
            amounts[engine] = client.get_pay_agreement();
            flags[engine] = client.get_juvenile();
            ++engine;
        }
        EXPECT_EQ(ids[0], ids[1]);
        for (int field = 0; field < 3; ++field)
            EXPECT_EQ(read[0][field], read[1][field]) << field;
        EXPECT_EQ(read[1][0], value.text);
        EXPECT_EQ(amounts[1], value.amount); // to the last bit
        EXPECT_EQ(amounts[0], amounts[1]);
        EXPECT_EQ(flags[1], value.flag);
        EXPECT_EQ(flags[0], flags[1]);
    }
    EXPECT_EQ(server.Query("select count(*) from client"), std::to_string(std::size(values)));
    // A join gives every kind of value as the file does (a server sends it in the binary
    // format): texts, reals to the last bit, dates, flags.
    std::vector<std::wstring> joined[2];
    int engine = 0;
    for (const TestDatabase* where : {&file, &server}) {
        Database* db = Open(*where);
        DbRecordset rows(db->Connection());
        ASSERT_TRUE(
            rows.Open(L"select Client.lname, Client.date_case, Client.juvenile, Pay.amount, "
                      L"Pay.pay_date from Client INNER JOIN Pay ON "
                      L"Client.id_client=Pay.id_client order by Client.id_client",
                      adOpenForwardOnly, adLockReadOnly));
        for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
            std::wstring row;
            for (LONG column = 0; column < 5; ++column) {
                FieldValue converted;
                VariantInit(&converted);
                row += FieldAsText(rows.GetValue(column), converted);
                row += L"|";
                VariantClear(&converted);
            }
            const FieldValue amount = rows.GetValue(3);
            ASSERT_EQ(amount.vt, VT_R8);
            row += std::to_wstring(std::bit_cast<std::uint64_t>(amount.dblVal));
            joined[engine].push_back(row);
        }
        ++engine;
    }
    ASSERT_EQ(joined[1].size(), std::size(values));
    EXPECT_EQ(joined[0], joined[1]);
}

// Two programs on one server add 500 cases each at once: every case has an id of its own.
TEST_F(ServerDatabaseTest, TwoProgramsAddingAtOnceDrawNoIdTwice) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Open(server);
    database_.reset();
    adoce::Connection::CloseAll(); // the children open connections of their own
    constexpr int kEach = 500;
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            Database db(server.Location().c_str());
            bool all = db.Usable();
            for (int i = 0; all && i < kEach; ++i) {
                ClientRecord client(&db);
                client.set_lname(L"added");
                all = client.Id() >= 0;
            }
            ExitRemovingTempFolders(all ? 0 : 1);
        }
        ASSERT_GT(child, 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(server.Query("select count(*) from client"), std::to_string(2 * kEach));
    EXPECT_EQ(server.Query("select count(distinct id_client) from client"),
              std::to_string(2 * kEach));
    EXPECT_EQ(server.Query("select count(*) from client where lname = 'added'"),
              std::to_string(2 * kEach));
    EXPECT_EQ(server.Query("select id_client from uid"), std::to_string(2 * kEach - 1));
}

// Two programs making the schema of one empty database at once make it once: the second waits
// for the first's lock and finds it made.
TEST_F(ServerDatabaseTest, TwoProgramsStartingAtOnceOnAnEmptyDatabaseMakeItOnce) {
    NEEDS_SERVER();
    for (int round = 0; round < 3; ++round) {
        const TestDatabase server = TestDatabase::OnServer();
        int go[2];
        ASSERT_EQ(0, ::pipe(go));
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            if (child == 0) {
                char start;
                ::close(go[1]);
                const bool read = ::read(go[0], &start, 1) == 0; // the parent's close: go
                Database db(server.Location().c_str());
                const bool added = db.Usable() && ClientRecord(&db).Id() >= 0;
                ExitRemovingTempFolders(read && added ? 0 : 1);
            }
            ASSERT_GT(child, 0);
        }
        ::close(go[0]);
        ::close(go[1]); // both start now
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << round;
        }
        EXPECT_EQ("1", server.Query("select count(*) from uid")) << round;
        EXPECT_EQ("1", server.Query("select count(*) from lawyerinfo")) << round;
        EXPECT_EQ("2", server.Query("select count(distinct id_client) from client")) << round;
        EXPECT_EQ("5", server.Query("select count(*) from pg_tables where schemaname = 'public'"));
    }
}

// Another connection of the test's own, for holding locks and ending the program's connection.
class ServerSession {
public:
    explicit ServerSession(const std::string& location)
        : connection_(PQconnectdb(location.c_str())) {}
    ~ServerSession() { PQfinish(connection_); }
    bool Run(const std::string& sql) {
        PGresult* result = PQexec(connection_, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }

private:
    PGconn* connection_;
};

// The program's connection is ended by the server while an insert waits for a lock: the
// connection is opened again and the case is written once, neither lost nor twice.
TEST_F(ServerDatabaseTest, AConnectionEndedInTheMiddleOfAnInsertIsOpenedAgainAndWritesOnce) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    const LONG first = ClientRecord(db).Id();
    ServerSession holder(server.NarrowLocation());
    ASSERT_TRUE(holder.Run("begin"));
    ASSERT_TRUE(holder.Run("lock table client in exclusive mode"));
    std::thread ender([&] {
        ServerSession other(server.NarrowLocation());
        // Once the program's insert waits for the lock, its connection is ended, then the lock
        // is given up.
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (server.Query("select count(*) from pg_stat_activity where wait_event_type = "
                             "'Lock' and application_name = 'lexora'") == "1")
                break;
        }
        other.Run("select pg_terminate_backend(pid) from pg_stat_activity where "
                  "application_name = 'lexora' and datname = current_database()");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder.Run("commit");
    });
    LONG second = -1;
    {
        ClientRecord client(db);
        client.set_lname(L"after");
        second = client.Id();
    }
    ender.join();
    EXPECT_GT(second, first);
    EXPECT_EQ(server.Query("select count(*) from client"), "2");
    EXPECT_EQ(server.Query("select lname from client where id_client = " + std::to_string(second)),
              "after");
    EXPECT_EQ(2, CountRows(db, L"select id_client from Client"));
}

// A read finds the connection ended between two commands (the server restarted, an
// administrator's hand): it is opened again and the read answered.
TEST_F(ServerDatabaseTest, AReadAfterTheConnectionWasEndedIsAnswered) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    ClientRecord(db).set_lname(L"kept");
    ServerSession other(server.NarrowLocation());
    ASSERT_TRUE(other.Run("select pg_terminate_backend(pid) from pg_stat_activity where "
                          "application_name = 'lexora' and datname = current_database()"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(1, CountRows(db, L"select id_client from Client where lname = \"kept\""));
    ClientRecord(db).set_lname(L"written");
    EXPECT_EQ(server.Query("select count(*) from client"), "2");
}

// The server stops while a case is being edited: the change is told as not saved, with the
// server named and why, the program goes on, and once the server is back the same change is
// saved.
TEST_F(ServerDatabaseTest, AServerGoneAwayIsToldAsNotSavedAndTheChangeIsSavedOnceItIsBack) {
    NEEDS_SERVER();
    const std::string folder = "/tmp/lexora-pg-stop-" + std::to_string(::getpid());
    const std::string cluster = RunCluster("start", folder);
    ASSERT_NE(cluster, "<failed>");
    const std::string location = "host=" + folder + " user=lexora dbname=postgres";
    Database* db = nullptr;
    {
        std::wstring wide(location.begin(), location.end());
        database_ = std::make_unique<Database>(wide.c_str());
        db = database_.get();
    }
    ASSERT_TRUE(db->Usable());
    const LONG id = ClientRecord(db).Id();
    ClientRecord client(db, id);
    EXPECT_STREQ(L"", client.get_lname()); // read before the server goes
    ASSERT_EQ(RunCluster("halt", folder), "");
    {
        RecordingReporter reporter;
        client.set_lname(L"typed");
        ASSERT_FALSE(reporter.unsaved.empty());
        const adoce::Error failure = adoce::LastFailure();
        EXPECT_TRUE(failure.kind == adoce::ErrorKind::Lost ||
                    failure.kind == adoce::ErrorKind::Refused)
            << static_cast<int>(failure.kind);
        EXPECT_NE(failure.text.find(L"socket folder " + std::wstring(folder.begin(), folder.end())),
                  std::wstring::npos)
            << ole::ToUtf8(failure.text);
    }
    ASSERT_EQ(RunCluster("resume", folder), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the pause between attempts
    {
        RecordingReporter reporter;
        client.set_lname(L"typed again");
        EXPECT_TRUE(reporter.unsaved.empty());
    }
    database_.reset();
    adoce::Connection::CloseAll();
    {
        std::wstring wide(location.begin(), location.end());
        Database again(wide.c_str());
        EXPECT_STREQ(L"typed again", ClientRecord(&again, id).get_lname());
        adoce::Connection::CloseAll();
    }
    RunCluster("stop", folder);
}

// A backup written from the server is read back onto it in one transaction: the server then
// holds exactly the backup's rows, and a list kept from before knows it changed.
TEST_F(ServerDatabaseTest, ABackupOfTheServerIsRestoredOntoIt) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    for (const wchar_t* name : {L"Ivanov", L"Петров"}) {
        ClientRecord client(db);
        client.set_lname(name);
        PayRecord(db, client.Id()).set_amount(12.5);
    }
    const std::string copy = folder_.File("server.cdb");
    ASSERT_TRUE(BackUpData(*db, ole::FromUtf8(copy).c_str()));
    ClientRecord(db).set_lname(L"after the backup");
    ASSERT_TRUE(server.Exec("update pay set amount = 99"));
    const std::int64_t before = db->OutsideChangeCount();

    CheckedBackup backup(ole::FromUtf8(copy).c_str());
    ASSERT_EQ(CheckedBackup::Good, backup.verdict()) << ole::ToUtf8(backup.Difference());
    EXPECT_EQ(2, backup.Cases());
    ASSERT_TRUE(backup.RestoreInto(*db)) << ole::ToUtf8(adoce::LastErrorDescription());
    EXPECT_EQ("2", server.Query("select count(*) from client"));
    EXPECT_EQ("Ivanov,Петров",
              server.Query("select string_agg(lname, ',' order by id_client) from client"));
    EXPECT_EQ("25.0", server.Query("select sum(amount) from pay"));
    EXPECT_EQ(server.Query("select id_client from uid"), "1");
    EXPECT_NE(before, db->OutsideChangeCount());
    // The triggers that tell changes are still there: another program's change is seen.
    const std::int64_t restored = db->OutsideChangeCount();
    ASSERT_TRUE(server.Exec("update client set judge = 'x'"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(restored, db->OutsideChangeCount());
}

// Another program's commit is seen through the server's triggers without asking the server, and
// on a database without them (made by another tool, for a role that may not add them) by the
// server's write position.
TEST_F(ServerDatabaseTest, AnotherProgramsCommitIsSeenWithAndWithoutTheTriggers) {
    NEEDS_SERVER();
    for (const bool triggers : {true, false}) {
        SCOPED_TRACE(triggers ? "told by triggers" : "by the write position");
        const TestDatabase server = TestDatabase::OnServer();
        Database* db = Open(server);
        const LONG id = ClientRecord(db).Id();
        if (!triggers) {
            for (const char* table : {"client", "lawyerinfo", "pay", "workday", "uid"})
                ASSERT_TRUE(server.Exec(std::string("drop trigger lexora_changed on ") + table));
            database_.reset();
            adoce::Connection::CloseAll();
            db = Open(server); // a new connection, which finds no triggers; it writes nothing
        }
        const std::int64_t before = db->OutsideChangeCount();
        const std::int64_t all = db->ChangeCount();
        ASSERT_TRUE(server.Exec("update client set judge = 'other' where id_client = " +
                                std::to_string(id)));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_NE(before, db->OutsideChangeCount());
        EXPECT_NE(all, db->ChangeCount());
        EXPECT_STREQ(L"other", ClientRecord(db, id).get_judge());
        adoce::Connection::CloseAll();
        database_.reset();
    }
}

// A table's rows come in the server's binary format, a computed column's in its text: both give
// the same value, also for dates no file holds that another tool may store on the server
// (before Christ, infinity, past the year 9999), which read as the server writes them.
TEST_F(ServerDatabaseTest, ADateReadsTheSameInTheBinaryFormatAsInText) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    const LONG id = ClientRecord(db).Id();
    ASSERT_TRUE(server.Exec("insert into pay (id_pay, id_client, amount) values (1, " +
                            std::to_string(id) + ", 1)"));
    const std::wstring where = L" where Client.id_client = " + std::to_wstring(id);
    const auto read = [&](const std::wstring& sql) {
        DbRecordset row(db->Connection());
        EXPECT_TRUE(row.Open(sql.c_str(), adOpenForwardOnly, adLockReadOnly));
        row.MoveFirst();
        VARIANT value = row.GetValue(0);
        VARIANT copy{};
        VariantCopy(&copy, &value);
        return copy;
    };
    for (const char* date : {"2000-02-29", "1999-12-31", "1900-03-01", "0001-01-01", "1582-10-15",
                             "0044-03-15 BC", "10000-01-01", "infinity", "-infinity"}) {
        SCOPED_TRACE(date);
        ASSERT_TRUE(server.Exec("update client set date_case = '" + std::string(date) +
                                "' where id_client = " + std::to_string(id)));
        db->ReadAfresh();
        VARIANT binary = read(L"select date_case from Client" + where); // the table's own row
        VARIANT text = read(L"select Client.date_case from Client INNER JOIN Pay ON "
                            L"Client.id_client = Pay.id_client" +
                            where);
        EXPECT_EQ(binary.vt, text.vt);
        if (binary.vt == VT_DATE && text.vt == VT_DATE)
            EXPECT_EQ(binary.date, text.date);
        if (binary.vt == VT_BSTR && text.vt == VT_BSTR) {
            EXPECT_STREQ(binary.bstrVal, text.bstrVal);
            EXPECT_EQ(server.Query("select date_case::text from client where id_client = " +
                                   std::to_string(id)),
                      ole::ToUtf8(binary.bstrVal));
        }
        VariantClear(&binary);
        VariantClear(&text);
    }
}

// The rows a list is about to show are read together. Once a row's statements were seen for an
// expected row, all the expected rows cost one round trip, and every value is the one read row
// by row without any expectation.
TEST_F(ServerDatabaseTest, ExpectedRowsAreReadTogetherAsTheyReadOneByOne) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    std::vector<LONG> ids;
    for (int i = 0; i < 12; ++i) {
        ClientRecord client(db);
        client.set_lname((L"Name " + std::to_wstring(i)).c_str());
        client.set_pay_type(i % 5);
        client.set_pay_agreement(100.0 + i);
        ids.push_back(client.Id());
    }
    auto readRows = [&] {
        std::vector<std::wstring> rows;
        for (LONG id : ids) {
            ClientRecord client(db, id);
            std::wstring row = client.get_lname();
            row += L" | ";
            row += CasePaymentText(client);
            rows.push_back(row);
        }
        return rows;
    };
    auto change = [&] { ClientRecord(db, ids.back()).set_judge(L"a change of the data"); };
    const std::vector<std::wstring> oneByOne = readRows();
    change();
    db->ExpectReads(L"id_client", ids);
    std::int64_t before = adoce::ServerRoundTrips();
    EXPECT_EQ(readRows(), oneByOne);
    const std::int64_t learning = adoce::ServerRoundTrips() - before;
    EXPECT_LE(learning, 8); // one for each of a row's statements, not one per row
    change();
    db->ExpectReads(L"id_client", ids);
    before = adoce::ServerRoundTrips();
    EXPECT_EQ(readRows(), oneByOne);
    EXPECT_EQ(adoce::ServerRoundTrips() - before, 1);
}

// What was read is read again without the server only while nothing changed: another program's
// commit (told by the server) and the program's own write are read at once.
TEST_F(ServerDatabaseTest, AReadIsAnsweredAgainOnlyUntilTheDataChanges) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    LONG id = 0;
    {
        ClientRecord client(db);
        client.set_lname(L"first");
        id = client.Id();
    }
    EXPECT_STREQ(L"first", ClientRecord(db, id).get_lname());
    std::int64_t before = adoce::ServerRoundTrips();
    EXPECT_STREQ(L"first", ClientRecord(db, id).get_lname());
    EXPECT_EQ(adoce::ServerRoundTrips(), before); // nothing changed: not asked again
    db->ReadAfresh(); // what is read next decides a write: asked of the server
    EXPECT_STREQ(L"first", ClientRecord(db, id).get_lname());
    EXPECT_GT(adoce::ServerRoundTrips(), before);
    ASSERT_TRUE(
        server.Exec("update client set lname = 'second' where id_client = " + std::to_string(id)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_STREQ(L"second", ClientRecord(db, id).get_lname());
    ClientRecord(db, id).set_lname(L"third");
    EXPECT_STREQ(L"third", ClientRecord(db, id).get_lname());
    // A database whose changes are not told keeps nothing: every read asks the server.
    for (const char* table : {"client", "lawyerinfo", "pay", "workday", "uid"})
        ASSERT_TRUE(server.Exec(std::string("drop trigger lexora_changed on ") + table));
    database_.reset();
    adoce::Connection::CloseAll();
    db = Open(server);
    EXPECT_STREQ(L"third", ClientRecord(db, id).get_lname());
    before = adoce::ServerRoundTrips();
    EXPECT_STREQ(L"third", ClientRecord(db, id).get_lname());
    EXPECT_GT(adoce::ServerRoundTrips(), before);
}

// The first value a statement gives, as text, read through the program's own recordset.
std::wstring FirstValue(Database* database, const std::wstring& statement) {
    DbRecordset rows(database->Connection());
    if (!rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly) || rows.IsEOF())
        return L"<none>";
    FieldValue converted;
    VariantInit(&converted);
    const std::wstring text = FieldAsText(rows.GetValue(0), converted);
    VariantClear(&converted);
    return text;
}

// A case named "first" before that judge; its id.
LONG AddCaseOfJudge(Database* database, const wchar_t* judge) {
    ClientRecord client(database);
    client.set_lname(L"first");
    client.set_judge(judge);
    return client.Id();
}

// The program's own edit of one column keeps what was read of the others: a statement that
// names neither the column nor every column is answered again without the server; one that
// does is read afresh. Where a trigger of another tool may change more than the column written,
// nothing read survives the edit.
TEST_F(ServerDatabaseTest, AnOwnEditKeepsWhatWasReadOfTheOtherColumns) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    const LONG id = AddCaseOfJudge(db, L"Petrova");
    const std::wstring judge = L"select judge from Client where id_client = " + std::to_wstring(id);
    const std::wstring lname = L"select lname from Client where id_client = " + std::to_wstring(id);
    const std::wstring ids = L"select id_client from Client order by date_case";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the program's triggers only" : "a trigger of another tool");
        EXPECT_EQ(L"Petrova", FirstValue(db, judge));
        EXPECT_EQ(1, CountRows(db, ids));
        ClientRecord(db, id).get_lname();
        ClientRecord(db, id).set_lname(round == 0 ? L"second" : L"third");
        const std::int64_t before = adoce::ServerRoundTrips();
        EXPECT_EQ(round == 0 ? L"Petrova" : L"bumped", FirstValue(db, judge));
        EXPECT_EQ(1, CountRows(db, ids));
        if (round == 0)
            EXPECT_EQ(adoce::ServerRoundTrips(), before) << "kept across the edit";
        else
            EXPECT_GT(adoce::ServerRoundTrips(), before) << "read afresh";
        EXPECT_EQ(round == 0 ? L"second" : L"third", FirstValue(db, lname));
        EXPECT_STREQ(round == 0 ? L"second" : L"third", ClientRecord(db, id).get_lname());
        EXPECT_GT(adoce::ServerRoundTrips(), before) << "what names the column is read afresh";
        if (round == 0) {
            ASSERT_TRUE(server.Exec(
                "create function bump() returns trigger language plpgsql as $$ begin new.judge "
                ":= 'bumped'; return new; end $$; create trigger bump before update on client "
                "for each row execute function bump()"));
            database_.reset();
            adoce::Connection::CloseAll();
            db = Open(server);
        }
    }
}

// Another program's update is told by the server with the columns it changed: what was read of
// other columns is answered again without the server, what names a changed column is read
// afresh. A change told by its table alone (an insert, a key moved, a database whose trigger
// tells updates so) leaves nothing kept.
TEST_F(ServerDatabaseTest, AnotherProgramsUpdateKeepsWhatWasReadOfTheOtherColumns) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    const LONG id = AddCaseOfJudge(db, L"Petrova");
    const std::string key = std::to_string(id);
    const std::wstring judge = L"select judge from Client where id_client = " + std::to_wstring(id);
    const std::wstring ids = L"select id_client from Client order by date_case";
    const struct {
        const char* name;
        std::string write; // by another program
        bool idsKept;
        const wchar_t* judge;
        int cases;
    } steps[] = {
        {"the judge changed", "update client set judge = 'Sidorova' where id_client = " + key, true,
         L"Sidorova", 1},
        {"nothing changed", "update client set judge = judge", true, L"Sidorova", 1},
        {"a key moved and back",
         "update client set id_client = id_client + 1000; update client set judge = 'Ivanova', "
         "id_client = id_client - 1000",
         false, L"Ivanova", 1},
        {"a case added", "insert into client (id_client, lname) values (" + key + " + 1, 'x')",
         false, L"Ivanova", 2},
        {"told by the table alone (an older trigger)",
         "create or replace trigger lexora_changed after insert or update or delete or truncate "
         "on client for each statement execute function lexora_tell_change(); "
         "update client set judge = 'Orlova' where id_client = " +
             key,
         false, L"Orlova", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        FirstValue(db, judge);
        CountRows(db, ids);
        ASSERT_TRUE(server.Exec(step.write));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::int64_t before = adoce::ServerRoundTrips();
        EXPECT_EQ(step.cases, CountRows(db, ids));
        EXPECT_EQ(step.idsKept, adoce::ServerRoundTrips() == before);
        EXPECT_EQ(step.judge, FirstValue(db, judge));
    }
    // Opened again, the program brings the older trigger up to date at its first write.
    database_.reset();
    adoce::Connection::CloseAll();
    db = Open(server);
    ClientRecord(db, id).set_lname(L"again");
    FirstValue(db, judge);
    CountRows(db, ids);
    ASSERT_TRUE(server.Exec("update client set judge = 'Volkova' where id_client = " + key));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::int64_t before = adoce::ServerRoundTrips();
    EXPECT_EQ(2, CountRows(db, ids));
    EXPECT_EQ(adoce::ServerRoundTrips(), before) << "told by its columns again";
    EXPECT_EQ(L"Volkova", FirstValue(db, judge));
}

// A column of a type the binary format is not read in (added by another tool) comes as text:
// the first read finds it and asks again, later reads of the statement ask for text at once.
TEST_F(ServerDatabaseTest, AColumnOfAnotherTypeIsReadAsText) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    const LONG id = AddCaseOfJudge(db, L"Petrova");
    ASSERT_TRUE(server.Exec("alter table client add column fee numeric(10, 2); update client set "
                            "fee = 1234.5"));
    const std::wstring statement =
        L"select lname, fee from Client where id_client = " + std::to_wstring(id);
    for (const std::int64_t trips : {2, 1}) {
        db->ReadAfresh();
        const std::int64_t before = adoce::ServerRoundTrips();
        DbRecordset rows(db->Connection());
        ASSERT_TRUE(rows.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly));
        EXPECT_EQ(trips, adoce::ServerRoundTrips() - before);
        for (const auto& [column, expected] : {std::pair{0, L"first"}, std::pair{1, L"1234.5"}}) {
            FieldValue converted;
            VariantInit(&converted);
            EXPECT_EQ(expected, std::wstring(FieldAsText(rows.GetValue(column), converted)));
            VariantClear(&converted);
        }
    }
}

// Rows expected when the connection has been ended are read once it is opened again.
TEST_F(ServerDatabaseTest, ExpectedRowsAreReadAfterTheConnectionWasEnded) {
    NEEDS_SERVER();
    const TestDatabase server = TestDatabase::OnServer();
    Database* db = Open(server);
    std::vector<LONG> ids;
    for (const wchar_t* name : {L"one", L"two", L"three"}) {
        ClientRecord client(db);
        client.set_lname(name);
        ids.push_back(client.Id());
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the statements not seen yet" : "seen");
        ClientRecord(db, ids[0]).set_judge(L"changed"); // nothing kept
        db->ExpectReads(L"id_client", ids);
        ServerSession other(server.NarrowLocation());
        ASSERT_TRUE(other.Run("select pg_terminate_backend(pid) from pg_stat_activity where "
                              "application_name = 'lexora' and datname = current_database()"));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_STREQ(L"one", ClientRecord(db, ids[0]).get_lname());
        EXPECT_STREQ(L"two", ClientRecord(db, ids[1]).get_lname());
        EXPECT_STREQ(L"three", ClientRecord(db, ids[2]).get_lname());
    }
    ClientRecord(db, ids[2]).set_lname(L"written");
    EXPECT_EQ(server.Query("select lname from client where id_client = " + std::to_string(ids[2])),
              "written");
}

// A password given in a connection string is never shown: people are told the server's name.
TEST(ServerLocation, APasswordIsNeverPartOfWhatPeopleAreTold) {
    const struct {
        const wchar_t* location;
        bool server;
        bool password;
    } cases[] = {
        {L"postgresql://anna:s3cret@db.firm.example:5433/lexora", true, true},
        {L"host=db.firm.example user=anna password='s3 cret' dbname=lexora", true, true},
        {L"host=/run/postgresql dbname=lexora", true, false},
        {L"postgres:///lexora?host=/tmp/x", true, false},
        {L"/home/anna/Documents/vadex.cdb", false, false},
        {L"\\My Documents\\vadex.cdb", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.location));
        EXPECT_EQ(c.server, adoce::IsServerLocation(c.location));
        if (!c.server)
            continue;
        EXPECT_EQ(c.password, adoce::LocationHoldsPassword(c.location));
        const std::wstring told = adoce::LocationForPeople(c.location);
        EXPECT_EQ(told.find(L"s3"), std::wstring::npos) << ole::ToUtf8(told);
        EXPECT_NE(told.find(L"lexora"), std::wstring::npos) << ole::ToUtf8(told);
    }
}

} // namespace
