// What the user is told about a failure is chosen by its kind: a file another program holds, a
// full disk, a damaged file and a file that is no database each meet storage for real, in a
// child process (a file-size limit binds the whole process), and the program's text for what
// storage reported there carries that kind's advice.
#include "app/database_errors.h"
#include "platform/win_test/test_hook.h"
#include "storage/record_handle.h"
#include "tests/storage/full_disk.h"
#include "tests/storage/recording_reporter.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_holder.h"
#include "tests/support/short_busy_wait.h"

#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using DatabaseErrors = StorageTest;

class PayRow : public RecordHandle {
public:
    PayRow(Database* database, LONG id) : RecordHandle(database), id_(id) {}
    void Write(LONG ordinal, const FieldValue& value) {
        WriteField(ordinal, L"Pay", L"id_pay", id_, value);
    }

private:
    LONG id_;
};

// The kind of the one failure storage reported, and the text the program shows for it.
struct Told {
    int kind = -1;
    int code = 0; // the engine's
    std::string text;
};

std::string ProgramText(const RecordingReporter& reporter) {
    if (!reporter.fatal.empty())
        return ole::ToUtf8(FatalText(reporter.fatal[0]));
    if (!reporter.damaged.empty())
        return ole::ToUtf8(DamageText(reporter.damaged[0].path, reporter.damaged[0].error));
    if (!reporter.unsaved.empty())
        return ole::ToUtf8(UnsavedText(reporter.unsaved));
    return "<nothing reported>";
}

adoce::Error ReportedError(const RecordingReporter& reporter) {
    if (!reporter.fatal.empty())
        return reporter.fatal[0].error;
    if (!reporter.damaged.empty())
        return reporter.damaged[0].error;
    if (!reporter.unsaved.empty())
        return reporter.unsaved[0].error;
    return adoce::Error{static_cast<adoce::ErrorKind>(-1), 0, L""};
}

// Runs fail in a child with a recording reporter; answers what it reported.
Told InChild(const std::function<void()>& fail) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string out;
        {
            RecordingReporter reporter;
            fail();
            const adoce::Error error = ReportedError(reporter);
            out = std::to_string(static_cast<int>(error.kind)) + " " + std::to_string(error.code) +
                  "\n" + ProgramText(reporter);
        }
        const bool written =
            write(pipeEnds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(written ? 0 : 3);
    }
    close(pipeEnds[1]);
    std::string in;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        in.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    Told told;
    const std::size_t line = in.find('\n');
    if (line != std::string::npos) {
        std::sscanf(in.c_str(), "%d %d", &told.kind, &told.code);
        told.text = in.substr(line + 1);
    }
    return told;
}

TEST_F(DatabaseErrors, EachKindOfFailureIsToldWithItsAdvice) {
    ASSERT_TRUE(Run(L"insert into Pay values (3, 1, \"2024-01-01\", 0, 0, FALSE)"));
    struct Case {
        const char* name;
        std::function<void()> fail; // run in the child
        adoce::ErrorKind kind;
        const char* told; // what the program's text must say
    };
    const Case cases[] = {
        {"a file another program holds",
         [this] {
             FileHolder holder(path_, "begin immediate");
             ShortBusyWait shortWait;
             FieldValue amount;
             VariantInit(&amount);
             amount.vt = VT_R8;
             amount.dblVal = 9;
             PayRow(database_.get(), 3).Write(4, amount);
         },
         adoce::ErrorKind::Locked,
         "Another program is using the file: close it, then enter it again."},
        {"a full disk",
         [this] {
             LimitFileSizesTo(path_);
             if (!InsertActionsUntilRefused(database_->Connection()))
                 _exit(2); // the file grew without limit
             ReportUnsavedChange(L"The new action");
         },
         adoce::ErrorKind::Full, "Free some disk space, then enter it again."},
        {"a damaged file",
         [this] {
             // The Pay table's first page gets a page type no page has.
             const int page =
                 std::stoi(Query("select rootpage from sqlite_master where name = 'Pay'"));
             const int size = std::stoi(Query("pragma page_size"));
             database_.reset();
             adoce::CloseAllConnections();
             std::string bytes = ReadAll(path_);
             bytes[static_cast<std::size_t>((page - 1) * size)] = '\x7f';
             WriteAll(path_, bytes);
             Database damaged(widePath_.c_str());
             DbRecordset recordset(damaged.Connection());
             recordset.Open(L"select * from Pay", adOpenForwardOnly, adLockReadOnly);
         },
         adoce::ErrorKind::Damaged, "restore the file from your latest backup"},
        {"a file that is no database",
         [this] {
             const std::string note = folder_.File("note.cdb");
             WriteAll(note, "This is not a database, just a note.\n");
             Database database(ole::FromUtf8(note).c_str());
         },
         adoce::ErrorKind::NotADatabase, "Неверный формат БД"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Told told = InChild(c.fail);
        EXPECT_EQ(told.kind, static_cast<int>(c.kind));
        EXPECT_NE(told.code, 0) << "the engine's code is kept";
        EXPECT_NE(told.text.find(c.told), std::string::npos) << told.text;
    }
}

// The advice depends on the kind alone: the same words of the engine get each kind's advice.
TEST(UnsavedAdvice, ChosenByKindNotByWords) {
    const struct {
        adoce::ErrorKind kind;
        const wchar_t* advice;
    } cases[] = {
        {adoce::ErrorKind::Full, L"Free some disk space"},
        {adoce::ErrorKind::NotPermitted, L"Check the permissions of the file and its folder"},
        {adoce::ErrorKind::Locked, L"Another program is using the file"},
        {adoce::ErrorKind::Lost, L"put the file back in your documents folder"},
        {adoce::ErrorKind::Damaged, L"Check the disk and the file"},
        {adoce::ErrorKind::Other, L"Check the disk and the file"},
    };
    for (const auto& c : cases) {
        // Words that would have pointed elsewhere.
        const UnsavedChange change{L"Pay 3", {L"amount"}, {c.kind, 13, L"database is locked"}};
        const std::wstring text = UnsavedText({change});
        EXPECT_NE(text.find(c.advice), std::wstring::npos) << ole::ToUtf8(text);
        EXPECT_EQ(text.find(L"The field \"amount\" of Pay 3 was not saved in the database file: "
                            L"database is locked.\n"),
                  0u)
            << ole::ToUtf8(text);
    }
}

} // namespace

namespace {

// A fatal failure is told in a box with no owner and the stop icon, after which the program
// ends with exit code -1; the text and caption by what failed.
TEST(ProgramDatabaseReporterTest, FatalFailuresStopWithTheirMessage) {
    using What = FatalDatabaseError::What;
    const adoce::Error full{adoce::ErrorKind::Full, 13, L"database or disk is full"};
    const struct {
        FatalDatabaseError error;
        const char* shown; // "caption|text", a regular expression
    } cases[] = {
        {{What::CreateFailed, L"/d/vadex.cdb", L"", full}, "Error\\|create database error"},
        {{What::CannotOpen, L"/d/vadex.cdb", L"", full},
         "Error\\|Lexora cannot open the database file /d/vadex.cdb: database or disk is full"},
        {{What::WrongFormat, L"/d/vadex.cdb", L"", {}}, "Ошибка\\|Неверный формат БД"},
        {{What::WrongVersion, L"/d/vadex.cdb", L"", {}}, "Ошибка\\|Неверная версия БД"},
        {{What::RowUnreachable, L"/d/vadex.cdb", L"select * from Pay where id_pay = 5", {}},
         "Error\\|select \\* from Pay where id_pay = 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EXIT(
            {
                win::test::AnswerMessageBoxes([](const win::test::MessageBoxSeen& box) {
                    std::fprintf(stderr, "owner=%p type=%u %s|%s\n", static_cast<void*>(box.owner),
                                 box.type, ole::ToUtf8(box.caption).c_str(),
                                 ole::ToUtf8(box.text).c_str());
                    return IDOK;
                });
                ProgramDatabaseReporter().Fatal(c.error);
            },
            ::testing::ExitedWithCode(255), std::string("owner=\\(nil\\) type=16 ") + c.shown);
    }
}

} // namespace
