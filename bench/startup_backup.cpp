// The first start of a day at 10,000 and 100,000 cases (5 payments and 10 actions each): the
// program's start until its case list has been drawn and the loop is idle, with the day's
// automatic backup due (no backup of the last day in backups/), against the same start with one
// written already. The backup waits until the list is drawn, so the two should take alike; it is
// then written while the list is shown, and its time is printed too. Ours and the reference take
// turns round by round after a warm-up round of each; prints "startup-backup-day-<cases>: ratio X
// (due vs not due) spread L-H" and "startup-backup-day-<cases>-backup: <ms>" (the backup
// after the drawing).
//
// Then the start with an order kept from the run before (the Client column: the run before
// kept its rows, which a start that finds the file as it was shows before reading any case's
// keys, and checks once they are read) against the same start in the date order, both with the
// day's backup written: "startup-kept-order-<cases>: ratio X (kept order vs date order) spread
// L-H".
//
// Every start must leave one automatic backup, or the program fails. Usage:
// bench_startup_backup [--quick | --cases N]
#include "app/backup_commands.h"
#include "app/case_list.h"
#include "app/case_list_resources.h"
#include "app/database_path.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "platform/adoce/engine.h"
#include "platform/files/settings.h"
#include "platform/win/entry.h"
#include "platform/win/idle_task.h"
#include "platform/win_test/test_hook.h"
#include "ui/resources.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<int> g_sizes = {10000, 100000};
fs::path g_home;

fs::path BackupsFolder() {
    return g_home / "Documents" / "backups";
}

int AutomaticBackups() {
    int count = 0;
    if (fs::is_directory(BackupsFolder()))
        for (const auto& entry : fs::directory_iterator(BackupsFolder()))
            count += entry.path().filename().string().rfind("vadex-auto-", 0) == 0;
    return count;
}

struct Start {
    double drawnMs = 0;  // until the case list was drawn and the loop idle
    double backupMs = 0; // the backup after that, where one was due
    bool backedUp = false;
    bool inKeptOrder = false; // the list showed the kept order
};

// The case list's order as the run before left it: the starts of each order have preferences of
// their own, as a user's run before in that order left them (the client order's with its rows).
void KeepOrder(int column) {
    setenv("XDG_CONFIG_HOME", (g_home / ("config-" + std::to_string(column))).c_str(), 1);
    win::WriteSettingInts({{L"caseList/sortColumn", column}, {L"caseList/sortDown", 0}});
}

constexpr int kClientColumn = 1;

// One start of the program, until the case list is drawn and idle; it then leaves by Exit.
Start StartOnce(bool backupDue, int keptColumn = 0) {
    KeepOrder(keptColumn);
    if (backupDue)
        fs::remove_all(BackupsFolder());
    adoce::Connection::CloseAll(); // a new process opens the file anew
    Start start;
    const auto begin = Clock::now();
    // Made before the program's own, so it runs first once the list is drawn.
    win::IdleTask drawn([&] {
        start.drawnMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    });
    win::test::OnNextDialog([&](HWND caseList) {
        start.inKeptOrder =
            win::test::ListSortArrow(GetDlgItem(caseList, IDC_CASE_LIST), keptColumn) == 1;
        SendMessageW(caseList, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    });
    WinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_SHOW);
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    start.backupMs = backupDue ? total - start.drawnMs : 0;
    start.backedUp = AutomaticBackups() == 1;
    return start;
}

int RunBenchmark(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int status = 0;
    for (const int cases : g_sizes) {
        WCHAR path[MAX_PATH];
        BuildDatabasePath(path);
        bench::CopyCases(cases, win::NativePath(path));
        const int rounds = cases >= 100000 ? 5 : 7;
        bench::Rounds result;
        std::vector<double> backups;
        for (int i = 0; i <= rounds; ++i) {
            const Start due = StartOnce(true);
            const Start notDue = StartOnce(false);
            if (!due.backedUp || !notDue.backedUp) {
                std::fprintf(stderr, "startup-backup-day-%d: a start left no backup\n", cases);
                status = 1;
            }
            if (i == 0)
                continue; // each side's warm-up
            result.ours.push_back(due.drawnMs);
            result.reference.push_back(notDue.drawnMs);
            backups.push_back(due.backupMs);
        }
        const std::string name = "startup-backup-day-" + std::to_string(cases);
        bench::Report(name, result);
        std::printf("%s-backup: %.1f ms after the list was drawn\n", name.c_str(),
                    bench::Median(backups));
        std::fflush(stdout);

        bench::Rounds keptOrder;
        for (int i = 0; i <= rounds; ++i) {
            const Start kept = StartOnce(false, kClientColumn);
            const Start dated = StartOnce(false);
            if (!kept.inKeptOrder || !dated.inKeptOrder) {
                std::fprintf(stderr, "startup-kept-order-%d: a start showed another order\n",
                             cases);
                status = 1;
            }
            if (i == 0)
                continue;
            keptOrder.ours.push_back(kept.drawnMs);
            keptOrder.reference.push_back(dated.drawnMs);
        }
        bench::Report("startup-kept-order-" + std::to_string(cases), keptOrder);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_sizes = bench::SizesFromArguments(argc, argv, g_sizes);
    // A home of its own: the documents folder, the preferences and the runtime folder.
    g_home =
        fs::temp_directory_path() / ("lexora-bench-startup-backup-" + std::to_string(getpid()));
    fs::create_directories(g_home / "run");
    fs::permissions(g_home / "run", fs::perms::owner_all);
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_home / "run").c_str(), 1);
    const int status = win::RunProgram(1, argv, RunBenchmark);
    std::error_code ignored;
    fs::remove_all(g_home, ignored);
    return status;
}
