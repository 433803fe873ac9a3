// On a full file system the records tell the user which new row or value was not saved, and
// the program goes on.
#include "model/client_record.h"
#include "tests/model/case_data_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/short_busy_wait.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class UnsavedChanges : public CaseDataTest {
protected:
    std::string Path() { return folder_.File("vadex.cdb"); }
    std::string Log() { return folder_.File("told.log"); }
    // What the message boxes said since the last call.
    std::string Told() {
        std::string told;
        {
            std::ifstream in(Log());
            told.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::remove(Log().c_str());
        return told;
    }
    static std::string Locked(const std::string& what) {
        return "Not saved|" + what +
               " not saved in the database file: database is locked.\nAnother program is using "
               "the file: close it, then enter it again.\n";
    }
};

// A write the file refuses loses what the user entered only when it would have changed the
// field: a field written back as it is stored is not named, whatever its kind.
TEST_F(UnsavedChanges, ARefusedWriteIsToldOnlyWhenItWouldHaveChangedTheField) {
    SKIP_ON_SERVER("another program holds the file: a file's lock");
    const ShortBusyWait wait;
    const LONG id = AddCase(Daily, 100);
    struct Field {
        const char* name;
        std::function<void(ClientRecord&)> asStored;
        std::function<void(ClientRecord&)> changed;
    };
    const std::wstring today = Today();
    const Field fields[] = {
        {"status", [](ClientRecord& c) { c.set_status(true); },
         [](ClientRecord& c) { c.set_status(false); }},
        {"lname", [](ClientRecord& c) { c.set_lname(L""); },
         [](ClientRecord& c) { c.set_lname(L"Smith"); }},
        {"date_case", [&](ClientRecord& c) { c.set_date_case(today.c_str()); },
         [](ClientRecord& c) { c.set_date_case(L"2001-02-03"); }},
        {"pay_type", [](ClientRecord& c) { c.set_pay_type(Daily); },
         [](ClientRecord& c) { c.set_pay_type(Fixed); }},
        {"pay_agreement", [](ClientRecord& c) { c.set_pay_agreement(100); },
         [](ClientRecord& c) { c.set_pay_agreement(100.25); }},
    };
    const ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", Log());
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        ClientRecord client(db(), id);
        FileHolder holder(Path(), "begin immediate");
        field.asStored(client);
        EXPECT_EQ("", Told());
        field.changed(client);
        EXPECT_EQ(Locked("The field \"" + std::string(field.name) + "\" of Client " +
                         std::to_string(id) + " was"),
                  Told());
    }
}

// Under one report, every changed field the file refused is named once, in one message at the
// report's end; those written back as stored are not.
TEST_F(UnsavedChanges, OneReportNamesEveryChangedFieldOnce) {
    SKIP_ON_SERVER("another program holds the file: a file's lock");
    const ShortBusyWait wait;
    const LONG id = AddCase(Daily, 100);
    const ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", Log());
    ClientRecord client(db(), id);
    FileHolder holder(Path(), "begin immediate");
    {
        const UnsavedChangesReport report;
        client.set_status(true);
        client.set_lname(L"Smith");
        client.set_pay_type(Daily);
        client.set_pay_agreement(7.5);
        client.set_lname(L"Smyth");
        client.set_judge(L"Judge");
        EXPECT_EQ("", Told()) << "told before the report ended";
    }
    EXPECT_EQ(Locked("The fields \"lname\", \"pay_agreement\" and \"judge\" of Client " +
                     std::to_string(id) + " were"),
              Told());
    holder.Release();
    {
        const UnsavedChangesReport nothingRefused;
        client.set_lname(L"Smith");
    }
    EXPECT_EQ("", Told());
}

TEST_F(UnsavedChanges, NewRowsAndValuesOnAFullDiskAreReported) {
    SKIP_ON_SERVER("a full disk under the file");
    const LONG id = AddCase(Daily, 100);
    const std::string log = folder_.File("boxes.log");
    const pid_t child = fork();
    if (child == 0) {
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
        struct stat info;
        stat(folder_.File("vadex.cdb").c_str(), &info);
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = static_cast<rlim_t>(info.st_size) + 64 * 1024;
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::wstring note(199, L'x');
        for (int i = 0; i < 5000; ++i) {
            WorkDayRecord action(db(), id);
            action.set_note(note.c_str());
            std::ifstream seen(log);
            if (seen.peek() != std::ifstream::traits_type::eof())
                _exit(0); // a message came and the program went on
        }
        _exit(2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "nothing was reported";
    std::ifstream in(log);
    std::string first;
    std::getline(in, first);
    const bool newAction = first.find("Not saved|The new action was not saved") == 0;
    const bool note = first.find("Not saved|The field \"note\" of WorkDay") == 0;
    EXPECT_TRUE(newAction || note) << first;
    EXPECT_NE(first.find("disk is full"), std::string::npos) << first;
}

// New cases on a full disk (a file-size limit, which refuses a write past it as a full disk
// does): the case that does not fit is told as not saved because the disk is full, whichever
// of its writes met the limit: the journal of its id's transaction, or its row, when the file
// must grow.
TEST_F(UnsavedChanges, ANewCaseOnAFullDiskSaysTheDiskIsFull) {
    SKIP_ON_SERVER("a full disk under the file");
    struct stat info;
    ASSERT_EQ(0, stat(Path().c_str(), &info));
    const rlim_t size = static_cast<rlim_t>(info.st_size);
    for (const rlim_t limit : {rlim_t{1024}, rlim_t{4096}, size}) {
        SCOPED_TRACE(limit);
        std::remove(Log().c_str());
        const pid_t child = fork();
        if (child == 0) {
            setenv("LEXORA_TEST_MESSAGEBOX_LOG", Log().c_str(), 1);
            signal(SIGXFSZ, SIG_IGN);
            const rlimit sizes{limit, limit};
            setrlimit(RLIMIT_FSIZE, &sizes);
            for (int i = 0; i < 500; ++i)
                if (!ClientRecord(db()).Created())
                    _exit(0);
            _exit(2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "every case was saved";
        const std::string told = Told();
        EXPECT_EQ(0u, told.find("Not saved|The new case was not saved in the database file: "))
            << told;
        EXPECT_NE(std::string::npos, told.find("disk is full")) << told;
        EXPECT_NE(std::string::npos, told.find("Free some disk space")) << told;
    }
}
