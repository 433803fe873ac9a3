// Recordsets, record handles and id counters on a real database file.
#include "storage/record_handle.h"
#include "tests/storage/field_values.h"
#include "tests/storage/full_disk.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/short_busy_wait.h"
#include "tests/support/unprivileged.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class LocaleScope {
public:
    LocaleScope(const wchar_t* pattern, wchar_t separator) {
        ole::OverrideLocaleForTesting(pattern, separator);
    }
    ~LocaleScope() { ole::OverrideLocaleForTesting(L"", L'.'); }
};

// A record handle on one Pay row, as the typed records use it.
class PayHandle : public RecordHandle {
public:
    PayHandle(Database* database, LONG id) : RecordHandle(database), id_(id) {}
    FieldValue Read(LONG ordinal) { return ReadField(ordinal, L"Pay", L"id_pay", id_); }
    void Write(LONG ordinal, const FieldValue& value) {
        WriteField(ordinal, L"Pay", L"id_pay", id_, value);
    }
    LPCWSTR Text(LONG ordinal) { return ReadFieldAsText(ordinal, L"Pay", L"id_pay", id_); }

private:
    LONG id_;
};

} // namespace

using Recordset = StorageTest;
using Handle = StorageTest;
using Counters = StorageTest;

TEST_F(Recordset, OpenOnAnOpenRecordsetRunsTheNewStatement) {
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(recordset.Open(L"select db_version from Uid", adOpenForwardOnly, adLockReadOnly));
    EXPECT_EQ(recordset.FieldCount(), 1);
    ASSERT_TRUE(recordset.Open(L"select * from Uid", adOpenForwardOnly, adLockReadOnly));
    EXPECT_EQ(recordset.FieldCount(), 4);
    EXPECT_STREQ(recordset.GetFieldName(3), L"id_pay");
    EXPECT_EQ(recordset.GetFieldName(4), nullptr);
    const FieldValue beyond = recordset.GetValue(4);
    EXPECT_EQ(beyond.vt, VT_I4);
    EXPECT_EQ(beyond.lVal, 0);
}

TEST_F(Recordset, FailedStatementLeavesItClosed) {
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(recordset.Open(L"select * from Uid", adOpenForwardOnly, adLockReadOnly));
    EXPECT_FALSE(recordset.Open(L"select * from", adOpenForwardOnly, adLockReadOnly));
    EXPECT_FALSE(recordset.IsOpen());
    EXPECT_FALSE(recordset.MoveFirst());
    EXPECT_FALSE(recordset.IsEOF()); // an end that cannot be read is not an end
    EXPECT_FALSE(recordset.Open(L"select * from NoSuchTable", adOpenForwardOnly, adLockReadOnly));
    EXPECT_TRUE(recordset.Close());
}

TEST_F(Recordset, SetValueBeyondTheLastColumnWritesNothing) {
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(recordset.Open(L"select id_pay from Uid", adOpenKeyset, adLockPessimistic));
    EXPECT_FALSE(recordset.SetValue(1, Integer(99)));
    EXPECT_EQ(Query("select id_pay from Uid"), "-1");
    // A read-only recordset cannot write either.
    ASSERT_TRUE(recordset.Open(L"select id_pay from Uid", adOpenForwardOnly, adLockReadOnly));
    EXPECT_FALSE(recordset.SetValue(0, Integer(99)));
    EXPECT_EQ(Query("select id_pay from Uid"), "-1");
}

TEST_F(Recordset, ReadsEachColumnAsItsKind) {
    ASSERT_TRUE(Run(L"insert into Pay values (1, 2, \"2024-03-05\", 7, 12.5, TRUE)"));
    ExecFile(path_, "insert into Pay values (2, 2, '2024-03-06', 8, 1, -1)");
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(
        recordset.Open(L"select * from Pay order by id_pay", adOpenForwardOnly, adLockReadOnly));
    const VARTYPE kinds[] = {VT_I4, VT_I4, VT_DATE, VT_I4, VT_R8, VT_BOOL};
    for (LONG i = 0; i < 6; ++i)
        EXPECT_EQ(recordset.GetValue(i).vt, kinds[i]) << i;
    EXPECT_EQ(recordset.GetValue(2).date, ole::DateFromCivil(2024, 3, 5));
    EXPECT_EQ(recordset.GetValue(5).boolVal, VARIANT_TRUE);
    ASSERT_TRUE(recordset.MoveNext());
    EXPECT_EQ(recordset.GetValue(5).boolVal, VARIANT_TRUE) << "a stored -1 reads true";
    ASSERT_TRUE(recordset.MoveNext());
    EXPECT_TRUE(recordset.IsEOF());
}

TEST_F(Recordset, TextStaysValidUntilTheNextRead) {
    ExecFile(path_, "update LawyerInfo set lname = 'Петров', fname = 'Иван'");
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(recordset.Open(L"select * from LawyerInfo", adOpenForwardOnly, adLockReadOnly));
    const FieldValue first = recordset.GetValue(1);
    ASSERT_EQ(first.vt, VT_BSTR);
    EXPECT_STREQ(first.bstrVal, L"Петров");
    const FieldValue second = recordset.GetValue(2);
    EXPECT_STREQ(second.bstrVal, L"Иван");
}

TEST_F(Recordset, DatesKeepTheirTextAndSortByTime) {
    LocaleScope scope(L"dd.MM.yyyy", L',');
    for (const wchar_t* insert : {L"insert into Pay values (1, 0, \"31.12.2023\", 0, 0, FALSE)",
                                  L"insert into Pay values (2, 0, \"01.01.2024\", 0, 0, FALSE)",
                                  L"insert into Pay values (3, 0, \"15.06.2023\", 0, 0, FALSE)",
                                  L"insert into Pay values (4, 0, \"02.11.1999\", 0, 0, FALSE)"})
        ASSERT_TRUE(Run(insert));
    EXPECT_EQ(Query("select group_concat(pay_date) from Pay"),
              "2023-12-31,2024-01-01,2023-06-15,1999-11-02");
    DbRecordset recordset(database_->Connection());
    ASSERT_TRUE(recordset.Open(L"select id_pay from Pay where id_client = 0 order by pay_date",
                               adOpenForwardOnly, adLockReadOnly));
    std::vector<LONG> order;
    for (recordset.MoveFirst(); !recordset.IsEOF(); recordset.MoveNext())
        order.push_back(recordset.GetValue(0).lVal);
    EXPECT_EQ(order, (std::vector<LONG>{4, 3, 1, 2}));

    PayHandle pay(database_.get(), 1);
    EXPECT_STREQ(pay.Text(2), L"31.12.2023");
    FieldValue text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"29.02.2024");
    pay.Write(2, text);
    SysFreeString(text.bstrVal);
    EXPECT_STREQ(pay.Text(2), L"29.02.2024");
    EXPECT_EQ(Query("select pay_date from Pay where id_pay = 1"), "2024-02-29");
}

TEST_F(Recordset, LocaleNumbersGoIntoFloatColumns) {
    LocaleScope scope(L"dd.MM.yyyy", L',');
    ASSERT_TRUE(Run(L"insert into Pay values (1, 0, \"31.12.2023\", 0, \"0,25\", FALSE)"));
    EXPECT_EQ(Query("select amount from Pay"), "0.25");
    EXPECT_EQ(Query("select typeof(amount) from Pay"), "real");
    EXPECT_FALSE(Run(L"insert into Pay values (2, 0, \"31.12.2023\", 0, \"zero\", FALSE)"));
    EXPECT_FALSE(Run(L"insert into Pay values (2, 0, \"not a date\", 0, 0, FALSE)"));
    EXPECT_EQ(Query("select count(*) from Pay"), "1");
}

TEST_F(Handle, ReadWriteReadThroughOneHandle) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    PayHandle pay(database_.get(), 3);
    EXPECT_EQ(pay.Read(4).dblVal, 0.0);
    pay.Write(4, Real(1234567.89));
    EXPECT_EQ(pay.Read(4).dblVal, 1234567.89);
    pay.Write(3, Integer(17));
    EXPECT_EQ(pay.Read(3).lVal, 17);
    EXPECT_EQ(Query("select n || ' ' || amount from Pay where id_pay = 3"), "17 1234567.89");
    // A handle made afterwards sees what was written.
    PayHandle later(database_.get(), 3);
    EXPECT_EQ(later.Read(3).lVal, 17);
}

TEST_F(Handle, KeyWithoutARowChangesNothing) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    PayHandle missing(database_.get(), 99);
    missing.Write(4, Real(5));
    const FieldValue read = missing.Read(4);
    EXPECT_EQ(read.vt, VT_BSTR);
    EXPECT_STREQ(read.bstrVal, L"Empty");
    EXPECT_EQ(Query("select sum(amount) from Pay"), "0.0");
}

// A column the row does not have reads as 0, where a row that is not there reads "Empty".
TEST_F(Handle, AColumnBeyondTheRowReadsZero) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    PayHandle pay(database_.get(), 3);
    for (LONG ordinal : {6, 99, -1}) {
        const FieldValue read = pay.Read(ordinal);
        EXPECT_EQ(read.vt, VT_I4) << ordinal;
        EXPECT_EQ(read.lVal, 0) << ordinal;
    }
    EXPECT_EQ(pay.Read(3).vt, VT_I4); // the row's own columns still read
}

TEST_F(Handle, UnreachableRowEndsTheProgramWithTheStatement) {
    ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", "-");
    ExecFile(path_, "drop table Pay");
    EXPECT_EXIT(
        {
            PayHandle pay(database_.get(), 5);
            pay.Read(0);
        },
        ::testing::ExitedWithCode(255), "Error\\|select \\* from Pay where id_pay = 5");
    EXPECT_EXIT(
        {
            PayHandle pay(database_.get(), 6);
            pay.Write(4, Real(1));
        },
        ::testing::ExitedWithCode(255), "Error\\|select \\* from Pay where id_pay = 6");
}

TEST_F(Counters, StartAtZeroAreIndependentAndNeverReused) {
    EXPECT_EQ(database_->AllocateId(L"id_client"), 0);
    EXPECT_EQ(Query("select id_client from Uid"), "0");
    EXPECT_EQ(database_->AllocateId(L"id_client"), 1);
    EXPECT_EQ(database_->AllocateId(L"id_pay"), 0);
    EXPECT_EQ(Query("select id_workday || ' ' || id_client || ' ' || id_pay from Uid"), "-1 1 0");
    ExecFile(path_, "update Uid set id_workday = 40000");
    EXPECT_EQ(database_->AllocateId(L"id_workday"), 40001);
    ExecFile(path_, "update Uid set id_workday = 2147483646");
    EXPECT_EQ(database_->AllocateId(L"id_workday"), 2147483647);
    EXPECT_EQ(Query("select id_client from Uid"), "1");
}

// A counter that cannot be read is said, not hidden behind an id 0 that a case may have.
TEST_F(Counters, AnUnreadableCounterIsReportedAndItsIdIsStillNew) {
    const std::string log = folder_.File("boxes.log");
    ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", log);
    EXPECT_EQ(database_->AllocateId(L"no_such_counter"), 0);
    ExecFile(path_, "insert into Client (id_client) values (0); insert into Client (id_client) "
                    "values (7); alter table Uid rename column id_client to gone");
    EXPECT_EQ(database_->AllocateId(L"id_client"), 8);
    std::stringstream shown;
    shown << std::ifstream(log).rdbuf();
    EXPECT_NE(shown.str().find("Not saved|The id counter \"no_such_counter\" was not saved"),
              std::string::npos)
        << shown.str();
    EXPECT_NE(shown.str().find("Not saved|The id counter \"id_client\" was not saved"),
              std::string::npos)
        << shown.str();
}

// A file written by another tool may hold ids beyond its counter: the id drawn is beyond them,
// so the new record is never one that exists.
TEST_F(Counters, ACounterBehindTheDataNeverHandsOutAnIdInUse) {
    struct Case {
        const char* counter;
        const char* table;
    };
    for (const Case& c :
         {Case{"id_client", "Client"}, Case{"id_pay", "Pay"}, Case{"id_workday", "WorkDay"}}) {
        SCOPED_TRACE(c.counter);
        ExecFile(path_, std::string("insert into ") + c.table + " (" + c.counter +
                            ") values (3), (41), (12); update Uid set " + c.counter + " = 5");
        EXPECT_EQ(database_->AllocateId(ole::FromUtf8(c.counter).c_str()), 42);
        EXPECT_EQ(Query(std::string("select ") + c.counter + " from Uid"), "42");
        EXPECT_EQ(database_->AllocateId(ole::FromUtf8(c.counter).c_str()), 43);
    }
}

// An id is handed out only once its counter is in the file: while another program holds the
// file for writing (the transaction cannot begin), or keeps reading it (the transaction cannot
// be committed), there is no id, and neither counter nor table changes.
TEST_F(Counters, NoIdWhileAnotherProgramKeepsTheTransactionOut) {
    const ShortBusyWait wait(50, 2);
    struct Hold {
        const char* name;
        const char* begin;
    };
    for (const Hold& hold : {Hold{"writing", "begin immediate; update LawyerInfo set city = 'x'"},
                             Hold{"reading", "begin; select count(*) from Client"}}) {
        for (const char* counter : {"id_client", "id_pay", "id_workday"}) {
            SCOPED_TRACE(std::string(hold.name) + " " + counter);
            const std::string uid = Query("select id_client || id_pay || id_workday from Uid");
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, hold.begin, nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(other);
            const std::optional<LONG> id = database_->AllocateId(ole::FromUtf8(counter).c_str());
            EXPECT_FALSE(id.has_value()) << *id;
            EXPECT_NE(adoce::LastErrorDescription().find(L"locked"), std::wstring::npos);
            sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            EXPECT_EQ(uid, Query("select id_client || id_pay || id_workday from Uid"));
            // Once free, the id is drawn as if nothing had been asked.
            const std::string before = Query(std::string("select ") + counter + " from Uid");
            EXPECT_EQ(database_->AllocateId(ole::FromUtf8(counter).c_str()), std::stol(before) + 1);
        }
    }
}

// A read that another program's transaction keeps out for longer than one busy wait is tried
// again instead of failing (a failed read of a record's row ends the program).
TEST_F(Handle, ReadWaitsOutAnotherProgramLongerThanOneBusyWait) {
    const ShortBusyWait wait(100, 2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });
    DbRecordset read(database_->Connection());
    const bool opened = read.Open(L"select id_client from Uid", adOpenForwardOnly, adLockReadOnly);
    release.join();
    EXPECT_TRUE(opened) << ole::ToUtf8(adoce::LastErrorDescription());
}

// Two processes drawing ids from one file at the same time never draw the same id.
TEST_F(Counters, ConcurrentAllocationNeverRepeatsAnId) {
    constexpr int kEach = 200;
    const std::string path = path_;
    // SQLite connections must not cross a fork: the children open the file themselves.
    database_.reset();
    adoce::CloseAllConnections();
    int start[2];
    ASSERT_EQ(pipe(start), 0); // both children begin when the parent closes it
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        const std::string out = folder_.File("ids" + std::to_string(child));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Database database(ole::FromUtf8(path).c_str());
            close(start[1]);
            char go;
            while (read(start[0], &go, 1) > 0) {
            }
            std::ofstream ids(out);
            for (int i = 0; i < kEach; ++i)
                ids << database.AllocateId(L"id_pay").value_or(-1) << '\n';
            ids.close();
            _exit(0);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    std::vector<LONG> all;
    for (int child = 0; child < 2; ++child) {
        std::ifstream in(folder_.File("ids" + std::to_string(child)));
        for (LONG id; in >> id;)
            all.push_back(id);
    }
    ASSERT_EQ(all.size(), 2u * kEach);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was drawn twice";
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 2 * kEach - 1);
    EXPECT_EQ(Query("select id_pay from Uid"), std::to_string(2 * kEach - 1));
}

// A value written is in the file when the call returns: a separate connection sees it, also
// while another statement on the same file is still being read, and a killed process keeps it.
TEST_F(Handle, WritesAreDurableAtOnce) {
    for (int i = 0; i < 5; ++i) {
        WCHAR insert[100];
        swprintf(insert, 100, L"insert into Pay values (%d, 1, \"2024-01-01\", 0, 0, FALSE)", i);
        ASSERT_TRUE(Run(insert));
    }
    DbRecordset walk(database_->Connection());
    ASSERT_TRUE(walk.Open(L"select id_pay from Pay where id_client = 1 order by pay_date",
                          adOpenForwardOnly, adLockReadOnly));
    PayHandle pay(database_.get(), 2);
    pay.Write(4, Real(42.5));
    EXPECT_EQ(Query("select amount from Pay where id_pay = 2"), "42.5");
    int seen = 0;
    for (; !walk.IsEOF(); walk.MoveNext())
        ++seen;
    EXPECT_EQ(seen, 5);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        PayHandle inChild(database_.get(), 3);
        inChild.Write(4, Real(77.25));
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char done;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(Query("select amount from Pay where id_pay = 3"), "77.25");
    EXPECT_EQ(Query("pragma integrity_check"), "ok");
}

// A full file system: the file may not grow, so a new row that needs a new page fails, and
// the user is told which value was lost; the process goes on.
TEST_F(Handle, FailedWriteIsReportedOnceAndTheProgramGoesOn) {
    const std::string log = folder_.File("boxes.log");
    ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", log);
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    PayHandle pay(database_.get(), 3);
    FieldValue text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"no date");
    pay.Write(2, text); // a text that is no date does not fit the column
    pay.Write(2, text); // reported once per record
    SysFreeString(text.bstrVal);
    pay.Write(4, Real(8.5)); // later writes that succeed still succeed
    EXPECT_EQ(Query("select pay_date || ' ' || amount from Pay where id_pay = 3"),
              "2024-01-01 8.5");
    std::ifstream in(log);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        all += line;
        lines += line.rfind("Not saved|", 0) == 0;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_NE(all.find("Not saved|The field \"pay_date\" of Pay 3 was not saved"),
              std::string::npos)
        << all;
}

TEST_F(Handle, WritesOnAFullDiskAreReported) {
    const pid_t child = fork();
    if (child == 0) {
        const std::string log = folder_.File("full.log");
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
        LimitFileSizesTo(path_);
        // Rows until the file must grow; the insert that fails leaves a message.
        if (!InsertActionsUntilRefused(database_->Connection()))
            _exit(2);
        ReportUnsavedChange(L"The new action");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file grew without limit";
    std::ifstream in(folder_.File("full.log"));
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("The new action was not saved in the database file: "), std::string::npos)
        << line;
    EXPECT_NE(line.find("disk is full"), std::string::npos) << line;
    EXPECT_EQ(Query("pragma integrity_check"), "ok");
}

// A file made read-only while the program has it open still takes every write (the program
// holds it open for writing), so nothing is lost. A file that is read-only when the program
// opens it is shown, and each write the user asks for is reported instead of lost silently.
// Run as the unprivileged user when the suite runs as root, for whom permissions do not bind.
TEST_F(Handle, ReadOnlyFiles) {
    HandToUnprivilegedUser(folder_.Path());
    const std::string own = folder_.File("own.cdb");
    const std::string log = folder_.File("read-only.log");
    const pid_t child = fork();
    if (child == 0) {
        if (!BecomeUnprivilegedUser())
            _exit(3);
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
        const std::wstring wide = ole::FromUtf8(own);
        {
            Database database(wide.c_str());
            DbRecordset insert(database.Connection());
            if (!insert.Open(L"insert into Pay values (1, 1, \"2024-01-01\", 0, 0, FALSE)",
                             adOpenForwardOnly, adLockReadOnly))
                _exit(4);
            PayHandle pay(&database, 1);
            pay.Write(4, Real(10));
            chmod(own.c_str(), 0400);
            pay.Write(4, Real(20));
        }
        adoce::CloseAllConnections();
        {
            Database database(wide.c_str());
            PayHandle pay(&database, 1);
            pay.Write(4, Real(30));
            pay.Write(3, Integer(1));
            if (pay.Read(4).dblVal != 20)
                _exit(5);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(QueryFile(own, "select amount from Pay where id_pay = 1"), "20.0");
    std::ifstream in(log);
    std::string line, all;
    int lines = 0;
    while (std::getline(in, line)) {
        all += line + "\n";
        lines += line.rfind("Not saved|", 0) == 0;
    }
    EXPECT_EQ(lines, 1) << all; // once per record
    EXPECT_NE(all.find("Not saved|The field \"amount\" of Pay 1 was not saved in the database "
                       "file: attempt to write a readonly database"),
              std::string::npos)
        << all;
}

// The file moved or deleted under the running program (by a file manager or a sync tool): its
// writes would land in a file nobody finds again, or one gone when the program ends. They are
// refused and reported; what was written before stays in the moved file.
TEST_F(Handle, WritesAfterTheFileWasMovedOrDeletedAreReported) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> takeAway;
        bool writeAfter = true;
    };
    auto move = [](const std::string& path) { rename(path.c_str(), (path + ".moved").c_str()); };
    const Case cases[] = {
        {"moved", move},
        {"moved, then the program ends", move, false},
        {"deleted", [](const std::string& path) { unlink(path.c_str()); }},
        {"replaced by another file",
         [](const std::string& path) {
             std::ofstream(path + ".new") << "";
             rename((path + ".new").c_str(), path.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("vadex.cdb");
        const std::string log = folder.File("boxes.log");
        auto database = std::make_unique<Database>(ole::FromUtf8(path).c_str());
        DbRecordset insert(database->Connection());
        ASSERT_TRUE(insert.Open(L"insert into Pay values (1, 1, \"2024-01-01\", 0, 0, FALSE)",
                                adOpenForwardOnly, adLockReadOnly));
        PayHandle pay(database.get(), 1);
        pay.Write(4, Real(10));
        c.takeAway(path);
        if (c.writeAfter) {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", log);
            pay.Write(4, Real(20));
        }
        database.reset();
        adoce::CloseAllConnections();

        std::ifstream in(log);
        std::string first;
        std::getline(in, first);
        if (!c.writeAfter) { // the program ends: what was saved is in the moved file
            EXPECT_EQ(first, "");
            EXPECT_EQ(QueryFile(path + ".moved", "select amount from Pay"), "10.0");
            continue;
        }
        EXPECT_NE(
            first.find("Not saved|The field \"amount\" of Pay 1 was not saved in the database "
                       "file: the database file has been moved or deleted"),
            std::string::npos)
            << first;
        // What was saved before is in the moved file; nothing is left beside the new one.
        if (std::string(c.name) == "moved") {
            EXPECT_EQ(QueryFile(path + ".moved", "select amount from Pay"), "10.0");
        }
        if (std::string(c.name) == "replaced by another file") {
            struct stat log {};
            EXPECT_TRUE(stat((path + "-wal").c_str(), &log) != 0 || log.st_size == 0);
        }
    }
}
