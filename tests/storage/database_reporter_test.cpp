// Storage hands its failures to the installed reporter as values (what failed, the kind of the
// failure, the engine's code and words) and itself never shows a window nor ends the process.
#include "platform/win_test/test_hook.h"
#include "storage/record_handle.h"
#include "tests/storage/recording_reporter.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"

#include <functional>

namespace {

using What = FatalDatabaseError::What;
using StorageReports = StorageTest;

// Gives the test a public way into RecordHandle's field reading, bound to a single Pay row by its
// id.
class PayRow : public RecordHandle {
public:
    PayRow(Database* database, LONG id) : RecordHandle(database), id_(id) {}
    // The table, key column and id passed here are what the reported statement is built from: id 5
    // gives "select * from Pay where id_pay = 5".
    FieldValue Read() { return ReadField(0, L"Pay", L"id_pay", id_); }

private:
    LONG id_;
};

TEST_F(StorageReports, FatalFailuresReachTheReporterWithoutAWindowOrAnEnd) {
    struct Case {
        const char* name;
        // Makes the failure happen; answers the Database it opened, if any.
        std::function<std::unique_ptr<Database>()> fail;
        What what;
        adoce::ErrorKind kind;
        const wchar_t* statement; // the row statement reported, or null
    };
    const Case cases[] = {
        {"a file of another version",
         [this] {
             // The block ends the creating Database before the version is changed, so the last
             // line opens the file anew and meets version 2.
             const std::string other = folder_.File("other.cdb");
             { Database create(ole::FromUtf8(other).c_str()); }
             ExecFile(other, "update Uid set db_version = 2");
             return std::make_unique<Database>(ole::FromUtf8(other).c_str());
         },
         What::WrongVersion, adoce::ErrorKind::Other, nullptr},
        {"a text file",
         [this] {
             const std::string note = folder_.File("note.cdb");
             WriteAll(note, "This is not a database, just a note.\n");
             return std::make_unique<Database>(ole::FromUtf8(note).c_str());
         },
         What::WrongFormat, adoce::ErrorKind::NotADatabase, nullptr},
        {"a row statement that cannot run",
         [this] {
             // Dropped behind the open database_, so the failure comes at the row's read and not
             // at opening.
             ExecFile(path_, "drop table Pay");
             PayRow row(database_.get(), 5);
             row.Read();
             // Null, because the failure belongs to the fixture's database_; the checks on an
             // opened Database are then skipped.
             return std::unique_ptr<Database>();
         },
         What::RowUnreachable, adoce::ErrorKind::Other, L"select * from Pay where id_pay = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::test::ClearMessageBoxesSeen();
        // Must stand before fail() runs to receive its report; a new one for each case keeps the
        // count of one free of earlier cases.
        RecordingReporter reporter;
        const std::unique_ptr<Database> opened = c.fail();
        ASSERT_EQ(reporter.fatal.size(), 1u);
        const FatalDatabaseError& fatal = reporter.fatal[0];
        EXPECT_EQ(fatal.what, c.what);
        EXPECT_EQ(fatal.error.kind, c.kind);
        // A failure of kind Other may come without an engine code, so the code is checked just for
        // the other kinds.
        if (c.kind != adoce::ErrorKind::Other) {
            EXPECT_NE(fatal.error.code, 0);
        }
        // Null leaves the reported statement unchecked; it does not demand an empty one.
        if (c.statement) {
            EXPECT_EQ(fatal.statement, c.statement);
        }
        if (opened) {
            EXPECT_FALSE(opened->Usable());
            EXPECT_EQ(opened->Path(), nullptr);
        }
        EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
    }
}

TEST_F(StorageReports, UnsavedChangesCarryTheFailureAndShowNothing) {
    win::test::ClearMessageBoxesSeen();
    RecordingReporter reporter;
    ExecFile(path_, "drop table WorkDay");
    EXPECT_FALSE(Run(L"insert into WorkDay values (1, 1, \"2024-01-01\", \"x\", TRUE, 0, \"\")"));
    // Only the action's name is passed: the error reported with it is that of the insert that just
    // failed, so no other statement may run in between.
    ReportUnsavedChange(L"The new action");
    ASSERT_EQ(reporter.unsaved.size(), 1u);
    EXPECT_EQ(reporter.unsaved[0].what, L"The new action");
    EXPECT_NE(reporter.unsaved[0].error.text.find(L"WorkDay"), std::wstring::npos)
        << ole::ToUtf8(reporter.unsaved[0].error.text);
    EXPECT_NE(reporter.unsaved[0].error.code, 0);
    // Unlike a file that could not be opened, a refused write leaves the database in use.
    EXPECT_TRUE(database_->Usable());
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

} // namespace
