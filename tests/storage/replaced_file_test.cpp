// A backup put in place of the database file: copied over it while the program runs, or after
// the program was killed, or renamed into place. Whatever log the old file left beside it, the
// restored data stays intact through the end of the program and the next start.
#include "storage/record_handle.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"

#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Replaces the file's content in place, as `cp backup vadex.cdb` does.
void CopyOver(const std::string& from, const std::string& to) {
    WriteAll(to, ReadAll(from));
}

// Puts the backup in place by a rename, as `mv backup vadex.cdb` does.
void RenameOver(const std::string& from, const std::string& to) {
    const std::string copy = from + ".tmp";
    std::filesystem::copy_file(from, copy);
    std::filesystem::rename(copy, to);
}

void WriteAmount(Database& database, LONG payId, double amount) {
    RecordHandle row(&database);
    FieldValue value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = amount;
    row.WriteField(4, L"Pay", L"id_pay", payId, value);
}

// A register made by the program, with two payments of the given amounts.
void MakeRegister(const std::string& path, int first, int second) {
    {
        Database database(ole::FromUtf8(path).c_str());
        DbRecordset insert(database.Connection());
        for (const int id : {1, 2}) {
            WCHAR sql[128];
            std::swprintf(sql, 128,
                          L"insert into Pay values (%d, 1, \"2024-01-0%d\", 0, %d, FALSE)", id, id,
                          id == 1 ? first : second);
            insert.Open(sql, adOpenForwardOnly, adLockReadOnly);
        }
    }
    adoce::CloseAllConnections();
}

// A writer in a child process that is killed in the middle of its work: it leaves the log of
// its journal mode beside the file (a hot rollback journal, or a write-ahead log with frames).
void KilledWriter(const std::string& path, bool writeAheadLog) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        if (writeAheadLog) {
            sqlite3_exec(db,
                         "pragma journal_mode = WAL; update Pay set amount = 99; "
                         "insert into Pay select id_pay + 100, id_client, pay_date, n, amount, "
                         "written_off from Pay",
                         nullptr, nullptr, nullptr);
        } else {
            // A tiny page cache makes the transaction write pages of the file before its
            // commit, so the journal is needed to undo them.
            sqlite3_exec(db,
                         "pragma journal_mode = DELETE; pragma cache_size = 2; begin; "
                         "update Pay set amount = 99; create table Filler (x); "
                         "with recursive n(i) as (select 1 union all select i + 1 from n "
                         "where i < 3000) insert into Filler select randomblob(200) from n",
                         nullptr, nullptr, nullptr);
        }
        _exit(0); // no close, no commit: as a kill leaves it
    }
    int status = 0;
    waitpid(child, &status, 0);
}

class ReplacedFile : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("vadex.cdb");
        backup_ = folder_.File("backup.cdb");
        // The backup: two payments of 5 and 6; the data file, edited since: both 10.
        MakeRegister(path_, 5, 6);
        std::filesystem::copy_file(path_, backup_);
        backupBytes_ = ReadAll(backup_);
        EditedSinceTheBackup();
    }
    void TearDown() override { adoce::CloseAllConnections(); }

    void EditedSinceTheBackup() {
        std::filesystem::copy_file(backup_, path_,
                                   std::filesystem::copy_options::overwrite_existing);
        ExecFile(path_, "update Pay set amount = 10");
    }

    std::string Amounts() const {
        return QueryFile(path_, "select group_concat(amount, ' ') from (select amount from Pay "
                                "order by id_pay)");
    }
    void ExpectRestoredAfterNextStart(const std::string& amounts) {
        { Database next(ole::FromUtf8(path_).c_str()); }
        adoce::CloseAllConnections();
        EXPECT_EQ(QueryFile(path_, "pragma integrity_check"), "ok");
        EXPECT_EQ(Amounts(), amounts);
    }
    std::string Boxes() const { return ReadAll(folder_.File("boxes.log")); }
    std::uint32_t ChangeCounter() const {
        const std::string header = ReadAll(path_).substr(0, 100);
        std::uint32_t counter = 0;
        for (int i = 24; i < 28; ++i)
            counter = counter << 8 | static_cast<unsigned char>(header[i]);
        return counter;
    }

    TempFolder folder_;
    std::string path_, backup_, backupBytes_;
};

} // namespace

TEST_F(ReplacedFile, CopiedOverWhileTheProgramRuns) {
    auto database = std::make_unique<Database>(ole::FromUtf8(path_).c_str());
    WriteAmount(*database, 1, 11);
    WriteAmount(*database, 2, 12);
    CopyOver(backup_, path_);
    // A save made after the restore lands in the restored file, as in any file.
    WriteAmount(*database, 2, 7);
    database.reset();
    adoce::CloseAllConnections();
    EXPECT_EQ(QueryFile(path_, "pragma integrity_check"), "ok");
    EXPECT_EQ(Amounts(), "5.0 7.0");
    ExpectRestoredAfterNextStart("5.0 7.0");
}

TEST_F(ReplacedFile, RenamedOverWhileTheProgramRuns) {
    auto database = std::make_unique<Database>(ole::FromUtf8(path_).c_str());
    WriteAmount(*database, 1, 11);
    RenameOver(backup_, path_);
    database.reset();
    adoce::CloseAllConnections();
    EXPECT_TRUE(ReadAll(path_) == backupBytes_) << "not a byte of the old file may reach it";
    ExpectRestoredAfterNextStart("5.0 6.0");
}

// The program (or another tool) was killed in the middle of a write and the user then put the
// backup in place: the log of the killed writer is set aside, not applied, and the user told.
TEST_F(ReplacedFile, LogOfAKilledWriterIsNotAppliedToARestoredFile) {
    struct Case {
        const char* name;
        bool writeAheadLog;
        void (*restore)(const std::string&, const std::string&);
        const char* log;
    };
    const Case cases[] = {
        {"journal, copied over", false, CopyOver, "-journal"},
        {"journal, renamed over", false, RenameOver, "-journal"},
        {"write-ahead log, copied over", true, CopyOver, "-wal"},
        {"write-ahead log, renamed over", true, RenameOver, "-wal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KilledWriter(path_, c.writeAheadLog);
        ASSERT_TRUE(std::filesystem::exists(path_ + c.log));
        usleep(20000); // the restore comes later than the kill
        c.restore(backup_, path_);
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder_.File("boxes.log"));
            Database database(ole::FromUtf8(path_).c_str());
        }
        adoce::CloseAllConnections();
        EXPECT_TRUE(ReadAll(path_) == backupBytes_) << "the restored file was changed";
        EXPECT_NE(Boxes().find(std::string("Lexora|The log vadex.cdb") + c.log +
                               " beside the database file"),
                  std::string::npos)
            << Boxes();
        EXPECT_FALSE(std::filesystem::exists(path_ + c.log));
        int setAside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            setAside += entry.path().filename().string().rfind(
                            std::string("vadex.cdb") + c.log + ".set-aside-", 0) == 0;
        EXPECT_EQ(setAside, 1);
        ExpectRestoredAfterNextStart("5.0 6.0");
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
            if (entry.path().filename().string().find(".set-aside-") != std::string::npos)
                std::filesystem::remove(entry.path());
        std::filesystem::remove(folder_.File("boxes.log"));
        EditedSinceTheBackup();
    }
}

// The register put in place is another one the program made, which has reached the same change
// counter as the replaced file had when its writer was killed (or the one after it, as if the
// commit had begun): the journal is still not its own, and is set aside. Also between files
// made elsewhere, which carry no identity, even with the very header of the replaced file.
TEST_F(ReplacedFile, JournalOfAnotherRegisterIsNotAppliedWhateverItsChangeCounter) {
    const std::string other = folder_.File("other.cdb");
    MakeRegister(other, 7, 8);
    struct Case {
        std::uint32_t ahead;
        bool identities;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{0, false}, Case{1, false}}) {
        SCOPED_TRACE("change counter + " + std::to_string(c.ahead) +
                     (c.identities ? "" : ", no identities"));
        if (!c.identities)
            ExecFile(path_, "pragma user_version = 0");
        const std::uint32_t counter = ChangeCounter();
        const std::string header = ReadAll(path_).substr(0, 100);
        KilledWriter(path_, false);
        ASSERT_TRUE(std::filesystem::exists(path_ + "-journal"));
        // The other register, its change counter (and the version valid for it) made equal.
        std::string bytes = ReadAll(other);
        if (!c.identities)
            bytes.replace(0, 100, header);
        for (const int at : {24, 92})
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<char>((counter + c.ahead) >> (24 - 8 * i));
        WriteAll(path_, bytes);
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder_.File("boxes.log"));
            Database database(ole::FromUtf8(path_).c_str());
        }
        adoce::CloseAllConnections();
        EXPECT_TRUE(ReadAll(path_) == bytes) << "the register put in place was changed";
        EXPECT_NE(Boxes().find("Lexora|The log vadex.cdb-journal beside the database file"),
                  std::string::npos)
            << Boxes();
        EXPECT_EQ(QueryFile(path_, "pragma integrity_check"), "ok");
        EXPECT_EQ(Amounts(), "7.0 8.0");
        std::filesystem::remove(folder_.File("boxes.log"));
        EditedSinceTheBackup();
    }
}

// A file made elsewhere carries no identity: the program gives it one before its first write
// to it, so that the journals of its later writes can be told from another file's; a start that
// only reads leaves the file as it was.
TEST_F(ReplacedFile, AFileWithoutIdentityGetsOneBeforeTheProgramFirstWritesToIt) {
    ExecFile(path_, "pragma user_version = 0");
    const std::string bytes = ReadAll(path_);
    {
        Database database(ole::FromUtf8(path_).c_str());
        DbRecordset read(database.Connection());
        ASSERT_TRUE(read.Open(L"select * from Pay", adOpenForwardOnly, adLockReadOnly));
    }
    adoce::CloseAllConnections();
    EXPECT_TRUE(ReadAll(path_) == bytes) << "a start that only read changed the file";
    std::string identity;
    for (const double amount : {11.0, 12.0}) {
        {
            Database database(ole::FromUtf8(path_).c_str());
            WriteAmount(database, 1, amount);
        }
        adoce::CloseAllConnections();
        const std::string now = QueryFile(path_, "pragma user_version");
        EXPECT_NE(now, "0");
        if (!identity.empty())
            EXPECT_EQ(now, identity) << "the identity is given once";
        identity = now;
    }
    EXPECT_EQ(Amounts(), "12.0 10.0");
}

// Without a restore the killed writer's log is the file's own: it is applied as always (the
// journal undoes the unfinished write, the write-ahead log brings its saved changes) and no
// notice is shown.
TEST_F(ReplacedFile, LogOfAKilledWriterIsAppliedToItsOwnFile) {
    struct Case {
        const char* name;
        bool writeAheadLog;
        const char* amounts;
    };
    const Case cases[] = {{"journal", false, "10.0 10.0"},
                          {"write-ahead log", true, "99.0 99.0 99.0 99.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExecFile(path_, "pragma journal_mode = DELETE; delete from Pay where id_pay > 2; "
                        "update Pay set amount = 10; drop table if exists Filler");
        KilledWriter(path_, c.writeAheadLog);
        {
            ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder_.File("boxes.log"));
            Database database(ole::FromUtf8(path_).c_str());
            WriteAmount(database, 2, c.writeAheadLog ? 99 : 10); // the first write leaves the log
        }
        adoce::CloseAllConnections();
        EXPECT_EQ(Boxes(), "");
        EXPECT_EQ(QueryFile(path_, "pragma integrity_check"), "ok");
        EXPECT_EQ(Amounts(), c.amounts);
        EXPECT_EQ(QueryFile(path_, "pragma journal_mode"), "delete");
        EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
    }
}
