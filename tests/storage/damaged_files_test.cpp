// Whatever lies at the database path, opening it either works or ends the program with the
// right message and exit code -1, never crashes, and never changes the file.
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/unprivileged.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kFormat = "Ошибка\\|Неверный формат БД";
const char* const kVersion = "Ошибка\\|Неверная версия БД";
const char* const kWorks = "";          // exit code 0: no message ended it
const char* const kWorksOrFormat = "?"; // either, as long as it does not crash

// A good database file of this program, in rollback-journal form as another tool would leave it
// (so that every byte of it is in the one file).
std::string GoodFile(const TempFolder& folder) {
    const std::string path = folder.File("good-source.cdb");
    if (access(path.c_str(), F_OK) != 0) {
        { Database create(ole::FromUtf8(path).c_str()); }
        adoce::CloseAllConnections();
        ExecFile(path, "pragma journal_mode = DELETE");
    }
    return ReadAll(path);
}

// The write-ahead log of another file of this program, holding a saved change.
std::string StrayWriteAheadLog(const TempFolder& folder) {
    const std::string path = folder.File("log-source.cdb");
    WriteAll(path, GoodFile(folder));
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "pragma journal_mode = WAL; pragma wal_autocheckpoint = 0; update LawyerInfo "
                 "set city = 'from the log'",
                 nullptr, nullptr, nullptr);
    const std::string log = ReadAll(path + "-wal");
    sqlite3_close(db); // (removes its log, read above)
    return log;
}

std::string Flipped(std::string content, std::initializer_list<std::size_t> offsets) {
    for (std::size_t offset : offsets)
        if (offset < content.size())
            content[offset] = static_cast<char>(content[offset] ^ 0x5A);
    return content;
}

class DamagedFiles : public ::testing::Test {
protected:
    void SetUp() override { setenv("LEXORA_TEST_MESSAGEBOX_LOG", "-", 1); }
    void TearDown() override { unsetenv("LEXORA_TEST_MESSAGEBOX_LOG"); }

    // Opens the file as the program does at start (as the unprivileged user, when asked); a
    // file that works ends with 0.
    void ExpectOpen(const std::string& path, const char* message, bool unprivileged = false) {
        const std::wstring wide = ole::FromUtf8(path);
        if (unprivileged) {
            const int code = message == kWorks ? 0 : 255;
            EXPECT_EXIT(
                {
                    if (!BecomeUnprivilegedUser())
                        std::exit(97);
                    { Database database(wide.c_str()); }
                    std::exit(0);
                },
                ::testing::ExitedWithCode(code), message);
            return;
        }
        if (message == kWorksOrFormat) {
            EXPECT_EXIT(
                {
                    { Database database(wide.c_str()); }
                    std::exit(0);
                },
                [](int status) {
                    return WIFEXITED(status) &&
                           (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
                },
                "");
            return;
        }
        const int code = message == kWorks ? 0 : 255;
        EXPECT_EXIT(
            {
                { Database database(wide.c_str()); }
                std::exit(0);
            },
            ::testing::ExitedWithCode(code), message);
    }

    TempFolder folder_;
};

} // namespace

TEST_F(DamagedFiles, EachGetsItsMessageAndStaysAsItWas) {
    const std::string good = GoodFile(folder_);
    ASSERT_GT(good.size(), 8192u);
    struct Case {
        std::string name;
        std::function<std::string()> content;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"whole", [&] { return good; }, kWorks},
        {"text", [] { return std::string("Dear client,\nyour case...\n"); }, kFormat},
        {"cut at 16", [&] { return good.substr(0, 16); }, kFormat},
        {"cut at 99", [&] { return good.substr(0, 99); }, kFormat},
        {"cut at 1024", [&] { return good.substr(0, 1024); }, kFormat},
        {"cut at half", [&] { return good.substr(0, good.size() / 2); }, kFormat},
        {"cut one byte short", [&] { return good.substr(0, good.size() - 1); }, kWorksOrFormat},
        {"magic flipped", [&] { return Flipped(good, {3}); }, kFormat},
        {"page size flipped", [&] { return Flipped(good, {16}); }, kFormat},
        {"schema page flipped",
         [&] {
             return Flipped(good, {150, 300});
         },
         kWorksOrFormat},
        {"schema page zeroed",
         [&] { return good.substr(0, 100) + std::string(3996, '\0') + good.substr(4096); },
         kFormat},
        {"random bytes",
         [] {
             std::string bytes(20000, '\0');
             unsigned state = 12345;
             for (char& c : bytes)
                 c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
             return bytes;
         },
         kFormat},
    };
    // A write-ahead log left by an earlier file at the same name (a killed program's): applied
    // to the damaged file, it would change its bytes.
    const std::string log = StrayWriteAheadLog(folder_);
    ASSERT_GT(log.size(), 4096u) << "the log holds no page";
    for (const Case& c : cases) {
        for (const bool strayLog : {false, true}) {
            SCOPED_TRACE(c.name + (strayLog ? " with a stray log" : ""));
            const std::string path = folder_.File(c.name + (strayLog ? "-log" : "") + ".cdb");
            if (strayLog) {
                WriteAll(path + "-wal", log);
                usleep(10000); // the damaged file is put in place after the log was written
            }
            WriteAll(path, c.content());
            const std::string before = ReadAll(path);
            ExpectOpen(path, c.message);
            EXPECT_TRUE(ReadAll(path) == before) << "the file was changed";
        }
    }
}

TEST_F(DamagedFiles, DamagedTablePagesShowLaterNotAtStart) {
    // Damage past the schema: the version check reads Uid only, so the start works; the
    // damage shows when a damaged row is read.
    const std::string good = GoodFile(folder_);
    const std::string path = folder_.File("late.cdb");
    std::string content = good;
    for (std::size_t offset = 4096 * 2 + 100; offset < 4096 * 3; offset += 7)
        content[offset] = '\xff';
    WriteAll(path, content);
    ExpectOpen(path, kWorksOrFormat);
    EXPECT_EQ(ReadAll(path), content);
}

TEST_F(DamagedFiles, ForeignDatabasesAndOtherThings) {
    const std::string foreign = folder_.File("foreign.cdb");
    ExecFile(foreign, "create table Notes (id INTEGER, text VARCHAR(100)); insert into Notes "
                      "values (1, 'mine')");
    const std::string before = ReadAll(foreign);
    ExpectOpen(foreign, kFormat);
    EXPECT_EQ(ReadAll(foreign), before);

    const std::string uidOnly = folder_.File("uid-only.cdb");
    ExecFile(uidOnly, "create table Uid (db_version INTEGER); insert into Uid values ('one')");
    ExpectOpen(uidOnly, kVersion);

    const std::string folder = folder_.File("a-folder.cdb");
    mkdir(folder.c_str(), 0700);
    ExpectOpen(folder, kFormat);

    for (const char* version : {"0", "2", "-1", "NULL"}) {
        const std::string path = folder_.File(std::string("version") + version + ".cdb");
        WriteAll(path, GoodFile(folder_));
        ExecFile(path, std::string("update Uid set db_version = ") + version);
        const std::string unchanged = ReadAll(path);
        ExpectOpen(path, kVersion);
        EXPECT_EQ(ReadAll(path), unchanged) << version;
    }
}

// Run as the unprivileged user when the suite runs as root, for whom permissions do not bind.
TEST_F(DamagedFiles, ReadOnlyAndUnreadableFiles) {
    const std::string good = GoodFile(folder_);
    HandToUnprivilegedUser(folder_.Path());
    const std::string readOnly = folder_.File("read-only.cdb");
    WriteAll(readOnly, good);
    HandToUnprivilegedUser(readOnly);
    chmod(readOnly.c_str(), 0400);
    ExpectOpen(readOnly, kWorks, true);
    EXPECT_EQ(ReadAll(readOnly), good);

    const std::string unreadable = folder_.File("unreadable.cdb");
    WriteAll(unreadable, good);
    HandToUnprivilegedUser(unreadable);
    chmod(unreadable.c_str(), 0000);
    ExpectOpen(unreadable, kFormat, true);
    chmod(unreadable.c_str(), 0400); // for the test's own read, when it runs as the file's owner
    EXPECT_EQ(ReadAll(unreadable), good);
}

// A sound file in the write-ahead log form of an earlier version, in a folder that may only be
// read: the engine cannot make the log's index beside it. The start says so, not that the
// file has a wrong format, and leaves it as it is.
TEST_F(DamagedFiles, ASoundFileTheSystemKeepsFromOpeningIsToldAsThat) {
    chmod(folder_.Path().c_str(), 0711); // the unprivileged user passes through to its folder
    const std::string folder = folder_.File("read-only");
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/vadex.cdb";
    WriteAll(path, GoodFile(folder_));
    ExecFile(path, "pragma journal_mode = WAL");
    const std::string before = ReadAll(path);
    HandToUnprivilegedUser(path);
    HandToUnprivilegedUser(folder);
    chmod(folder.c_str(), 0555);
    ExpectOpen(path, "Error\\|Lexora cannot open the database file .*vadex.cdb: .*may be sound",
               true);
    chmod(folder.c_str(), 0700);
    EXPECT_TRUE(ReadAll(path) == before);
}

// Another connection holds the file in a write transaction: the start still reads it (the
// write-ahead log lets readers through) and the other writer's change is not seen.
TEST_F(DamagedFiles, FileLockedByAnotherWriter) {
    const std::string path = folder_.File("locked.cdb");
    WriteAll(path, GoodFile(folder_));
    ExecFile(path, "pragma journal_mode = WAL");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "begin exclusive; update LawyerInfo set city = 'held'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    {
        Database database(ole::FromUtf8(path).c_str()); // ends the test program on failure
        DbRecordset recordset(database.Connection());
        ASSERT_TRUE(
            recordset.Open(L"select city from LawyerInfo", adOpenForwardOnly, adLockReadOnly));
        EXPECT_STREQ(recordset.GetValue(0).bstrVal, L"");
    }
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    adoce::CloseAllConnections();
    EXPECT_EQ(QueryFile(path, "select city from LawyerInfo"), "");
}
