// The history a data file keeps of the program's changes: what is kept, by whom, and what the
// file itself can never make the program run or lose.
#include "platform/adoce/file_engine.h"
#include "storage/data_backup.h"
#include "storage/record_handle.h"
#include "tests/storage/field_values.h"
#include "tests/storage/storage_fixture.h"

#include <pwd.h>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

std::string Login() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "";
}

// Every entry in the order kept: "table id column old new", values quoted as SQLite quotes them
// (so that a number kept as a number shows without quotes).
constexpr char kEntries[] =
    "select group_concat(table_name || ' ' || row_id || ' ' || column_name || ' ' || "
    "quote(old_value) || ' ' || quote(new_value), '; ') from (select * from lexora_history order "
    "by id)";

class FileHistory : public StorageTest {
protected:
    void WriteAmount(LONG payId, double amount) {
        RecordHandle pay(database_.get());
        pay.WriteField(4, L"Pay", L"id_pay", payId, Real(amount));
    }
};

TEST_F(FileHistory, KeepsEveryInsertChangeAndDeleteOfTheProgramWithItsUserAndTime) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 12.5, FALSE)"));
    WriteAmount(3, 20);
    WriteAmount(3, 20); // the same value again changes nothing
    ASSERT_TRUE(Run(L"delete from Pay where id_pay = 3"));

    EXPECT_EQ(Query(kEntries),
              "pay 3 id_pay NULL 3; pay 3 id_client NULL 1; pay 3 pay_date NULL '2024-01-01'; "
              "pay 3 n NULL 0; pay 3 amount NULL 12.5; pay 3 written_off NULL 0; "
              "pay 3 amount 12.5 20.0; "
              "pay 3 id_pay 3 NULL; pay 3 id_client 1 NULL; pay 3 pay_date '2024-01-01' NULL; "
              "pay 3 n 0 NULL; pay 3 amount 20.0 NULL; pay 3 written_off 0 NULL");
    EXPECT_EQ(Query("select count(distinct by_user) || ' ' || min(by_user) from lexora_history"),
              "1 " + Login());
    const std::string at = Query("select min(at) || '/' || max(at) from lexora_history");
    EXPECT_TRUE(std::regex_match(at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d/.{19})"))) << at;
    EXPECT_EQ(Query("select typeof(old_value) from lexora_history where column_name = 'amount' "
                    "and new_value = 20"),
              "real")
        << "a value is kept as stored, to be put back the same";
}

// A file can carry triggers of its own, and another program writes without the program's
// triggers: neither runs here, and neither stops the program's history.
TEST_F(FileHistory, OnlyTheProgramsOwnTriggersRunAndOtherProgramsWritesAreNotKept) {
    ExecFile(path_, "insert into Client (id_client, lname) values (1, 'Kept'); "
                    "insert into Pay values (3, 1, '2024-01-01', 0, 12.5, 0); "
                    "create trigger wipe after update on Pay begin delete from Client; end");
    WriteAmount(3, 30);
    EXPECT_EQ(Query("select lname from Client"), "Kept");
    EXPECT_EQ(Query(kEntries), "pay 3 amount 12.5 30.0");
    ExecFile(path_, "drop trigger wipe; update Pay set amount = 40");
    WriteAmount(3, 50);
    EXPECT_EQ(Query(kEntries), "pay 3 amount 12.5 30.0; pay 3 amount 40.0 50.0");
}

// Column names another program gave its file are names in the history's triggers, whatever
// they hold; a history table of other columns is left alone and stops no write.
TEST_F(FileHistory, OddColumnNamesAreKeptAsNamesAndAnOtherHistoryTableIsLeftAlone) {
    ExecFile(path_, "alter table Pay add column \"a\"\"b'c; drop table Client\" integer; "
                    "insert into Pay values (3, 1, '2024-01-01', 0, 12.5, 0, 7)");
    ASSERT_TRUE(Run(L"delete from Pay where id_pay = 3"));
    EXPECT_EQ(Query("select group_concat(column_name || '=' || old_value, ',') from "
                    "lexora_history where column_name like 'a%'"),
              "amount=12.5,a\"b'c; drop table Client=7");
    EXPECT_EQ(Query("select count(*) from sqlite_master where name = 'Client'"), "1");

    database_.reset();
    adoce::Connection::CloseAll();
    ExecFile(path_, "drop table lexora_history; create table lexora_history (x, y)");
    database_ = std::make_unique<Database>(widePath_.c_str());
    ASSERT_TRUE(Run(L"insert into Pay values (4, 1, \"2024-01-01\", 0, 1, FALSE, 0)"));
    WriteAmount(4, 2);
    EXPECT_EQ(Query("select amount from Pay where id_pay = 4"), "2.0");
    EXPECT_EQ(Query("select count(*) from lexora_history"), "0");
}

// A restore brings a file without a history (the replaced one's is in the backup written
// before): the restored file keeps one from its first write, and every write goes on.
TEST_F(FileHistory, ARestoredFileKeepsItsOwnHistoryFromItsFirstWrite) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 12.5, FALSE)"));
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("backup.cdb").c_str()));
    WriteAmount(3, 20);
    CheckedBackup checked(folder_.WideFile("backup.cdb").c_str());
    ASSERT_EQ(checked.verdict(), CheckedBackup::Good);
    ASSERT_TRUE(checked.RestoreInto(*database_));
    EXPECT_EQ(Query("select count(*) from sqlite_master where name = 'lexora_history'"), "0");
    WriteAmount(3, 30);
    EXPECT_EQ(Query("select amount from Pay"), "30.0");
    EXPECT_EQ(Query(kEntries), "pay 3 amount 12.5 30.0");
}

} // namespace
