// Killing the program, or cutting the power, in the middle of editing loses nothing that was
// done: a child process edits cases, payments, actions and the lawyer's particulars through the
// records and reports each finished write; it is killed with SIGKILL at a random moment, or
// loses power (every write and deletion not yet synced reaches the disk or not, in any order),
// and the file must then be sound and hold every reported value.
//
// LEXORA_CRASH_KILLS sets the number of kills and of power cuts (the full check runs 200 or
// more of each).
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "storage/database.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/power_cut_vfs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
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

// Edits without end, each write reported once it returned.
[[noreturn]] void EditForever(const std::wstring& path, int reports, int round) {
    Database database(path.c_str());
    for (int i = 0;; ++i) {
        const std::string tag = std::to_string(round) + "-" + std::to_string(i);
        ClientRecord client(&database);
        Report(reports, "client " + std::to_string(client.Id()));
        client.set_lname(ole::FromUtf8("Client " + tag).c_str());
        Report(reports, "lname " + std::to_string(client.Id()) + " Client " + tag);
        client.set_pay_agreement(i + 0.5);
        Report(reports,
               "agreement " + std::to_string(client.Id()) + " " + std::to_string(i) + ".5");
        PayRecord pay(&database, client.Id());
        pay.set_amount(i + 0.25);
        Report(reports, "amount " + std::to_string(pay.Id()) + " " + std::to_string(i) + ".25");
        WorkDayRecord action(&database, client.Id());
        action.set_hours(i);
        Report(reports, "hours " + std::to_string(action.Id()) + " " + std::to_string(i));
        LawyerInfoRecord lawyer(&database);
        lawyer.set_city(ole::FromUtf8("City " + tag).c_str());
        Report(reports, "city " + tag);
    }
}

// "City 12-7" as (12, 7): the order in which the cities were written.
std::pair<int, int> CityTag(const std::string& city) {
    int round = -1, index = -1;
    std::sscanf(city.c_str(), "City %d-%d", &round, &index);
    return {round, index};
}

enum class Cut { Kill, PowerLoss };

// Rounds of editing children, each ended by the cut at a random moment; then every reported
// value of every round must be in the file.
void EditAndCut(Cut cut, int rounds) {
    TempFolder folder;
    const std::string path = folder.File("vadex.cdb");
    const std::wstring widePath = ole::FromUtf8(path);
    std::mt19937 random(20261216);
    // A kill comes after a random number of reported writes and a random moment more, so
    // that it lands anywhere in a write, however fast the machine is; a power cut after a
    // random number of the file system's writes, syncs and deletions.
    std::uniform_int_distribution<int> writesBeforeKill(0, 30);
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    std::uniform_int_distribution<std::uint64_t> operationsBeforeCut(1, 600);
    std::map<std::string, std::string> expected; // "lname 5" -> value
    std::string lastCity;
    int reportedWrites = 0;

    for (int round = 0; round < rounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const std::uint64_t cutAfter = operationsBeforeCut(random);
        const std::uint32_t seed = random();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            if (cut == Cut::PowerLoss)
                InstallPowerCutVfs(cutAfter, seed);
            EditForever(widePath, pipeFds[1], round);
        }
        close(pipeFds[1]);
        std::string reports;
        char buffer[4096];
        if (cut == Cut::Kill) {
            const long wanted = writesBeforeKill(random);
            while (std::count(reports.begin(), reports.end(), '\n') < wanted) {
                const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                reports.append(buffer, static_cast<std::size_t>(n));
            }
            usleep(static_cast<useconds_t>(delayMicros(random)));
            kill(child, SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (cut == Cut::Kill)
            ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own in round " << round;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9)
                << "the child did not reach its power cut in round " << round;
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            reports.append(buffer, static_cast<std::size_t>(n));
        close(pipeFds[0]);
        std::istringstream lines(reports);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line.back() == '\r')
                continue;
            ++reportedWrites;
            const std::size_t space = line.find(' ');
            const std::string kind = line.substr(0, space);
            if (kind == "city") {
                lastCity = "City " + line.substr(space + 1);
            } else if (kind != "client") {
                const std::size_t second = line.find(' ', space + 1);
                expected[kind + " " + line.substr(space + 1, second - space - 1)] =
                    line.substr(second + 1);
            }
        }

        SCOPED_TRACE("after kill " + std::to_string(round));
        if (reportedWrites == 0)
            continue; // killed while the first start was still making the file
        ASSERT_EQ(QueryFile(path, "pragma integrity_check"), "ok");
        ASSERT_EQ(QueryFile(path, "select db_version from Uid"), "1");
        if (!lastCity.empty()) {
            // The city may be newer than the last one reported (its report was cut off), never
            // older.
            const std::string city = QueryFile(path, "select city from LawyerInfo");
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
        std::string want = value;
        if (kind == "agreement" || kind == "amount")
            want = value; // already printed with the same decimals
        EXPECT_EQ(QueryFile(path, sql), want) << key;
    }
    EXPECT_GT(reportedWrites, rounds) << "the children did too little to test anything";

    // The program itself opens the file without a message.
    setenv("LEXORA_TEST_MESSAGEBOX_LOG", "-", 1);
    EXPECT_EXIT(
        {
            Database database(widePath.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("LEXORA_TEST_MESSAGEBOX_LOG");
    std::printf("[ crash ] %d %s, %d reported writes, %zu values checked\n", rounds,
                cut == Cut::Kill ? "kills" : "power cuts", reportedWrites, expected.size());
}

} // namespace

TEST(CrashSafety, KilledWhileEditingLosesNothingReported) {
    EditAndCut(Cut::Kill, KillCount());
}

TEST(CrashSafety, PowerCutWhileEditingLosesNothingReported) {
    EditAndCut(Cut::PowerLoss, KillCount());
}
