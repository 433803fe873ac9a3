// Killing the program, or cutting the power, in the middle of editing loses nothing that was
// done: a child process edits cases, payments, actions and the lawyer's particulars through the
// records and reports each finished write; it is killed with SIGKILL at a random moment, or
// loses power (every write and deletion not yet synced reaches the disk or not, in any order),
// and the file must then be sound and hold every reported value. The same with two writers on
// the file at once, cut together; and a first start cut while it makes the file, after which the
// next start must make or open it without a message.
//
// LEXORA_CRASH_KILLS sets the number of kills and of power cuts while editing (the full check
// runs 200 or more of each); the runs with two writers take a sixth of it, of first starts a third.
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "storage/database.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/power_cut_vfs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int KillCount() {
    const char* text = std::getenv("LEXORA_CRASH_KILLS");
    return text ? std::max(1, std::atoi(text)) : 30;
}

void Report(int fd, const std::string& line) {
    const std::string out = line + "\n";
    if (write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        _exit(3);
}

// The size of the message box log this process writes, if any.
long BoxLogSize() {
    const char* log = std::getenv("LEXORA_TEST_MESSAGEBOX_LOG");
    struct stat info;
    return log && ::stat(log, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// Edits without end, each write reported once it returned; a write the program told the user it
// could not save (another writer kept the file busy too long) is reported as refused. Beside
// another writer it pauses up to pauseMicros after each write, as a person does: two writers
// that never pause starve each other's busy waits.
[[noreturn]] void EditForever(const std::wstring& path, int reports, int round,
                              int pauseMicros = 0) {
    Database database(path.c_str());
    long boxes = BoxLogSize();
    std::mt19937 random(static_cast<std::uint32_t>(getpid()));
    const auto done = [&](const std::string& line) {
        const long now = BoxLogSize();
        Report(reports, now == boxes ? line : "refused " + line);
        boxes = now;
        if (pauseMicros > 0)
            usleep(static_cast<useconds_t>(random() % static_cast<std::uint32_t>(pauseMicros)));
    };
    for (int i = 0;; ++i) {
        const std::string tag = std::to_string(round) + "-" + std::to_string(i);
        ClientRecord client(&database);
        done("client " + std::to_string(client.Id()));
        if (!client.Created())
            continue; // told, and nothing to edit: the user adds the case again
        client.set_lname(ole::FromUtf8("Client " + tag).c_str());
        done("lname " + std::to_string(client.Id()) + " Client " + tag);
        client.set_pay_agreement(i + 0.5);
        done("agreement " + std::to_string(client.Id()) + " " + std::to_string(i) + ".5");
        PayRecord pay(&database, client.Id());
        pay.set_amount(i + 0.25);
        done("amount " + std::to_string(pay.Id()) + " " + std::to_string(i) + ".25");
        WorkDayRecord action(&database, client.Id());
        action.set_hours(i);
        done("hours " + std::to_string(action.Id()) + " " + std::to_string(i));
        LawyerInfoRecord lawyer(&database);
        lawyer.set_city(ole::FromUtf8("City " + tag).c_str());
        done("city " + tag);
    }
}

// "City 12-7" as (12, 7): the order in which the cities were written.
std::pair<int, int> CityTag(const std::string& city) {
    int round = -1, index = -1;
    std::sscanf(city.c_str(), "City %d-%d", &round, &index);
    return {round, index};
}

enum class Cut { Kill, PowerLoss };

// When a round's cut comes: a kill after a random number of one writer's reported writes and a
// random moment more, so that it lands anywhere in a write however fast the machine is; a
// power cut after a random number of the file system's writes, syncs and deletions.
struct CutTiming {
    int reportsBeforeKill;             // at most
    int delayMicros;                   // at most
    std::uint64_t operationsBeforeCut; // at most
};
constexpr CutTiming kWhileEditing{30, 8000, 600};
// A first start makes the file in a few dozen operations and milliseconds.
constexpr CutTiming kWhileMakingTheFile{0, 200000, 60};

constexpr int kPauseBesideAnother = 20000;

// The power of the machine the writers share: mapped shared, so that it goes off for all.
volatile std::sig_atomic_t* SharedPowerSwitch() {
    static void* shared = mmap(nullptr, sizeof(std::sig_atomic_t), PROT_READ | PROT_WRITE,
                               MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return static_cast<volatile std::sig_atomic_t*>(shared);
}

// Starts writers editing the file at once (each with its own tag), cuts them all at one random
// moment, and answers what each reported.
std::vector<std::string> RunWritersUntilTheCut(const std::wstring& path, const TempFolder& folder,
                                               Cut cut, int writers, int tag,
                                               const CutTiming& timing, std::mt19937& random) {
    std::uniform_int_distribution<int> reportsBeforeKill(0, timing.reportsBeforeKill);
    std::uniform_int_distribution<int> delayMicros(0, timing.delayMicros);
    std::uniform_int_distribution<std::uint64_t> operationsBeforeCut(1, timing.operationsBeforeCut);
    volatile std::sig_atomic_t* powerOff = SharedPowerSwitch();
    *powerOff = 0;
    const std::string boxes = folder.File("boxes.log");
    std::remove(boxes.c_str());
    std::vector<pid_t> children;
    std::vector<int> pipes;
    for (int writer = 0; writer < writers; ++writer) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const std::uint64_t cutAfter = operationsBeforeCut(random);
        const std::uint32_t seed = random();
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            setenv("LEXORA_TEST_MESSAGEBOX_LOG", boxes.c_str(), 1);
            if (cut == Cut::PowerLoss) {
                InstallPowerCutVfs(cutAfter, seed, powerOff);
                MadeOutsideSqlite(ole::ToUtf8(path)); // by the engine, when it is missing
            }
            EditForever(path, pipeFds[1], tag + writer, writers > 1 ? kPauseBesideAnother : 0);
        }
        close(pipeFds[1]);
        children.push_back(child);
        pipes.push_back(pipeFds[0]);
    }
    std::vector<std::string> reports(static_cast<std::size_t>(writers));
    char buffer[4096];
    if (cut == Cut::Kill) {
        const long wanted = reportsBeforeKill(random);
        while (std::count(reports[0].begin(), reports[0].end(), '\n') < wanted) {
            const ssize_t n = read(pipes[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            reports[0].append(buffer, static_cast<std::size_t>(n));
        }
        usleep(static_cast<useconds_t>(delayMicros(random)));
        for (pid_t child : children)
            kill(child, SIGKILL);
    }
    for (std::size_t writer = 0; writer < children.size(); ++writer) {
        int status = 0;
        waitpid(children[writer], &status, 0);
        if (cut == Cut::Kill)
            EXPECT_TRUE(WIFSIGNALED(status))
                << "a writer ended on its own, status " << status << ": " << ReadAll(boxes);
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9)
                << "a writer did not reach the power cut";
        for (ssize_t n; (n = read(pipes[writer], buffer, sizeof buffer)) > 0;)
            reports[writer].append(buffer, static_cast<std::size_t>(n));
        close(pipes[writer]);
    }
    return reports;
}

// The program starts on the file as it is (in a process of its own: a failed start ends it),
// without a message, and finds it sound.
void NextStartOpensTheFileSilently(const std::wstring& path, const TempFolder& folder) {
    const std::string boxes = folder.File("next-start.log");
    std::remove(boxes.c_str());
    const pid_t child = fork();
    if (child == 0) {
        setenv("LEXORA_TEST_MESSAGEBOX_LOG", boxes.c_str(), 1);
        { Database database(path.c_str()); }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadAll(boxes), "");
}

// Rounds of editing writers, each ended by the cut at a random moment; then every reported
// value of every round must be in the file.
void EditAndCut(Cut cut, int rounds, int writers = 1) {
    TempFolder folder;
    const std::string path = folder.File("vadex.cdb");
    const std::wstring widePath = ole::FromUtf8(path);
    std::mt19937 random(20261216 + writers);
    std::map<std::string, std::string> expected; // "lname 5" -> value
    std::string lastCity;
    int reportedWrites = 0;
    int refusedWrites = 0;

    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::string> reports = RunWritersUntilTheCut(
            widePath, folder, cut, writers, round * writers, kWhileEditing, random);
        for (const std::string& writerReports : reports) {
            std::istringstream lines(writerReports);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.empty() || line.back() == '\r')
                    continue;
                const std::size_t space = line.find(' ');
                const std::string kind = line.substr(0, space);
                if (kind == "refused") {
                    // Told to the user, not done: the value that was to be written is not
                    // expected (the client's row may keep its earlier one).
                    ++refusedWrites;
                    std::istringstream refused(line.substr(space + 1));
                    std::string what, id;
                    refused >> what >> id;
                    expected.erase(what + " " + id);
                    continue;
                }
                ++reportedWrites;
                if (kind == "city") {
                    lastCity = "City " + line.substr(space + 1);
                } else if (kind != "client") {
                    const std::size_t second = line.find(' ', space + 1);
                    const std::string key = kind + " " + line.substr(space + 1, second - space - 1);
                    if (writers > 1) {
                        EXPECT_EQ(expected.count(key), 0u) << key << " written by two writers";
                    }
                    expected[key] = line.substr(second + 1);
                }
            }
        }

        SCOPED_TRACE("after cut " + std::to_string(round));
        // The program meets what the cut left beside the file first, as its next start would,
        // and decides whether a journal is the file's own; only then is the file read, as the
        // program left it.
        NextStartOpensTheFileSilently(widePath, folder);
        if (reportedWrites == 0)
            continue; // cut while the first start was still making the file
        ASSERT_EQ(QueryFileAsItIs(path, "pragma integrity_check"), "ok");
        ASSERT_EQ(QueryFileAsItIs(path, "select db_version from Uid"), "1");
        if (!lastCity.empty() && writers == 1) {
            // The city may be newer than the last one reported (its report was cut off), never
            // older. (Of two writers, either may have written last.)
            const std::string city = QueryFileAsItIs(path, "select city from LawyerInfo");
            EXPECT_GE(CityTag(city), CityTag(lastCity)) << city << " vs " << lastCity;
        }
    }

    // Every reported value of every round is in the file.
    for (const auto& [key, value] : expected) {
        const std::string kind = key.substr(0, key.find(' '));
        const std::string id = key.substr(key.find(' ') + 1);
        std::string sql;
        if (kind == "lname")
            sql = "select lname from Client where id_client = " + id;
        else if (kind == "agreement")
            sql = "select printf('%.1f', pay_agreement) from Client where id_client = " + id;
        else if (kind == "amount")
            sql = "select printf('%.2f', amount) from Pay where id_pay = " + id;
        else
            sql = "select hours from WorkDay where id_workday = " + id;
        EXPECT_EQ(QueryFileAsItIs(path, sql), value) << key; // printed with the same decimals
    }
    EXPECT_GT(reportedWrites, rounds) << "the writers did too little to test anything";
    NextStartOpensTheFileSilently(widePath, folder);
    std::printf("[ crash ] %d %s of %d writer(s), %d reported writes (%d more refused and told), "
                "%zu values checked\n",
                rounds, cut == Cut::Kill ? "kills" : "power cuts", writers, reportedWrites,
                refusedWrites, expected.size());
}

// First starts cut short, each on a folder of its own: the next start makes or opens the file
// without a message, and it is a whole new file (its schema, one lawyer row, one counter row).
void CutTheFirstStart(Cut cut, int rounds, int writers) {
    std::mt19937 random(20261217 + writers);
    int beforeAnyWrite = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("first start " + std::to_string(round));
        TempFolder folder;
        const std::string path = folder.File("vadex.cdb");
        const std::wstring widePath = ole::FromUtf8(path);
        const std::vector<std::string> reports =
            RunWritersUntilTheCut(widePath, folder, cut, writers, 0, kWhileMakingTheFile, random);
        if (std::all_of(reports.begin(), reports.end(),
                        [](const std::string& text) { return text.empty(); }))
            ++beforeAnyWrite;
        NextStartOpensTheFileSilently(widePath, folder);
        ASSERT_EQ(QueryFileAsItIs(path, "pragma integrity_check"), "ok");
        // The schema's tables and indexes; the date order's index and the history beside them
        // once a write made them.
        EXPECT_EQ(QueryFileAsItIs(path, "select count(*) from sqlite_master where name not in "
                                        "('Client_date_order', 'lexora_history')"),
                  "11");
        EXPECT_EQ(QueryFileAsItIs(path, "select count(*) || ' ' || min(db_version) from Uid"),
                  "1 1");
        EXPECT_EQ(QueryFileAsItIs(path, "select count(*) from LawyerInfo"), "1");
    }
    std::printf("[ crash ] %d %s of %d first start(s), %d before the first reported write\n",
                rounds, cut == Cut::Kill ? "kills" : "power cuts", writers, beforeAnyWrite);
}

} // namespace

TEST(CrashSafety, KilledWhileEditingLosesNothingReported) {
    EditAndCut(Cut::Kill, KillCount());
}

TEST(CrashSafety, PowerCutWhileEditingLosesNothingReported) {
    EditAndCut(Cut::PowerLoss, KillCount());
}

TEST(CrashSafety, TwoWritersKilledTogetherLoseNothingReported) {
    EditAndCut(Cut::Kill, KillCount() / 6 + 1, 2);
}

TEST(CrashSafety, PowerCutUnderTwoWritersLosesNothingReported) {
    EditAndCut(Cut::PowerLoss, KillCount() / 6 + 1, 2);
}

TEST(CrashSafety, FirstStartKilledLeavesAFileTheNextStartOpens) {
    CutTheFirstStart(Cut::Kill, KillCount() / 3 + 1, 1);
    CutTheFirstStart(Cut::Kill, KillCount() / 3 + 1, 2);
}

TEST(CrashSafety, FirstStartCutByPowerLossLeavesAFileTheNextStartOpens) {
    CutTheFirstStart(Cut::PowerLoss, KillCount() / 3 + 1, 1);
    CutTheFirstStart(Cut::PowerLoss, KillCount() / 3 + 1, 2);
}
