// On a full file system the records tell the user which new row or value was not saved, and
// the program goes on.
#include "model/client_record.h"
#include "tests/model/case_data_fixture.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using UnsavedChanges = CaseDataTest;

TEST_F(UnsavedChanges, NewRowsAndValuesOnAFullDiskAreReported) {
    const LONG id = AddCase(Daily, 100);
    const std::string log = folder_.File("boxes.log");
    // The size limit and the ignored signal hold for a whole process, so they are set in a child
    // and cannot disturb later tests.
    const pid_t child = fork();
    if (child == 0) {
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", log.c_str(), 1);
        struct stat info;
        stat(folder_.File("vadex.cdb").c_str(), &info);
        // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error the records can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = static_cast<rlim_t>(info.st_size) + 64 * 1024;
        const rlimit limit{size, size};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::wstring note(199, L'x');
        // 5000 notes of 199 characters come to 995000 bytes, far beyond the 64 KB of room, so the
        // limit is certain to be reached.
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
    // Either the insert or the note's update may be the first to run out of room, so both messages
    // are accepted.
    const bool newAction = first.find("Not saved|The new action was not saved") == 0;
    const bool note = first.find("Not saved|The field \"note\" of WorkDay") == 0;
    EXPECT_TRUE(newAction || note) << first;
    EXPECT_NE(first.find("disk is full"), std::string::npos) << first;
}
