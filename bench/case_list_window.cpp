// The case list's refill through the real window: FillCaseList into the list view of template
// 104, shown offscreen, until the list has drawn its rows, at 10,000 and 100,000 cases (5
// payments and 10 actions each), against
//   - the plain program: SQLite's one query computing every row's texts and payment sums, put
//     into a plain Qt tree widget of the list's size ("refill-window-plain-<cases>");
//   - the data-only walk: the ClientList walk reading every case's row texts without a window
//     ("refill-window-<cases>").
// Ours and the reference take turns round by round, each after a warm-up round. Also prints
// "refill-growth-100000: ratio X (A ms vs B ms)": the window refill's time at 100,000 cases
// over its time at 10,000 (10 is linear growth).
//
// The window must show the plain program's rows, case by case and in order, or the program
// fails. Usage: bench_case_list_window [--quick | --cases N]
#include "app/case_list.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/plain_program.h"
#include "bench/report.h"
#include "model/client_record.h"
#include "platform/adoce/engine.h"
#include "platform/win/entry.h"
#include "platform/win_test/test_hook.h"
#include "storage/client_list.h"
#include "ui/dialog_helpers.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int> g_sizes = {10000, 100000};

// The data-only walk: the refill's ClientList walk with every case's row texts.
long ReadCases() {
    long chars = 0;
    ClientList cases(g_database);
    CaseRowTexts texts;
    for (cases.Open(); !cases.IsEOF(); cases.MoveNext()) {
        ReadCaseRow(*cases.Current(), texts);
        chars += static_cast<long>(texts.client.size() + texts.payment.size());
    }
    cases.Close();
    return chars;
}

// Every row of the window against the plain list's, in order.
bool SameRows(HWND list, QTreeWidget& plain) {
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (rows != plain.topLevelItemCount()) {
        std::fprintf(stderr, "refill-window: the window shows %d rows, the plain program %d\n",
                     rows, plain.topLevelItemCount());
        return false;
    }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 5; ++column) {
            const std::wstring shown = win::test::ListCellText(list, row, column);
            const std::wstring expected = plain.topLevelItem(row)->text(column).toStdWString();
            if (shown != expected) {
                std::fprintf(stderr,
                             "refill-window: row %d column %d shows \"%ls\", the plain "
                             "program \"%ls\"\n",
                             row, column, shown.c_str(), expected.c_str());
                return false;
            }
        }
    return true;
}

// The window's median refill time at this size; negative when the rows differ.
double RunSize(int cases) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("lexora-bench-window-" + std::to_string(getpid()) + "-" + std::to_string(cases));
    const std::string path = (folder / "vadex.cdb").string();
    bench::CopyCases(cases, path);
    const int rounds = cases >= 100000 ? 3 : 5;
    double windowMs = -1;
    {
        Database database(ole::FromUtf8(path).c_str());
        g_database = &database;

        // The case list as start-up shows it; its initialisation fills it once.
        HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDD_CASE_LIST), RT_DIALOG);
        HWND window = CreateDialogIndirectParamW(
            g_hInst, static_cast<LPCDLGTEMPLATEW>(LoadResource(g_hInst, found)), nullptr,
            CaseListDialogProc, 0);
        win::test::ProcessEvents();
        HWND list = GetDlgItem(window, 1001);
        RECT area{};
        GetClientRect(list, &area);

        sqlite3* db = bench::OpenReference(path);
        bench::PlainList plain(area.right - area.left, area.bottom - area.top);
        const auto refill = [&] {
            FillCaseList(list);
            win::test::ProcessEvents();
        };
        const std::string size = std::to_string(cases);
        const bench::Rounds plainRounds = bench::Alternate(rounds, refill, [&] { plain.Fill(db); });
        bench::Report("refill-window-plain-" + size, plainRounds);
        long chars = 0;
        const bench::Rounds dataRounds =
            bench::Alternate(rounds, refill, [&] { chars += ReadCases(); });
        bench::Report("refill-window-" + size, dataRounds);

        if (chars > 0 && SameRows(list, plain.Tree()))
            windowMs = plainRounds.OursMs();
        sqlite3_close(db);
        DestroyWindow(window);
        g_database = nullptr;
    }
    adoce::Connection::CloseAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return windowMs;
}

int RunBenchmark(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    g_hInst = instance;
    std::vector<double> times;
    for (int cases : g_sizes) {
        times.push_back(RunSize(cases));
        if (times.back() < 0)
            return 1;
    }
    if (g_sizes.size() == 2 && g_sizes[1] == 10 * g_sizes[0])
        bench::Report("refill-growth-" + std::to_string(g_sizes[1]), times[1], times[0]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_sizes = bench::SizesFromArguments(argc, argv, g_sizes);
    return win::RunProgram(1, argv, RunBenchmark);
}
