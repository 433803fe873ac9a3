// A backup of a large data file: the copy is whole, opens as a plain file, and taking it
// needs little memory, however large the file.
#include "platform/adoce/file_engine.h"
#include "storage/data_backup.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// n cases, each with a note of noteChars characters.
void AddCases(const std::string& path, int n, int noteChars) {
    ExecFile(path, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                       std::to_string(n) +
                       ") insert into Client select i, 1, 'Client ' || i, '', '', hex(randomblob(" +
                       std::to_string(noteChars / 2) +
                       ")), 0, 0, '2024-01-01', 0, '2024-01-01', '2024-01-01', '', '', '', 4, 0, "
                       "0, 0, '2024-01-01', 0.25, 30, 0, '2024-01-01', 0, '2024-01-01' from n");
}

const char kContent[] = "select count(*) || ' ' || sum(length(fname)) || ' ' || "
                        "sum(unicode(substr(fname, 7))) from Client";

using BackupCopy = StorageTest;

// Some tens of MB of cases: the backup raises SQLite's memory by a small fixed amount (its
// own page cache and the step's pages), never by the file's size. The data's own page cache
// has a bound of its own and is filled first, so that what rises is the backup's.
TEST_F(BackupCopy, NeedsLittleMemoryHoweverLargeTheFile) {
    AddCases(path_, 20000, 1600);
    const auto size = static_cast<sqlite3_int64>(fs::file_size(path_));
    ASSERT_GT(size, 32 << 20);
    sqlite3* data = adoce::Connection::ForPath(widePath_)->AsFile()->Handle();
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(data, "select count(*) from Client where length(fname) > 0",
                                      nullptr, nullptr, nullptr));

    const std::string copy = folder_.File("copy.cdb");
    const sqlite3_int64 before = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    const sqlite3_int64 rise = sqlite3_memory_highwater(0) - before;
    EXPECT_LT(rise, 4 << 20) << "of a file of " << size << " bytes";

    CheckedBackup checked(folder_.WideFile("copy.cdb").c_str());
    EXPECT_EQ(CheckedBackup::Good, checked.verdict());
    EXPECT_EQ(QueryFile(path_, kContent), QueryFile(copy, kContent));
    EXPECT_EQ(size, static_cast<sqlite3_int64>(fs::file_size(copy)));
}

// A data file still in the write-ahead log, with cases only in its log (another connection
// holds it open): the copy holds them, and opens as a plain file that keeps no log.
TEST_F(BackupCopy, OfAFileInTheWriteAheadLogOpensWithARollbackJournal) {
    database_.reset();
    adoce::Connection::CloseAll();
    sqlite3* writer = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path_.c_str(), &writer));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(writer,
                                      "pragma journal_mode = wal; pragma wal_autocheckpoint = 0; "
                                      "insert into Client (id_client, lname) values (7, 'Logged')",
                                      nullptr, nullptr, nullptr));
    database_ = std::make_unique<Database>(widePath_.c_str());
    ASSERT_EQ("wal", QueryFile(path_, "pragma journal_mode"));

    const std::string copy = folder_.File("copy.cdb");
    const bool written = BackUpData(*database_, folder_.WideFile("copy.cdb").c_str());
    sqlite3_close(writer);
    ASSERT_TRUE(written);
    const std::string bytes = ReadAll(copy);
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(std::string("\1\1"), bytes.substr(18, 2));
    EXPECT_EQ("Logged", QueryFile(copy, "select lname from Client where id_client = 7"));
    EXPECT_EQ("delete", QueryFile(copy, "pragma journal_mode"));
}

// A copy written with SQLite's online backup into a new file, as the SQLite shell's .backup
// does: a file of one commit (change counter 1), as a first start's file is.
void ShellBackup(const std::string& from, const std::string& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(from.c_str(), &source));
    ASSERT_EQ(SQLITE_OK, sqlite3_open(to.c_str(), &target));
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(SQLITE_DONE, sqlite3_backup_step(backup, -1));
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    sqlite3_close(source);
}

// A first start killed while it made the data file leaves a journal of an empty file; the user
// then puts a backup in place of the half-made file. The journal is not the backup's: it is
// set aside at the next start, never rolled back over the backup (which would empty it),
// whether the backup took its data's change counter or is a file of one commit.
TEST_F(BackupCopy, PutInPlaceOfAHalfMadeFileItIsNotUndoneByItsJournal) {
    AddCases(path_, 300, 100);
    const std::string copy = folder_.File("copy.cdb");
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    database_.reset();
    adoce::Connection::CloseAll();
    const std::string shellCopy = folder_.File("shell-copy.cdb");
    ShellBackup(path_, shellCopy);
    ASSERT_EQ("1", QueryFile(shellCopy, "select 1")); // rolls nothing back: no journal beside it
    ASSERT_EQ('\1', ReadAll(shellCopy)[27]) << "a file of one commit";

    for (const std::string& backup : {copy, shellCopy}) {
        SCOPED_TRACE(backup);
        const std::string fresh = folder_.File("fresh-" + fs::path(backup).stem().string());
        fs::create_directory(fresh);
        const std::string data = fresh + "/vadex.cdb";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A tiny page cache writes pages of the new file before the commit that never comes.
            sqlite3* db = nullptr;
            sqlite3_open(data.c_str(), &db);
            sqlite3_exec(db,
                         "pragma cache_size = 2; begin; create table Filler (x); with recursive "
                         "n(i) as (select 1 union all select i + 1 from n where i < 3000) insert "
                         "into Filler select randomblob(200) from n",
                         nullptr, nullptr, nullptr);
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(fs::exists(data + "-journal"));
        WriteAll(data, ReadAll(backup));
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder_.File("boxes.log"));
            Database restored(ole::FromUtf8(data).c_str());
        }
        adoce::Connection::CloseAll();
        EXPECT_TRUE(ReadAll(data) == ReadAll(backup)) << "the backup put in place was changed";
        EXPECT_EQ("300", QueryFile(data, "select count(*) from Client"));
        EXPECT_FALSE(fs::exists(data + "-journal"));
    }
}

// Restoring a backup of some tens of MB: the chosen file is read a page at a time and the
// restored data built the same way, so that SQLite's memory rises by a small fixed amount,
// never by the file's size. The data's own page cache is filled first, as above.
TEST_F(BackupCopy, RestoreNeedsLittleMemoryHoweverLargeTheFile) {
    AddCases(path_, 20000, 1600);
    const std::string copy = folder_.File("copy.cdb");
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    const auto size = static_cast<sqlite3_int64>(fs::file_size(copy));
    ASSERT_GT(size, 32 << 20);
    ExecFile(path_, "update Client set fname = 'changed' where id_client = 5");
    ASSERT_NE(QueryFile(copy, kContent), QueryFile(path_, kContent));
    sqlite3* data = adoce::Connection::ForPath(widePath_)->AsFile()->Handle();
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(data, "select count(*) from Client where length(fname) > 0",
                                      nullptr, nullptr, nullptr));

    const sqlite3_int64 before = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    CheckedBackup checked(folder_.WideFile("copy.cdb").c_str());
    ASSERT_EQ(CheckedBackup::Good, checked.verdict());
    EXPECT_EQ(20000, checked.Cases());
    ASSERT_TRUE(checked.RestoreInto(*database_));
    const sqlite3_int64 rise = sqlite3_memory_highwater(0) - before;
    EXPECT_LT(rise, 8 << 20) << "of a file of " << size << " bytes";
    EXPECT_EQ(QueryFile(copy, kContent), QueryFile(path_, kContent));
    EXPECT_EQ((std::vector<std::string>{"copy.cdb", "vadex.cdb"}), FilesIn(folder_.Path()))
        << "the file the restore was built in is left";
}

// What the header and the size tell is told at once, however large the file: no page of it is
// read, and no memory taken for it.
TEST_F(BackupCopy, AFileThatIsNoDatabaseIsToldByItsHeaderAndSize) {
    const std::string copy = folder_.File("copy.cdb");
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    const std::string header = ReadAll(copy).substr(0, 100);
    const struct {
        std::string name;
        std::string start;
        off_t size;
        CheckedBackup::Verdict verdict;
    } files[] = {
        {"zeros.cdb", "", off_t{256} << 20, CheckedBackup::NotADatabase},
        {"text.cdb", "SQLite format 2\n", off_t{256} << 20, CheckedBackup::NotADatabase},
        {"page-size.cdb", header.substr(0, 16) + std::string("\x03\x00", 2) + header.substr(18),
         off_t{256} << 20, CheckedBackup::NotADatabase},
        {"part-page.cdb", header, (off_t{256} << 20) + 100, CheckedBackup::Damaged},
        {"short.cdb", header.substr(0, 60), 60, CheckedBackup::NotADatabase},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = folder_.File(file.name);
        WriteAll(path, file.start);
        fs::resize_file(path, static_cast<std::uintmax_t>(file.size)); // sparse: no disk used
        const sqlite3_int64 before = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        const auto start = std::chrono::steady_clock::now();
        CheckedBackup checked(folder_.WideFile(file.name).c_str());
        EXPECT_EQ(file.verdict, checked.verdict());
        EXPECT_LT(sqlite3_memory_highwater(0) - before, 1 << 20);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        fs::remove(path);
    }
}

// A backup whose header says "write-ahead log" (its log long since emptied into it) is read
// from its pages, and the restored data file keeps its rollback journal.
TEST_F(BackupCopy, ABackupMarkedForTheWriteAheadLogIsRestoredFromItsPages) {
    AddCases(path_, 30, 100);
    const std::string copy = folder_.File("copy.cdb");
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    ExecFile(copy, "pragma journal_mode = wal; update Client set lname = 'Logged' where "
                   "id_client = 7");
    ASSERT_EQ(std::string("\2\2"), ReadAll(copy).substr(18, 2));
    ASSERT_FALSE(fs::exists(copy + "-wal"));
    ExecFile(path_, "delete from Client");

    CheckedBackup checked(folder_.WideFile("copy.cdb").c_str());
    ASSERT_EQ(CheckedBackup::Good, checked.verdict());
    ASSERT_TRUE(checked.RestoreInto(*database_));
    EXPECT_EQ("30 Logged", QueryFile(path_, "select count(*) || ' ' || (select lname from Client "
                                            "where id_client = 7) from Client"));
    EXPECT_EQ("delete", QueryFile(path_, "pragma journal_mode"));
    EXPECT_EQ(std::string("\2\2"), ReadAll(copy).substr(18, 2)) << "the backup was written";
}

// A restore goes on from the data file's own header: its user version (by which files of the
// program may be told apart) is kept, whatever the backup's, and its change counter is one more,
// as after any commit; a journal of a restore cut short is then the file's own.
TEST_F(BackupCopy, TheRestoredDataFileGoesOnFromItsOwnHeader) {
    AddCases(path_, 30, 100);
    const std::string copy = folder_.File("copy.cdb");
    ASSERT_TRUE(BackUpData(*database_, folder_.WideFile("copy.cdb").c_str()));
    ExecFile(copy, "pragma user_version = 7");
    ExecFile(path_, "pragma user_version = 4242; delete from Client");
    const auto counter = [](const std::string& bytes) {
        return (static_cast<unsigned char>(bytes[24]) << 24) |
               (static_cast<unsigned char>(bytes[25]) << 16) |
               (static_cast<unsigned char>(bytes[26]) << 8) | static_cast<unsigned char>(bytes[27]);
    };
    const unsigned before = counter(ReadAll(path_));

    CheckedBackup checked(folder_.WideFile("copy.cdb").c_str());
    ASSERT_EQ(CheckedBackup::Good, checked.verdict());
    ASSERT_TRUE(checked.RestoreInto(*database_));
    EXPECT_EQ("30", QueryFile(path_, "select count(*) from Client"));
    EXPECT_EQ("4242", QueryFile(path_, "pragma user_version"));
    EXPECT_EQ(before + 1, counter(ReadAll(path_)));
}

} // namespace
