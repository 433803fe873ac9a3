// Creating the database file, checking it on later starts, and the fatal messages.
#include "storage/data_backup.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// Death tests read the message box from standard error.
class FatalMessages : public ::testing::Test {
protected:
    // EXPECT_EXIT runs its statement in a child process that inherits this variable, and matches
    // its pattern against what that child wrote to standard error.
    void SetUp() override { setenv("LEXORA_TEST_MESSAGEBOX_LOG", "-", 1); }
    // The environment belongs to the whole process, so the setting would otherwise reach tests
    // that run later.
    void TearDown() override { unsetenv("LEXORA_TEST_MESSAGEBOX_LOG"); }
    TempFolder folder_;
};

} // namespace

using DatabaseFile = StorageTest;

TEST_F(DatabaseFile, NewFileHoldsTheSchemaAndInitialRows) {
    // Columns in order with their declared types.
    EXPECT_EQ(Query("select group_concat(name || ' ' || type, ',') from pragma_table_info('Uid')"),
              "db_version INTEGER,id_workday INTEGER,id_client INTEGER,id_pay INTEGER");
    // The comparison is on one joined string, so a renamed, retyped, missing or reordered column
    // fails it.
    EXPECT_EQ(Query("select group_concat(name || ' ' || type, ',') from pragma_table_info('Pay')"),
              "id_pay INTEGER,id_client INTEGER,pay_date DATETIME,n INTEGER,amount FLOAT,"
              "written_off BIT");
    EXPECT_EQ(Query("select group_concat(name || ' ' || type, ',') from "
                    "pragma_table_info('WorkDay')"),
              "id_workday INTEGER,id_client INTEGER,workday_date DATETIME,action VARCHAR(70),"
              "count BIT,hours INTEGER,note VARCHAR(200)");
    EXPECT_EQ(Query("select count(*) from pragma_table_info('Client')"), "26");
    // cid counts from 0, so with the 26 columns checked above, 0 is the first and 25 the last.
    EXPECT_EQ(Query("select group_concat(name, ',') from pragma_table_info('Client') where cid "
                    "in (0, 14, 15, 20, 21, 25)"),
              "id_client,note,pay_type,mrot_percent,mrot_selected_option,date_pay_college");
    EXPECT_EQ(Query("select count(*) from pragma_table_info('LawyerInfo')"), "18");
    // The inner select sorts the names before they are joined, which makes the result independent
    // of the order in which the indexes were created.
    EXPECT_EQ(Query("select group_concat(name, ',') from (select name from sqlite_master where "
                    "type = 'index' order by name)"),
              "Client_PK,Client_Pay_FK,Client_WorkDay_FK,Lawyer_PK,Pay_PK,WorkDay_PK");
    // The three counters start at -1 because an id is drawn as the counter plus one: the first
    // record of each kind gets id 0.
    EXPECT_EQ(Query("select group_concat(db_version || ' ' || id_workday || ' ' || id_client || "
                    "' ' || id_pay) from Uid"),
              "1 -1 -1 -1");
    // In SQL a NULL is not equal to '', so this row counts only if the text columns hold empty
    // text.
    EXPECT_EQ(Query("select count(*) from LawyerInfo where id_lawyer = 1 and mrot = 720 and "
                    "lname = '' and work_phone = '' and flat = ''"),
              "1");
    // Counts cannot be negative, so a sum of 0 proves that each of the three tables is empty.
    EXPECT_EQ(Query("select (select count(*) from Client) + (select count(*) from Pay) + "
                    "(select count(*) from WorkDay)"),
              "0");
    EXPECT_EQ(Query("pragma integrity_check"), "ok");
    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DatabaseFile, SecondStartCreatesNothing) {
    // The name is a marker: writing the initial rows again would either replace it or add a second
    // row, and the checks below catch both.
    ExecFile(path_, "update LawyerInfo set lname = 'kept'");
    database_.reset();
    Database again(widePath_.c_str());
    EXPECT_EQ(Query("select lname from LawyerInfo"), "kept");
    EXPECT_EQ(Query("select count(*) from Uid"), "1");
    EXPECT_EQ(Query("select count(*) from LawyerInfo"), "1");
}

// The constructor runs in the child process of the death test but on the same file on disk, so the
// parent can compare the bytes before and after.
TEST_F(FatalMessages, BadFilesEndTheProgramUntouched) {
    struct Case {
        const char* name;
        std::string setupSql;   // run on a fresh database file, or empty
        std::string rawContent; // or replace the file with these bytes
        const char* message;
    };
    // The bar between title and text is escaped because the message is a regular expression, where
    // a bare bar would mean "either side" and half a message would match.
    const std::string format = "Ошибка\\|Неверный формат БД";
    const std::string version = "Ошибка\\|Неверная версия БД";
    // The message pointers refer to the two strings above, which must therefore outlive this
    // array.
    const Case cases[] = {
        {"version 2", "update Uid set db_version = 2", "", version.c_str()},
        {"version 0", "update Uid set db_version = 0", "", version.c_str()},
        {"no Uid table", "drop table Uid", "", format.c_str()},
        {"text file", "", "This is not a database, just a note.\n", format.c_str()},
        {"random bytes", "", std::string("\x13\x37\xde\xad\xbe\xef", 6) + std::string(5000, 'x'),
         format.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.File(std::string(c.name) + ".cdb");
        if (!c.setupSql.empty()) {
            { Database create(ole::FromUtf8(path).c_str()); }
            // The Database that made the file is already destroyed here, so the statement alters a
            // finished file.
            ExecFile(path, c.setupSql);
        } else {
            WriteAll(path, c.rawContent);
        }
        // Taken after the setup, so that the setup's own change does not count as a difference.
        const std::string before = ReadAll(path);
        const std::wstring wide = ole::FromUtf8(path);
        EXPECT_EXIT({ Database database(wide.c_str()); }, ::testing::ExitedWithCode(255),
                    c.message);
        EXPECT_EQ(ReadAll(path), before) << "the file was changed";
    }
}

// An empty file is what a first start killed while writing the schema leaves: the next start
// writes the schema into it.
TEST_F(FatalMessages, EmptyFileGetsTheSchema) {
    const std::string path = folder_.File("empty.cdb");
    WriteAll(path, "");
    { Database database(ole::FromUtf8(path).c_str()); }
    EXPECT_EQ(QueryFile(path, "select count(*) from Uid"), "1");
    EXPECT_EQ(QueryFile(path, "select count(*) from LawyerInfo"), "1");
}

TEST_F(FatalMessages, TruncatedDatabaseIsAFormatError) {
    const std::string good = folder_.File("good.cdb");
    { Database create(ole::FromUtf8(good).c_str()); }
    const std::string content = ReadAll(good);
    // An SQLite header is 100 bytes long: 50 cuts into it, 100 leaves it alone without a schema,
    // and 4096 keeps one page of the default size. substr returns the whole content when it is
    // shorter than the size, so the last case needs a good file of more than 4096 bytes.
    for (std::size_t size : {std::size_t(50), std::size_t(100), std::size_t(4096)}) {
        const std::string path = folder_.File("cut" + std::to_string(size) + ".cdb");
        WriteAll(path, content.substr(0, size));
        const std::wstring wide = ole::FromUtf8(path);
        EXPECT_EXIT({ Database database(wide.c_str()); }, ::testing::ExitedWithCode(255),
                    "Ошибка\\|Неверный формат БД")
            << size;
    }
}

TEST_F(FatalMessages, FolderThatCannotHoldTheFile) {
    EXPECT_EXIT({ Database database(L""); }, ::testing::ExitedWithCode(255),
                "Error\\|create database error")
        << "no path";
    const std::wstring missing = folder_.WideFile("no/such/folder/vadex.cdb");
    EXPECT_EXIT({ Database database(missing.c_str()); }, ::testing::ExitedWithCode(255),
                "Error\\|create database error");
    const std::string locked = folder_.File("locked");
    // Mode 0500 lets the owner list and enter the folder but not create a file in it.
    mkdir(locked.c_str(), 0500);
    if (geteuid() != 0) { // root writes anywhere
        const std::wstring inLocked = ole::FromUtf8(locked + "/vadex.cdb");
        EXPECT_EXIT({ Database database(inLocked.c_str()); }, ::testing::ExitedWithCode(255),
                    "Error\\|create database error");
    }
}

TEST_F(FatalMessages, BackslashesAreFolderSeparators) {
    const std::wstring windowsStyle = ole::FromUtf8(folder_.Path()) + L"\\vadex.cdb";
    { Database database(windowsStyle.c_str()); }
    // A backslash is an ordinary character in a POSIX file name. If it were kept, the file would
    // lie beside the folder under a longer name, and this path would not find it.
    EXPECT_EQ(QueryFile(folder_.File("vadex.cdb"), "select db_version from Uid"), "1");
}

TEST_F(FatalMessages, FolderNamesWithQuotesHoldTheFile) {
    // Such names are legal here; the file is made and opened there like anywhere else.
    for (const char* name : {"say \"hi\"", "\"", "it's"}) {
        const std::string folder = folder_.File(name);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700)) << name;
        const std::wstring path = ole::FromUtf8(folder) + L"\\vadex.cdb";
        { Database created(path.c_str()); }
        { Database reopened(path.c_str()); }
        // Read through the plain path with a forward slash, which shows that the quotes in the
        // folder name were kept as they are.
        EXPECT_EQ(QueryFile(folder + "/vadex.cdb", "select db_version from Uid"), "1") << name;
    }
}

// The change count stays while the file is only read, and grows with a write of this process,
// a commit of another connection and a restore; each change is seen once.
TEST_F(DatabaseFile, ChangeCountGrowsWithEveryKindOfChangeAndOnlyThen) {
    const std::string backup = folder_.File("backup.cdb");
    // Taken before the steps, so the restore at the end really replaces data that they have
    // changed.
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("backup.cdb").c_str()));
    struct Step {
        const char* name;
        std::function<void()> act;
        bool changes;
    };
    // The steps build on each other: the commit sets id_pay to 5 in every Uid row, and the read
    // after it expects that 5.
    const std::vector<Step> steps = {
        {"a read", [&] { EXPECT_TRUE(Run(L"select id_client from Client")); }, false},
        {"a write of this process",
         [&] { EXPECT_TRUE(Run(L"delete from Client where id_client=99")); },
         false}, // no row was changed
        {"an insert of this process",
         [&] { EXPECT_TRUE(Run(L"insert into Uid values (2, 0, 0, 0)")); }, true},
        {"another connection's commit", [&] { ExecFile(path_, "update Uid set id_pay = 5"); },
         true},
        {"another read", [&] { EXPECT_EQ("5", Query("select max(id_pay) from Uid")); }, false},
        {"a restore",
         [&] {
             CheckedBackup checked(folder_.WideFile("backup.cdb").c_str());
             // A failed ASSERT leaves only this lambda, before the restore; the loop then goes on
             // and checks the count.
             ASSERT_EQ(CheckedBackup::Good, checked.verdict());
             EXPECT_TRUE(checked.RestoreInto(*database_));
         },
         true},
    };
    // The baseline comes after the backup, so whatever the backup did to the count is not charged
    // to the first step.
    std::int64_t count = database_->ChangeCount();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        const std::int64_t now = database_->ChangeCount();
        // Only growth is required, not a certain amount, since one step may raise the count by
        // more than one.
        if (step.changes)
            EXPECT_GT(now, count);
        else
            EXPECT_EQ(now, count);
        EXPECT_EQ(now, database_->ChangeCount()); // asked again, nothing new
        // Each step is measured against the one before it, so an earlier rise cannot hide a later
        // step that failed to raise the count.
        count = now;
    }
}
