// File > "Back up..." and File > "Restore..." driven through the case list: the copy holds
// every edit made before it and nothing half-written is ever left; a restore refuses what is
// not a sound backup of this program's data and changes nothing then, and a good one shows the
// restored cases after the current data has been kept.
#include "app/backup_commands.h"
#include "app/case_list.h"
#include "app/startup.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/engine.h"
#include "platform/files/settings.h"
#include "platform/win/commctrl.h"
#include "platform/win/commdlg.h"
#include "platform/win_test/test_hook.h"
#include "storage/data_backup.h"
#include "storage/database.h"
#include "tests/app/program_file_fixture.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"
#include "ui/backups_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The inner select puts the rows in id order before group_concat joins them. For an empty table
// group_concat gives null, which coalesce turns into an empty string.
const char kNames[] = "select coalesce(group_concat(lname, ','), '') from "
                      "(select lname from Client order by id_client)";

// The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky. When
// stat fails the zeroed struct yields 0, which no expected mode equals, so a missing file fails
// the check.
unsigned Mode(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Each test scripts its dialogs before the action that opens them: ChooseFile and AnswerBoxes set
// the answers, RunCaseList plays the clicks, and dialogs_ and BoxTexts tell afterwards what was
// shown.
class BackupRestoreTest : public ProgramFileTest {
protected:
    // The data file lies in a folder of its own, beside which the backups go.
    void SetUp() override {
        // The base SetUp is not run here, since the data file lies in data_ and not directly in
        // the test's folder. That folder must exist before the database is opened, because SQLite
        // creates a file but not its parent folder.
        win::test::Reset();
        fs::create_directory(data_);
        OpenDatabase(Wide(dataFile_));
    }
    void TearDown() override {
        // The answer set by ChooseFile captures this, so it is withdrawn before the fixture is
        // destroyed.
        win::test::StopAnsweringFileDialogs();
        ProgramFileTest::TearDown();
    }

    static std::wstring Wide(const std::string& path) { return ole::WidePathFromNative(path); }

    void AddCase(LPCWSTR lname) {
        ClientRecord client(g_database);
        client.set_lname(lname);
    }

    // Runs the case list with the actions, which end with Exit.
    void RunCaseList(std::function<void(HWND)> actions) {
        // Set before RunDialog, which gives control back only once the list has closed; the script
        // runs inside that call.
        win::test::OnNextDialog([actions](HWND window) {
            // A failing ASSERT inside actions returns from actions alone, so Exit is still clicked
            // and the list still ends.
            actions(window);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
    }

    // The next file dialog answers path (empty: Cancel), remembering what it proposed.
    void ChooseFile(const std::string& path) {
        // The answer stays in force for later file dialogs until it is replaced or withdrawn: a
        // test that restores twice from one file calls this once.
        win::test::AnswerFileDialogs([this, path](const win::test::FileDialogSeen& seen) {
            dialogs_.push_back(seen);
            return Wide(path);
        });
    }
    // Answers a question with answer and a message with OK, keeping what they said.
    void AnswerBoxes(int answer) {
        // Forgets the boxes seen so far, so a count of BoxTexts covers what was shown since the
        // latest AnswerBoxes.
        win::test::ClearMessageBoxesSeen();
        win::test::AnswerMessageBoxes([answer](const win::test::MessageBoxSeen& box) {
            // The mask strips the icon and default button bits and leaves the set of buttons, so a
            // Yes/No question is recognised whatever icon it carries.
            return (box.type & MB_TYPEMASK) == MB_YESNO ? answer : IDOK;
        });
    }
    // Joins caption and text, as in "Back up: The data was backed up to...", so that one
    // comparison checks both.
    static std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& box : win::test::MessageBoxesSeen())
            texts.push_back(box.caption + L": " + box.text);
        return texts;
    }
    // Dates the file's last write; answers the date as the user's short date format shows it.
    static std::wstring WrittenOn(const std::string& path, int year, int month, int day, int hour,
                                  int minute) {
        struct tm local {};
        // struct tm counts years from 1900 and months from 0: May 2024 is stored as 124 and 4.
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_hour = hour;
        local.tm_min = minute;
        // With -1 mktime decides itself whether summer time applied on that date, so the hour
        // given stays the local hour that a user would read.
        local.tm_isdst = -1;
        // The first entry is the access time, the second the write time; both get the same second
        // with no nanoseconds.
        const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
        EXPECT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
        SYSTEMTIME date{};
        date.wYear = static_cast<WORD>(year);
        date.wMonth = static_cast<WORD>(month);
        date.wDay = static_cast<WORD>(day);
        WCHAR text[64] = L"";
        // The expected text is formatted with the user's locale, so the comparison does not depend
        // on the locale the tests run in.
        GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, text, 64);
        return text;
    }
    // Reads two columns of the list and keeps the second, the client. A case without a first name
    // shows its last name and a blank, as in "Alpha ", which is why the expected names end in one.
    static std::vector<std::wstring> ClientColumn(HWND window) {
        std::vector<std::wstring> names;
        for (const auto& row : win::test::ListRows(GetDlgItem(window, IDC_CASE_LIST), 2))
            names.push_back(row[1]);
        return names;
    }

    std::string home_ = folder_.File("home");
    // Must stay declared before dataFile_, which is built from it: members are initialised in the
    // order of their declaration.
    std::string data_ = folder_.File("data");
    std::string dataFile_ = data_ + "/vadex.cdb";
    std::vector<win::test::FileDialogSeen> dialogs_;
};

// The dialog proposes vadex-<today>.cdb in the documents folder; the copy is owner-only, holds
// every edit made before it (with a read still under way on the data), none made after, and
// nothing else is left in its folder.
TEST_F(BackupRestoreTest, BackupHoldsEveryEditBeforeItAndIsOwnerOnly) {
    // HOME leads into the test's folder for the length of this test, so the documents folder
    // proposed by the dialog can be predicted and the real one of the user is not involved.
    ScopedEnvironment home("HOME", home_);
    ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    const std::string target = folder_.File("copies/mine.cdb");
    fs::create_directory(folder_.File("copies"));
    AddCase(L"Ivanov");
    RunCaseList([&](HWND window) {
        // The editor's script has to be in place before Add is clicked, because that click opens
        // the editor.
        win::test::OnNextDialog([](HWND editor) {
            win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Петров");
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_ADD));
        // A walk over the cases is still under way while the copy is taken.
        DbRecordset reading(g_database->Connection());
        // The recordset lives to the end of this lambda, so the read is still open during the
        // backup and also while the case "After" is added.
        ASSERT_TRUE(reading.Open(L"select * from Client", adOpenForwardOnly, adLockReadOnly));
        ChooseFile(target);
        // IDNO would decline a question. The single box checked at the end shows that a backup to
        // a new file asks none.
        AnswerBoxes(IDNO);
        win::test::ClickMenuItem(window, IDM_BACK_UP);
        AddCase(L"After");
    });
    ASSERT_EQ(1u, dialogs_.size());
    EXPECT_TRUE(dialogs_[0].save);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char today[32];
    std::snprintf(today, sizeof today, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    // The month and day are padded to two digits, so the names of several days sort by date.
    EXPECT_EQ(Wide(home_ + "/Documents/vadex-" + today + ".cdb"), dialogs_[0].proposed);

    EXPECT_EQ("Ivanov,Петров", QueryFile(target, kNames));
    EXPECT_EQ("Ivanov,Петров,After", QueryFile(dataFile_, kNames));
    EXPECT_EQ("ok", QueryFile(target, "pragma integrity_check"));
    // A file in delete mode keeps its content in one piece. In write-ahead mode part of it could
    // lie in a second file beside it, and copying the backup alone would lose that part.
    EXPECT_EQ("delete", QueryFile(target, "pragma journal_mode"));
    EXPECT_EQ(0600u, Mode(target));
    // The full listing also catches a temporary or journal file left beside the copy, which a
    // check of the target alone would miss.
    EXPECT_EQ(std::vector<std::string>{"mine.cdb"}, FilesIn(folder_.File("copies")));
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ(L"Back up: The data was backed up to\n" + Wide(target), BoxTexts()[0]);
}

// A folder that cannot take the file: a clear message, and no file, whole or half.
TEST_F(BackupRestoreTest, BackupThatCannotBeWrittenSaysSoAndLeavesNothing) {
    const std::string plainFile = folder_.File("plain");
    WriteAll(plainFile, "not a folder");
    // Three ways to fail: the parent folder does not exist, the parent is a plain file, and the
    // target is the data file in use.
    const std::string targets[] = {folder_.File("missing/copy.cdb"), plainFile + "/copy.cdb",
                                   dataFile_};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        AddCase(L"Kept");
        // Taken after the case is added and before the backup is tried, so a difference can come
        // only from what happens in the case list.
        const std::string before = ReadAll(dataFile_);
        RunCaseList([&](HWND window) {
            ChooseFile(target);
            AnswerBoxes(IDNO);
            win::test::ClickMenuItem(window, IDM_BACK_UP);
        });
        ASSERT_EQ(1u, BoxTexts().size());
        // rfind with position 0 matches at the start or not at all, so this is a "begins with"
        // test. The system's reason, which follows the blank line, is left open.
        EXPECT_EQ(0u,
                  BoxTexts()[0].rfind(
                      L"Back up: The backup could not be written to\n" + Wide(target) + L"\n\n", 0))
            << ole::ToUtf8(BoxTexts()[0]);
        EXPECT_NE(std::wstring::npos, BoxTexts()[0].find(L"No file was left behind."));
        // Comparing inside EXPECT_TRUE makes a failure print the short message and not two whole
        // database files.
        EXPECT_TRUE(before == ReadAll(dataFile_)) << "the data file changed";
    }
    // The absence of "missing" shows that the backup did not create the parent folder either. The
    // expected order relies on FilesIn listing names sorted.
    EXPECT_EQ((std::vector<std::string>{"data", "plain"}), FilesIn(folder_.Path()));
    EXPECT_EQ(std::vector<std::string>{"vadex.cdb"}, FilesIn(data_));
}

// What a restore refuses, each with its reason, before anything is written or backed up.
TEST_F(BackupRestoreTest, RestoreOfABadFileChangesNothing) {
    AddCase(L"Current");
    const std::string good = folder_.File("good.cdb");
    // The damaged, cut and re-versioned files below all start from this sound backup, so each
    // differs from an acceptable file in one respect.
    ASSERT_TRUE(BackUpData(*database_, Wide(good).c_str()));

    const std::string damaged = folder_.File("damaged.cdb");
    std::string bytes = ReadAll(good);
    // The loop writes bytes 8192 to 16383, so the file has to be longer than that. The header at
    // the start stays whole: the file still opens as a database and fails at the integrity check.
    ASSERT_GT(bytes.size(), 4u * 4096);
    for (std::size_t i = 2 * 4096; i < 4 * 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    WriteAll(damaged, bytes);
    const std::string newer = folder_.File("newer.cdb");
    WriteAll(newer, ReadAll(good));
    // This program writes db_version 1, so 2 stands for a newer file and 0, below, for an older
    // one.
    ExecFile(newer, "update Uid set db_version = 2");
    const std::string older = folder_.File("older.cdb");
    WriteAll(older, ReadAll(good));
    ExecFile(older, "update Uid set db_version = 0");
    const std::string foreign = folder_.File("foreign.cdb");
    // Its Uid table carries the right version, so the refusal has to come from the tables that are
    // absent and not from the version.
    ExecFile(foreign, "create table Uid (db_version INTEGER); insert into Uid values (1)");
    const std::string text = folder_.File("notes.cdb");
    WriteAll(text, "id,name\n1,Ivanov\n");
    const std::string truncated = folder_.File("truncated.cdb");
    // Keeps the first 4196 bytes. The header survives, so the file is reported as damaged and not
    // as something other than a database.
    WriteAll(truncated, ReadAll(good).substr(0, 4096 + 100));

    // The reason is compared word for word in the message. The last entry names a folder, which
    // exists but cannot be read as a file, and so gets another reason than the path where nothing
    // exists.
    const struct {
        std::string path;
        std::wstring reason;
    } cases[] = {
        {folder_.File("none.cdb"), L"There is no such file."},
        {damaged, L"The file is damaged: its integrity check failed."},
        {truncated, L"The file is damaged: its integrity check failed."},
        {newer, L"The file was written by a newer version of Lexora, whose data this version "
                L"cannot read."},
        {older, L"The file holds data of an older version that this version cannot read."},
        {foreign, L"The file is not a Lexora backup: it does not hold Lexora's tables (there is "
                  L"no table Client)."},
        {text, L"The file is not a Lexora backup: it is not a database."},
        {data_, L"The file cannot be read."},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        const std::string before = ReadAll(dataFile_);
        RunCaseList([&](HWND window) {
            ChooseFile(bad.path);
            // Yes is the answer that would let a restore go ahead, so the unchanged data cannot be
            // explained by a declined question.
            AnswerBoxes(IDYES);
            win::test::ClickMenuItem(window, IDM_RESTORE);
            // Read while the list is still open: a refusal must leave the rows on screen as they
            // were.
            EXPECT_EQ(std::vector<std::wstring>{L"Current "}, ClientColumn(window));
        });
        // One box means the refusal came without the question whether to replace the data.
        ASSERT_EQ(1u, BoxTexts().size());
        EXPECT_EQ(L"Restore: Nothing was restored from\n" + Wide(bad.path) + L"\n\n" + bad.reason +
                      L"\n\nThe data is unchanged.",
                  BoxTexts()[0]);
        EXPECT_TRUE(before == ReadAll(dataFile_)) << "the data file changed";
        // The copy of the current data is made after the file has been checked, so a refused file
        // must not even create the backups folder.
        EXPECT_FALSE(fs::exists(data_ + "/backups"));
    }
    EXPECT_FALSE(dialogs_.empty());
    EXPECT_FALSE(dialogs_[0].save);
}

// A good backup replaces the data once the user agrees: the list shows its cases at once, the
// data as it was is kept in the backups folder (owner-only), and editing goes on as before.
TEST_F(BackupRestoreTest, GoodRestoreShowsTheRestoredCasesAndKeepsTheReplacedData) {
    AddCase(L"Alpha");
    AddCase(L"Beta");
    const std::string backup = folder_.File("backup.cdb");
    ASSERT_TRUE(BackUpData(*database_, Wide(backup).c_str()));
    // Gives the backup a known write time, since the question shows that time: 6 May 2024 at 14:30
    // appears as the short date followed by "14:30".
    const std::wstring written = WrittenOn(backup, 2024, 5, 6, 14, 30);
    {
        // Id 1 is the second case added, Beta. The change comes after the backup, so the restore
        // must undo it and the copy of the replaced data must hold it.
        ClientRecord beta(g_database, 1);
        beta.set_lname(L"Beta changed");
    }
    AddCase(L"Gamma");

    RunCaseList([&](HWND window) {
        EXPECT_EQ((std::vector<std::wstring>{L"Alpha ", L"Beta changed ", L"Gamma "}),
                  ClientColumn(window));
        // Declined: nothing happens.
        ChooseFile(backup);
        // The question is declined first. The list and the folder are checked before the second
        // try, which could otherwise hide an early change.
        AnswerBoxes(IDNO);
        win::test::ClickMenuItem(window, IDM_RESTORE);
        EXPECT_EQ(3u, ClientColumn(window).size());
        EXPECT_FALSE(fs::exists(data_ + "/backups"));

        // Also forgets the declined question, so the two boxes counted below are the new question
        // and the closing report. The file dialog still answers with the same backup.
        AnswerBoxes(IDYES);
        win::test::ClickMenuItem(window, IDM_RESTORE);
        // Gamma is gone and Beta has its old name while the same window is still open: the list
        // was filled again without a restart.
        EXPECT_EQ((std::vector<std::wstring>{L"Alpha ", L"Beta "}), ClientColumn(window));
        ASSERT_EQ(2u, BoxTexts().size());
        EXPECT_EQ(L"Restore: Replace all cases, payments, actions and the lawyer's particulars "
                  L"with those of the backup\n" +
                      Wide(backup) + L"\n(written " + written +
                      L" 14:30, 2 cases)?\n\nThe current data is backed up first into the "
                      L"backups folder beside it.",
                  BoxTexts()[0]);
        // The copy's name is not known beforehand, so it is read from the folder and then looked
        // for in the message.
        const std::vector<std::string> copies = FilesIn(data_ + "/backups");
        ASSERT_EQ(1u, copies.size());
        EXPECT_EQ(L"Restore: The data was restored from\n" + Wide(backup) +
                      L"\n\nThe data it replaced was kept in\n" +
                      Wide(data_ + "/backups/" + copies[0]),
                  BoxTexts()[1]);

        // Editing goes on on the restored data.
        win::test::OnNextDialog([](HWND editor) {
            win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Delta");
            win::test::ClickDone(editor);
        });
        win::test::Click(GetDlgItem(window, IDC_ADD));
        EXPECT_EQ(3u, ClientColumn(window).size());
    });
    ASSERT_EQ(2u, dialogs_.size());
    for (const auto& dialog : dialogs_) // no backups folder yet: the data's own, no name typed
        EXPECT_EQ(Wide(data_ + "/"), dialog.proposed);
    EXPECT_EQ("Alpha,Beta,Delta", QueryFile(dataFile_, kNames));
    // Delta needs an id that no restored case holds. If it had been given the id of Alpha or Beta,
    // the distinct count would be 2.
    EXPECT_EQ("3", QueryFile(dataFile_, "select count(distinct id_client) from Client"));
    EXPECT_EQ("ok", QueryFile(dataFile_, "pragma integrity_check"));

    const std::string kept = data_ + "/backups";
    EXPECT_EQ(0700u, Mode(kept));
    const std::vector<std::string> copies = FilesIn(kept);
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(0u, copies[0].rfind("vadex-before-restore-", 0));
    // The replaced data includes both changes made after the backup, so the copy was taken from
    // the data at the moment of the restore.
    EXPECT_EQ("Alpha,Beta changed,Gamma", QueryFile(kept + "/" + copies[0], kNames));
    EXPECT_EQ(0600u, Mode(kept + "/" + copies[0]));
}

// Every row of the tables, each value with its type, in key order.
std::string Dump(const std::string& path) {
    std::string dump;
    sqlite3* db = nullptr;
    // Opened read-only, so taking the dump cannot change the file that is being compared.
    EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
    // A table name cannot be bound as a parameter, so it is joined into the statement; the names
    // come from this fixed list.
    for (const char* table : {"Client", "LawyerInfo", "Pay", "WorkDay", "Uid"}) {
        sqlite3_stmt* rows = nullptr;
        EXPECT_EQ(
            SQLITE_OK,
            sqlite3_prepare_v2(db, ("select * from " + std::string(table) + " order by 1").c_str(),
                               -1, &rows, nullptr))
            << table;
        dump += std::string(table) + ":\n";
        // A failed prepare leaves rows null. The check skips the table, and the failure has been
        // recorded above.
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                // Indexed by SQLite's type codes, which run from 1 for an integer to 5 for null;
                // slot 0 only fills the gap. A last name is written as "text Иванов|".
                static const char* const kTypes[] = {"",      "int ",  "real ",
                                                     "text ", "blob ", "null "};
                // The type is asked for before the text, because sqlite3_column_text may convert
                // the value and the type is undefined after that.
                dump += kTypes[sqlite3_column_type(rows, i)];
                const auto* text = sqlite3_column_text(rows, i);
                // A null value has no text pointer, so it is written as "null |" and stays
                // distinct from an empty text, "text |".
                dump += (text ? reinterpret_cast<const char*>(text) : "") + std::string("|");
            }
            dump += "\n";
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return dump;
}

// Every table, index, view and trigger with its statement.
std::string SchemaOf(const std::string& path) {
    // Sorted by name, so two files with the same objects compare equal whatever the order of
    // creation. An index that SQLite makes by itself has no statement; without coalesce its line
    // would be null and drop out of the list.
    return QueryFile(path, "select group_concat(type || ' ' || name || ': ' || coalesce(sql, ''), "
                           "char(10)) from (select * from sqlite_master order by name)");
}

// A copy of source whose statements of the schema are changed by change, made after the
// prologue ran on the empty file (a pragma that must come first), holding source's rows.
void Rebuild(const std::string& source, const std::string& target, const std::string& prologue,
             const std::function<std::string(std::string)>& change) {
    // Row order is the order of creation, so a table comes before the indexes on it. Entries
    // without a statement are left out, as SQLite makes those itself.
    ExecFile(target, prologue + change(QueryFile(source, "select group_concat(sql, ';') from "
                                                         "(select sql from sqlite_master where "
                                                         "sql is not null order by rowid)")));
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_open(target.c_str(), &to));
    for (const char* table : {"Client", "LawyerInfo", "Pay", "WorkDay", "Uid"}) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_prepare_v2(from, ("select * from " + std::string(table)).c_str(), -1,
                                     &rows, nullptr));
        // Builds one placeholder per column: a table of three columns gives "values (?, ?, ?". The
        // closing bracket is added when the statement is prepared.
        std::string sql = "insert into " + std::string(table) + " values (?";
        for (int i = 1; i < sqlite3_column_count(rows); ++i)
            sql += ", ?";
        ASSERT_EQ(SQLITE_OK, sqlite3_prepare_v2(to, (sql + ")").c_str(), -1, &insert, nullptr));
        while (sqlite3_step(rows) == SQLITE_ROW) {
            // Columns are counted from 0 and parameters from 1. Binding the value object keeps its
            // type, so a number is not turned into text on the way.
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(rows, i));
            EXPECT_EQ(SQLITE_DONE, sqlite3_step(insert)) << sqlite3_errmsg(to);
            // A statement that has run must be reset before it takes the next row. Its old
            // bindings stay but are all overwritten, since each row has the same columns.
            sqlite3_reset(insert);
        }
        // Both statements are finalised before the connections close: sqlite3_close refuses to
        // close a connection that still has one.
        sqlite3_finalize(rows);
        sqlite3_finalize(insert);
    }
    sqlite3_close(from);
    sqlite3_close(to);
}

// Replaces the first occurrence. A text that is not found fails the test, since the crafted file
// would otherwise equal the genuine one and prove nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Files made to pass for a backup, each refused with its reason or restored into the program's
// own schema; after each, the data file holds no view or trigger, UTF-8 text and the declared
// types, and the program goes on adding and editing cases in it.
TEST_F(BackupRestoreTest, CraftedFilesAreRefusedOrRestoredIntoTheProgramsOwnSchema) {
    // The first case has a last name alone; the second fills text, real and integer columns and
    // has one payment and one action. Losses of type or encoding in a restore would therefore show
    // in the dump.
    AddCase(L"Текущий");
    {
        ClientRecord client(g_database);
        client.set_lname(L"Иванов");
        client.set_fname(L"Пётр");
        client.set_pay_agreement(1234567.89);
        PayRecord pay(g_database, client.Id());
        pay.set_amount(250.5);
        pay.set_n(17);
        WorkDayRecord day(g_database, client.Id());
        day.set_action(L"Ознакомление с делом");
        day.set_hours(3);
        LawyerInfoRecord lawyer(g_database);
        lawyer.set_city(L"Санкт-Петербург");
        lawyer.set_mrot(7.5);
    }
    const std::string genuine = folder_.File("genuine.cdb");
    ASSERT_TRUE(BackUpData(*database_, Wide(genuine).c_str()));
    // The schema and rows of the genuine backup are the measure for the restored files: whatever
    // their own layout, the data file must end up with these.
    const std::string ownSchema = SchemaOf(genuine);
    const std::string content = Dump(genuine);
    // Makes sure the dump really holds the rows; two empty dumps would also compare equal later.
    ASSERT_NE(std::string::npos, content.find("text Иванов|text Пётр|")) << content;

    // For changes that plain SQL can make to a finished file; rebuilt, below, is for those that
    // need a new one, such as a column's type or the text encoding.
    const auto altered = [&](const std::string& name, const std::string& sql) {
        const std::string path = folder_.File(name);
        WriteAll(path, ReadAll(genuine));
        ExecFile(path, sql);
        return path;
    };
    const auto rebuilt = [&](const std::string& name, const std::string& prologue,
                             const std::function<std::string(std::string)>& change) {
        const std::string path = folder_.File(name);
        Rebuild(genuine, path, prologue, change);
        return path;
    };
    // Both beginnings end with an open bracket. Each entry of the table adds its detail and the
    // closing bracket, so the whole message is compared.
    const std::wstring foreign = L"The file is not a Lexora backup: it does not hold Lexora's "
                                 L"tables (";
    const std::wstring values = L"The file is not a Lexora backup: it holds values that Lexora "
                                L"does not write (";
    // The files run in this order against one data file, so a refusal is checked against the data
    // that the latest restore and the edits after it have left.
    const struct {
        std::string path;
        std::wstring refusal; // empty: restored
    } files[] = {
        {genuine, L""},
        {altered("view.cdb", "alter table Client rename to Cases; "
                             "create view Client as select * from Cases"),
         foreign + L"Client is a view, not a table)."},
        {altered("names.cdb", "alter table Client rename column lname to surname"),
         foreign + L"Client has a column surname where Lexora keeps lname)."},
        {rebuilt("text-key.cdb", "",
                 [](std::string schema) {
                     // Only the declared type changes; the column's name and place stay, so the
                     // refusal has to rest on the type.
                     return Replaced(schema, "\"id_client\" INTEGER", "\"id_client\" TEXT");
                 }),
         foreign + L"Client.id_client is declared TEXT where Lexora keeps INTEGER)."},
        {rebuilt("without-rowid.cdb", "",
                 [](std::string schema) {
                     // SQLite accepts a table without rowid only with a primary key, so the key is
                     // declared first.
                     schema = Replaced(schema, "\"id_client\" INTEGER",
                                       "\"id_client\" INTEGER primary key");
                     // This is the last column of the table, and the words have to follow the
                     // bracket that closes the column list. Names and declared types stay as they
                     // were, and the file is restored.
                     return Replaced(schema, "\"date_pay_college\" DATETIME)",
                                     "\"date_pay_college\" DATETIME) without rowid");
                 }),
         L""},
        {rebuilt("utf16.cdb", "pragma encoding = 'UTF-16le';",
                 [](std::string schema) { return schema; }),
         L""},
        {altered("trigger.cdb", "create trigger wipe after update on Client begin "
                                "delete from Client; delete from Pay; delete from WorkDay; end"),
         L""},
        {altered("amount.cdb", "update Pay set amount = 'ten'"),
         values + L"Pay, row 1: amount holds the text \"ten\" where Lexora keeps a number)."},
        {altered("date.cdb", "update Client set date_case = 'soon' where lname = 'Иванов'"),
         values + L"Client, row 2: date_case holds the text \"soon\" where Lexora keeps a date "
                  L"(YYYY-MM-DD))."},
        {altered("key.cdb", "update WorkDay set id_workday = null"),
         values + L"WorkDay, row 1: id_workday holds no value where Lexora keeps a whole "
                  L"number)."},
        {altered("counters.cdb", "insert into Uid values (1, 9, 9, 9)"),
         values + L"Uid holds 2 rows where Lexora keeps one)."},
    };
    // The files are what they pass for.
    EXPECT_EQ("UTF-16le", QueryFile(folder_.File("utf16.cdb"), "pragma encoding"));
    // Confirms that the altered statement was really stored. If it were not, this entry would only
    // repeat the genuine file.
    EXPECT_EQ("1", QueryFile(folder_.File("without-rowid.cdb"),
                             "select count(*) from sqlite_master where sql like '%without rowid'"));
    EXPECT_EQ("wipe", QueryFile(folder_.File("trigger.cdb"),
                                "select name from sqlite_master where type = 'trigger'"));
    // cid counts from 0, so this asks for the type of the first column of Client, the id.
    EXPECT_EQ("TEXT", QueryFile(folder_.File("text-key.cdb"),
                                "select type from pragma_table_info('Client') where cid = 0"));
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        // Read anew for each file, because a restored file and the edits after it change the data.
        const std::string before = ReadAll(dataFile_);
        RunCaseList([&](HWND window) {
            ChooseFile(file.path);
            AnswerBoxes(IDYES);
            win::test::ClickMenuItem(window, IDM_RESTORE);
            // Leaves the script only; RunCaseList still clicks Exit, and the refusal is checked
            // after the list has closed.
            if (!file.refusal.empty())
                return;
            // Compared before the edits below. Values and types must equal the genuine ones even
            // where the file was UTF-16 or had a table without rowid.
            EXPECT_EQ(content, Dump(dataFile_));
            win::test::OnNextDialog([](HWND editor) {
                win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Новый");
                win::test::ClickDone(editor);
            });
            win::test::Click(GetDlgItem(window, IDC_ADD));
            // Rows count from 0, so row 1 is the second case, Иванов. Adding and then editing
            // exercises both kinds of write on the restored data.
            win::test::ClickListRow(GetDlgItem(window, IDC_CASE_LIST), 1);
            win::test::OnNextDialog([](HWND editor) {
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Иванова");
                win::test::ClickDone(editor);
            });
            win::test::Click(GetDlgItem(window, IDC_EDIT));
            // The list shows the first name as an initial, so the renamed case reads "Иванова П. "
            // while the cases without a first name end in a blank.
            EXPECT_EQ((std::vector<std::wstring>{L"Текущий ", L"Иванова П. ", L"Новый "}),
                      ClientColumn(window));
        });
        if (!file.refusal.empty()) {
            ASSERT_EQ(1u, BoxTexts().size());
            // The only box is the refusal, with the exact table, column or row that was found at
            // fault.
            EXPECT_EQ(L"Restore: Nothing was restored from\n" + Wide(file.path) + L"\n\n" +
                          file.refusal + L"\n\nThe data is unchanged.",
                      BoxTexts()[0]);
            EXPECT_TRUE(before == ReadAll(dataFile_)) << "the data file changed";
            continue;
        }
        // The question and the report. For a file with a trigger or another layout the user sees
        // the same two boxes as for the genuine one.
        ASSERT_EQ(2u, BoxTexts().size());
        EXPECT_EQ(0u, BoxTexts()[1].rfind(L"Restore: The data was restored from", 0));
        // Equal schemas mean that the trigger, the words "without rowid" and the other encoding's
        // file did not replace the program's own tables.
        EXPECT_EQ(ownSchema, SchemaOf(dataFile_));
        EXPECT_EQ("UTF-8", QueryFile(dataFile_, "pragma encoding"));
        EXPECT_EQ("ok", QueryFile(dataFile_, "pragma integrity_check"));
        EXPECT_EQ("Текущий,Иванова,Новый", QueryFile(dataFile_, kNames));
        // Another program's change runs no code that came with the backup.
        ExecFile(dataFile_, "update Client set note = 'seen'");
        // Had the trigger come along, the update above would have emptied three tables and this
        // would read "0 0 0". The counts are three cases, one payment and one action.
        EXPECT_EQ("3 1 1", QueryFile(dataFile_, "select (select count(*) from Client) || ' ' || "
                                                "(select count(*) from Pay) || ' ' || "
                                                "(select count(*) from WorkDay)"));
    }
}

// At start: one backup a day into backups/ (0700, each 0600), the newest ten kept; a folder
// that cannot take it is told and the start goes on.
TEST_F(BackupRestoreTest, AutomaticBackupsAreDailyAndTheNewestTenAreKept) {
    AddCase(L"Daily");
    const std::string kept = data_ + "/backups";
    // Called directly, without starting the program; the backups folder does not exist yet and is
    // created by the call.
    AutomaticBackup(*database_);
    std::vector<std::string> copies = FilesIn(kept);
    ASSERT_EQ(1u, copies.size());
    EXPECT_EQ(0700u, Mode(kept));
    EXPECT_EQ(0600u, Mode(kept + "/" + copies[0]));
    EXPECT_EQ("Daily", QueryFile(kept + "/" + copies[0], kNames));
    AutomaticBackup(*database_); // the same day: nothing new
    // The same list of names as before: the second call added nothing and renamed nothing.
    EXPECT_EQ(copies, FilesIn(kept));

    // Twelve older backups, the newest two days old: a new one is written, ten are kept.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // Today's copy has to go first, since with it in place no further backup would be due.
    fs::remove(kept + "/" + copies[0]);
    // Runs from 10 to 21, so the day has two digits in each name and the twelve names sort by
    // date.
    for (int i = 10; i < 22; ++i) {
        const std::string name = kept + "/vadex-auto-2020-01-" + std::to_string(i) + "-120000.cdb";
        WriteAll(name, "old");
        // All twelve get the same write time, so the date in the name is what tells the older from
        // the newer.
        fs::last_write_time(name, old);
    }
    AutomaticBackup(*database_);
    copies = FilesIn(kept);
    // Twelve old files and the new one make 13. Ten stay, so the three oldest, of the 10th, 11th
    // and 12th, are gone and the 13th comes first.
    ASSERT_EQ(10u, copies.size());
    EXPECT_EQ("vadex-auto-2020-01-13-120000.cdb", copies[0]);
    // The new file carries the current date, which sorts after those of 2020, so it is the last
    // name.
    EXPECT_EQ("Daily", QueryFile(kept + "/" + copies.back(), kNames));

    fs::remove_all(kept);
    // A plain file under the folder's name makes the write fail. The call must still come back,
    // with one message.
    WriteAll(kept, "a file where the folder should be");
    AnswerBoxes(IDOK);
    AutomaticBackup(*database_);
    ASSERT_EQ(1u, BoxTexts().size());
    EXPECT_EQ(0u, BoxTexts()[0].rfind(L"Lexora: The automatic backup could not be written", 0));
}

// A backup dated ahead of the clock (written while it was set ahead) stops no automatic
// backup: one is written at the next start, and then none more that day.
TEST_F(BackupRestoreTest, ABackupDatedAheadOfTheClockStopsNoAutomaticBackup) {
    AddCase(L"Daily");
    const std::string kept = data_ + "/backups";
    fs::create_directory(kept);
    const std::string ahead = kept + "/vadex-auto-2099-01-01-120000.cdb";
    WriteAll(ahead, "ahead");
    // The write time is set a year ahead as well as the name, so neither of them can pass for a
    // backup of today.
    fs::last_write_time(ahead, fs::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    AutomaticBackup(*database_);
    std::vector<std::string> copies = FilesIn(kept);
    ASSERT_EQ(2u, copies.size());
    // The name of 2099 sorts last, so the copy just written is the first of the two.
    EXPECT_EQ("Daily", QueryFile(kept + "/" + copies[0], kNames));
    AutomaticBackup(*database_);
    // On the second call the newest name is still the one of 2099. Today's copy has to be noticed
    // beside it, or a third file would appear here.
    EXPECT_EQ(copies, FilesIn(kept));
}

// The backups folder must be a folder of its own: a symbolic link there is refused, with the
// reason, and nothing is written or deleted where it leads; paths are told with '/'.
TEST_F(BackupRestoreTest, ABackupsFolderThatIsALinkIsRefusedAndPathsAreToldWithSlashes) {
    AddCase(L"Kept");
    const std::string good = folder_.File("good.cdb");
    ASSERT_TRUE(BackUpData(*database_, Wide(good).c_str()));
    const std::string kept = data_ + "/backups";
    const std::string elsewhere = folder_.File("elsewhere");
    fs::create_directory(elsewhere);
    // Twelve files are more than the ten that are kept, so a clean-up that followed the link would
    // show as missing files.
    for (int i = 10; i < 22; ++i)
        WriteAll(elsewhere + "/vadex-auto-2020-01-" + std::to_string(i) + "-120000.cdb", "old");
    const std::vector<std::string> before = FilesIn(elsewhere);
    fs::create_directory_symlink(elsewhere, kept);
    // The automatic backup and the restore both have to give this reason, each inside its own
    // message.
    const std::wstring refusal = L"The backups folder " + Wide(kept) +
                                 L" is a symbolic link. Lexora writes no backup through it and "
                                 L"deletes none there: make it a folder of its own.";

    AnswerBoxes(IDYES);
    AutomaticBackup(*database_);
    EXPECT_EQ(std::vector<std::wstring>{L"Lexora: No automatic backup was written.\n\n" + refusal +
                                        L"\n\nLexora goes on; your data is unchanged."},
              BoxTexts());
    const std::string data = ReadAll(dataFile_);
    // Forgets the message of the automatic backup and agrees to the restore, so that it gets as
    // far as copying the current data.
    AnswerBoxes(IDYES);
    RunCaseList([&](HWND window) {
        ChooseFile(good);
        win::test::ClickMenuItem(window, IDM_RESTORE);
    });
    // The first box is the question. The refusal comes second, because the copy of the current
    // data is tried after the user has agreed.
    ASSERT_EQ(2u, BoxTexts().size());
    EXPECT_EQ(L"Restore: Nothing was restored from\n" + Wide(good) +
                  L"\n\nThe current data could not be backed up first:\n" + refusal +
                  L"\n\nThe data is unchanged.",
              BoxTexts()[1]);
    EXPECT_TRUE(data == ReadAll(dataFile_)) << "the data file changed";
    // The same names as before the two attempts: nothing was added to the folder behind the link
    // and nothing pruned.
    EXPECT_EQ(before, FilesIn(elsewhere));

    // A file where the folder should be: the path told is the one a user reads.
    fs::remove(kept);
    // Removing the path took away the link and not the folder it led to, so the name is free for a
    // plain file.
    WriteAll(kept, "a file where the folder should be");
    AnswerBoxes(IDOK);
    AutomaticBackup(*database_);
    ASSERT_EQ(1u, BoxTexts().size());
    // The name goes on with a date and time that the test cannot know, so the path is compared up
    // to that point.
    const std::wstring told = Wide(kept + "/vadex-auto-");
    EXPECT_EQ(0u, BoxTexts()[0].rfind(
                      L"Lexora: The automatic backup could not be written to\n" + told, 0))
        << ole::ToUtf8(BoxTexts()[0]);
    EXPECT_EQ(std::wstring::npos, BoxTexts()[0].find(L'\\')) << ole::ToUtf8(BoxTexts()[0]);
}

// The restore's file dialog opens in backups/ with no name typed; the copies of the data
// taken before restores are kept as the automatic backups are, the newest ten, and the
// automatic backups are left alone.
TEST_F(BackupRestoreTest, CopiesTakenBeforeRestoresArePrunedAsAutomaticBackupsAre) {
    AddCase(L"Current");
    const std::string good = folder_.File("good.cdb");
    ASSERT_TRUE(BackUpData(*database_, Wide(good).c_str()));
    const std::string kept = data_ + "/backups";
    fs::create_directory(kept);
    // No write times are set, so these files look as if written now; their age lies in the names
    // alone.
    for (int i = 10; i < 22; ++i)
        WriteAll(kept + "/vadex-before-restore-2020-01-" + std::to_string(i) + "-120000.cdb",
                 "old");
    const std::vector<std::string> automatic = {"vadex-auto-2020-01-01-120000.cdb",
                                                "vadex-auto-2020-01-02-120000.cdb"};
    for (const std::string& name : automatic)
        WriteAll(kept + "/" + name, "automatic");

    AnswerBoxes(IDYES);
    RunCaseList([&](HWND window) {
        ChooseFile(good);
        win::test::ClickMenuItem(window, IDM_RESTORE);
    });
    ASSERT_EQ(1u, dialogs_.size());
    // The backups folder exists here, so the dialog starts in it. The slash at the end means a
    // folder with no file name typed.
    EXPECT_EQ(Wide(kept + "/"), dialogs_[0].proposed);
    EXPECT_FALSE(dialogs_[0].save);
    ASSERT_EQ(2u, BoxTexts().size());
    std::vector<std::string> copies = FilesIn(kept);
    // Two automatic backups and ten copies. The twelve old copies and the new one made 13, and the
    // three oldest went.
    ASSERT_EQ(12u, copies.size());
    // "vadex-auto" sorts before "vadex-before", so the automatic backups come first; both are
    // still there, since the two kinds are not counted together.
    EXPECT_EQ(automatic, std::vector<std::string>(copies.begin(), copies.begin() + 2));
    EXPECT_EQ("vadex-before-restore-2020-01-13-120000.cdb", copies[2]);
    // The last name is the copy made by this restore, and it opens as a database with the data of
    // before.
    EXPECT_EQ("Current", QueryFile(kept + "/" + copies.back(), kNames));
}

// Tools > "Backups...": the number of automatic backups kept is the user's, kept between runs
// in the preferences, and only a number from 1 to 999 is taken.
TEST_F(BackupRestoreTest, TheUserSetsHowManyAutomaticBackupsAreKept) {
    // The number is written to the preferences, so they are moved into the test's folder for this
    // test; the user's own and the later tests are not touched.
    const ScopedEnvironment config("XDG_CONFIG_HOME", folder_.File("config"));
    AddCase(L"Kept");
    const std::string kept = data_ + "/backups";
    fs::create_directory(kept);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (int i = 10; i < 16; ++i) {
        const std::string name = kept + "/vadex-auto-2020-01-" + std::to_string(i) + "-120000.cdb";
        WriteAll(name, "old");
        // Two days old, so that a backup is due when AutomaticBackup is called further down.
        fs::last_write_time(name, old);
    }

    struct Typed {
        std::wstring text;
        std::wstring message; // empty: taken, and the dialog closes
    };
    const std::wstring range = L"Backups: Enter a number of backups from 1 to 999.";
    // The refused entries come first, because the accepted "3" closes the dialog. Text that is no
    // number gets a message of its own; 0, -4 and 1000 lie just outside or beyond the range.
    const Typed typed[] = {
        {L"abc", L"Ошибка: Ожидается целое число"},
        {L"0", range},
        {L"-4", range},
        {L"1000", range},
        {L"3", L""},
    };
    std::vector<std::wstring> shown;
    AnswerBoxes(IDOK);
    RunCaseList([&](HWND window) {
        win::test::OnNextDialog([&](HWND dialog) {
            HWND field = GetDlgItem(dialog, IDC_BACKUPS_KEPT);
            shown.push_back(win::test::WindowText(field));
            for (const Typed& entry : typed) {
                SCOPED_TRACE(ole::ToUtf8(entry.text));
                // The count starts again for each entry, so a message cannot be taken for that of
                // the entry before.
                win::test::ClearMessageBoxesSeen();
                win::test::ReplaceText(field, entry.text);
                win::test::ClickDone(dialog);
                if (entry.message.empty()) {
                    EXPECT_TRUE(BoxTexts().empty());
                } else {
                    EXPECT_EQ(std::vector<std::wstring>{entry.message}, BoxTexts());
                    // After a refusal the dialog must still be the one on top, ready for another
                    // number.
                    EXPECT_EQ(dialog, win::test::TopDialog()) << "the dialog closed";
                }
            }
        });
        win::test::ClickMenuItem(window, IDM_BACKUPS);
        win::test::ProcessEvents();
        // The dialog is opened a second time to read the number back from where it was stored, and
        // not from the field in which it was typed.
        win::test::OnNextDialog([&](HWND dialog) {
            shown.push_back(win::test::WindowText(GetDlgItem(dialog, IDC_BACKUPS_KEPT)));
            win::test::ClickDone(dialog);
        });
        win::test::ClickMenuItem(window, IDM_BACKUPS);
        win::test::ProcessEvents();
    });
    // The default of 10 before anything was stored, then the accepted 3; none of the four refused
    // entries was kept.
    EXPECT_EQ((std::vector<std::wstring>{L"10", L"3"}), shown);
    EXPECT_EQ(3, KeptBackups());

    AutomaticBackup(*database_);
    const std::vector<std::string> copies = FilesIn(kept);
    // Six old backups and the new one make seven. Three stay: those of the 14th and 15th and
    // today's.
    ASSERT_EQ(3u, copies.size());
    EXPECT_EQ("vadex-auto-2020-01-14-120000.cdb", copies[0]);
    EXPECT_EQ("Kept", QueryFile(kept + "/" + copies.back(), kNames));

    // A value edited by hand outside the range counts as the default.
    win::WriteSettingInt(L"backups/kept", 0);
    // Taken as it stands, 0 would mean keeping no backup at all; KeptBackups gives 10 instead.
    EXPECT_EQ(10, KeptBackups());
}

} // namespace
