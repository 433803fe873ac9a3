// The case list's find and order through the real window at 100,000 cases (5 payments and 10
// actions each), each against a plain SQLite query giving the same cases in the same run:
// - "find-100000": the user types the last character of "77" into the find field, until the
//   list has drawn its rows, against a query finding the same cases with LIKE over the names
//   and the case text, in date order.
// - "find-first-100000": the first character typed after a refill, once the list has been idle
//   a moment (it reads what find looks in ahead, in slices); "find-first-busy-100000": typed at
//   once after the refill, before anything was read ahead.
// - "sort-first-100000" and "sort-first-busy-100000": a tap on the Client header after a refill
//   (the same two ways), and "sort-100000": a second tap turning the order round, against SQLite
//   ordering the ids by last name.
// - "edit-sorted-100000": an edit of a case (a new last name) in a list sorted by client, from
//   Edit until the refill has drawn the rows in order, against SQLite ordering the ids by last
//   name.
// - "pay-sort-first-100000": a tap on the Pay header after an idle refill, once the user has
//   sorted by payment in the window (the list then reads every case's payment status ahead);
//   "pay-sort-first-busy-100000": the tap at once after a refill, which reads every case's
//   payment status (the texts wait for a find); both against SQLite ordering the ids by the sum of
//   their payments.
// Ours and the reference take turns round by round, each after a warm-up round. The window must
// show as many rows as the query finds, or the program fails.
// The first key and the first taps at once after a refill are also measured against the strong
// program (bench/strong_program.h), which shows the same query's ids in its lazy table model
// until drawn: "strong-find-first-busy-N", "strong-sort-first-busy-N" and
// "strong-pay-sort-first-busy-N" (its Pay order is the same sum of payments as the reference's).
// Usage: bench_find [--quick | --cases N]   (--quick: 10,000 cases)
#include "app/case_list.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "bench/strong_program.h"
#include "platform/adoce/engine.h"
#include "platform/win/entry.h"
#include "platform/win_test/test_hook.h"
#include "ui/dialog_helpers.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int g_cases = 100000;

// The ids a query finds, its ?1 bound to text when given.
int ReferenceIds(sqlite3* db, const char* sql, const char* text) {
    sqlite3_stmt* statement = bench::Prepare(db, sql);
    if (text)
        sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT);
    int found = 0;
    long sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += sqlite3_column_int(statement, 0);
        ++found;
    }
    sqlite3_finalize(statement);
    return sum >= 0 ? found : -1;
}

constexpr char kFind[] = "select id_client from Client where lname like ?1 or fname like ?1 or "
                         "mname like ?1 or act like ?1 order by date_case";

// The ids of the cases whose names or case text hold the text, in date order.
int ReferenceFind(sqlite3* db, const char* text) {
    const std::string pattern = std::string("%") + text + "%";
    return ReferenceIds(db, kFind, pattern.c_str());
}

// A user's pause after a refill: the loop runs idle long enough for the list to read ahead
// (about 6 ms per 1,000 cases on this machine, given four times that).
void Pause() {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(100 + g_cases / 40);
    while (std::chrono::steady_clock::now() < until) {
        win::test::ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int RunBenchmark(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    g_hInst = instance;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexora-bench-find-" + std::to_string(getpid()));
    const std::string path = (folder / "vadex.cdb").string();
    bench::CopyCases(g_cases, path);
    const std::string size = std::to_string(g_cases);
    const int rounds = g_cases >= 100000 ? 5 : 9;
    int result = 0;
    {
        Database database(ole::FromUtf8(path).c_str());
        g_database = &database;
        HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDD_CASE_LIST), RT_DIALOG);
        HWND window = CreateDialogIndirectParamW(
            g_hInst, static_cast<LPCDLGTEMPLATEW>(LoadResource(g_hInst, found)), nullptr,
            CaseListDialogProc, 0);
        win::test::ProcessEvents();
        HWND list = GetDlgItem(window, 1001);
        sqlite3* db = bench::OpenReference(path);
        bench::StrongList strong(db);
        // The strong program showing a statement's ids until drawn, timed.
        const auto strongShows = [&](const char* sql, const char* text = nullptr) {
            // Ours settles first: none of its idle work may run inside the strong program's
            // event processing.
            Pause();
            auto show = [&] { strong.Show(sql, text); };
            return bench::TimeMs(show);
        };
        std::vector<double> strongFind, strongSort, strongPaySort;

        // Types over the find field's text: untimed, what is there before; timed, the last key.
        const auto type = [&](const std::wstring& before, wchar_t last) {
            SendMessageW(list, LVM_SHOWFINDFIELD, FALSE, 0);
            SendMessageW(list, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find"));
            win::test::TypeKeys(before);
            win::test::ProcessEvents();
            auto key = [&] {
                win::test::TypeKeys(std::wstring(1, last));
                win::test::ProcessEvents();
            };
            return bench::TimeMs(key);
        };
        const auto reference = [&](const char* text) {
            int rows = 0;
            auto query = [&] { rows = ReferenceFind(db, text); };
            const double ms = bench::TimeMs(query);
            return std::pair{ms, rows};
        };
        // The first key after a refill, with and without a pause before it; each round starts
        // afresh. A wait cursor during a first key after a pause means the pause was too short.
        bench::Rounds first;
        bench::Rounds firstBusy;
        bench::Rounds typing;
        int expected = 0;
        int waitedAfterPause = 0;
        const auto refill = [&](bool pause) {
            // Escape empties the field: the refill lists the cases in date order.
            SendMessageW(list, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find"));
            win::test::PressKey(VK_ESCAPE);
            FillCaseList(list);
            win::test::ProcessEvents();
            if (pause)
                Pause();
        };
        for (int round = -1; round < rounds; ++round) {
            refill(false);
            const double busyMs = type(L"", L'7');
            const double busyReference = reference("7").first;
            const double busyStrong = strongShows(kFind, "%7%");
            refill(true);
            const int waits = win::test::WaitCursorsSet();
            const double firstMs = type(L"", L'7');
            waitedAfterPause += win::test::WaitCursorsSet() - waits;
            const double firstReference = reference("7").first;
            const double ours = type(L"7", L'7');
            const auto [referenceMs, rows] = reference("77");
            expected = rows;
            if (round < 0)
                continue; // warm-up
            firstBusy.ours.push_back(busyMs);
            firstBusy.reference.push_back(busyReference);
            strongFind.push_back(busyStrong);
            first.ours.push_back(firstMs);
            first.reference.push_back(firstReference);
            typing.ours.push_back(ours);
            typing.reference.push_back(referenceMs);
        }
        bench::Report("find-first-" + size, first);
        bench::Report("find-first-busy-" + size, firstBusy);
        bench::Report("find-" + size, typing);
        bench::Report("strong-find-first-busy-" + size, bench::Rounds{firstBusy.ours, strongFind});
        const int shown = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        if (shown != expected) {
            std::fprintf(stderr, "find: the window shows %d rows, the query finds %d\n", shown,
                         expected);
            result = 1;
        }

        // A tap on the Client header after a refill, which reads what the order needs unless
        // it was read ahead, then a second tap, the other way round, against SQLite ordering
        // the ids by last name; a tap on the Pay header after a paused refill.
        bench::Rounds firstSort;
        bench::Rounds firstSortBusy;
        bench::Rounds turning;
        bench::Rounds paySort;
        bench::Rounds paySortBusy;
        const auto tap = [&](int column) {
            auto click = [&] { win::test::ClickListHeader(list, column); };
            return bench::TimeMs(click);
        };
        const auto ordered = [&](const char* sql) {
            auto query = [&] { ReferenceIds(db, sql, nullptr); };
            return bench::TimeMs(query);
        };
        const auto dateOrder = [&](bool pause) {
            win::test::ClickListHeader(list, 0);        // the date order again: nothing read
            if (win::test::ListSortArrow(list, 0) != 1) // it was the date order turned round
                win::test::ClickListHeader(list, 0);
            FillCaseList(list);
            win::test::ProcessEvents();
            if (pause)
                Pause();
        };
        const char* byName = "select id_client from Client order by lname, date_case";
        // Every case shown: Escape empties the find field the typing left.
        SendMessageW(list, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find"));
        win::test::PressKey(VK_ESCAPE);
        win::test::ProcessEvents();
        for (int round = -1; round < rounds; ++round) {
            dateOrder(false);
            const double busyMs = tap(1);
            const double busyReference = ordered(byName);
            const double busyStrong = strongShows(byName);
            dateOrder(true);
            const int waits = win::test::WaitCursorsSet();
            const double firstMs = tap(1);
            waitedAfterPause += win::test::WaitCursorsSet() - waits;
            const double firstReference = ordered(byName);
            const double turnMs = tap(1);
            const double turnReference =
                ordered("select id_client from Client order by lname desc, date_case desc");
            const char* byPayment = "select id_client from Client order by (select sum(amount) "
                                    "from Pay where Pay.id_client = Client.id_client), date_case";
            dateOrder(false);
            const double payBusyMs = tap(4);
            const double payBusyReference = ordered(byPayment);
            const double payBusyStrong = strongShows(byPayment);
            dateOrder(true);
            const double payMs = tap(4);
            const double payReference = ordered(byPayment);
            if (round < 0)
                continue;
            firstSortBusy.ours.push_back(busyMs);
            firstSortBusy.reference.push_back(busyReference);
            strongSort.push_back(busyStrong);
            strongPaySort.push_back(payBusyStrong);
            firstSort.ours.push_back(firstMs);
            firstSort.reference.push_back(firstReference);
            turning.ours.push_back(turnMs);
            turning.reference.push_back(turnReference);
            paySort.ours.push_back(payMs);
            paySort.reference.push_back(payReference);
            paySortBusy.ours.push_back(payBusyMs);
            paySortBusy.reference.push_back(payBusyReference);
        }
        bench::Report("sort-first-" + size, firstSort);
        bench::Report("sort-first-busy-" + size, firstSortBusy);
        bench::Report("sort-" + size, turning);
        bench::Report("pay-sort-first-" + size, paySort);
        bench::Report("pay-sort-first-busy-" + size, paySortBusy);
        bench::Report("strong-sort-first-busy-" + size,
                      bench::Rounds{firstSortBusy.ours, strongSort});
        bench::Report("strong-pay-sort-first-busy-" + size,
                      bench::Rounds{paySortBusy.ours, strongPaySort});
        const int sorted = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        if (sorted != g_cases) {
            std::fprintf(stderr, "sort: the window shows %d rows of %d cases\n", sorted, g_cases);
            result = 1;
        }

        // A refill of a list sorted by client that the list's own commands did not cause (the
        // file changed from outside, a restore): every case's keys are read and sorted again,
        // until the rows are drawn in order; against the strong program showing the ids
        // ordered by last name.
        bench::Rounds refillSorted;
        dateOrder(false);
        win::test::ClickListHeader(list, 1);
        Pause();
        for (int round = -1; round < rounds; ++round) {
            auto refillSortedOnce = [&] {
                FillCaseList(list);
                win::test::ProcessEvents();
                UpdateWindow(list); // drawn now, whether or not the loop drew it already
            };
            const double ms = bench::TimeMs(refillSortedOnce);
            const double strongMs = strongShows(byName);
            Pause();
            if (round < 0)
                continue;
            refillSorted.ours.push_back(ms);
            refillSorted.reference.push_back(strongMs);
        }
        bench::Report("strong-refill-sorted-" + size, refillSorted);
        if (win::test::ListSortArrow(list, 1) != 1) {
            std::fprintf(stderr, "refill-sorted: the list is no longer sorted by client\n");
            result = 1;
        }

        // An edit in a list sorted by client: Edit on a row, a new last name, Done, until the
        // refill has put the rows in order again; against SQLite ordering the ids by last name.
        bench::Rounds editSorted;
        Pause();
        for (int round = -1; round < rounds; ++round) {
            const std::wstring name = L"Edited" + std::to_wstring(round + 1);
            win::test::ClickListRow(list, g_cases / 2);
            auto edit = [&] {
                win::test::OnNextDialog([&](HWND editor) {
                    win::test::ReplaceText(GetDlgItem(editor, 1005), name);
                    win::test::ClickDone(editor);
                });
                win::test::Click(GetDlgItem(window, IDC_EDIT));
                win::test::ProcessEvents();
            };
            const double ms = bench::TimeMs(edit);
            const double referenceMs = ordered(byName);
            Pause();
            if (round < 0)
                continue;
            editSorted.ours.push_back(ms);
            editSorted.reference.push_back(referenceMs);
        }
        bench::Report("edit-sorted-" + size, editSorted);

        if (waitedAfterPause > 0)
            std::fprintf(stderr, "find: %d first keys or taps after a pause still read\n",
                         waitedAfterPause);

        sqlite3_close(db);
        DestroyWindow(window);
        g_database = nullptr;
    }
    adoce::Connection::CloseAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The order chosen here is kept in preferences of the run's own, not the user's.
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("lexora-bench-config-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--quick")
        g_cases = 10000;
    else if (option == "--cases" && argc > 2)
        g_cases = std::atoi(argv[2]);
    const int status = win::RunProgram(1, argv, RunBenchmark);
    std::error_code ignored;
    std::filesystem::remove_all(config, ignored);
    return status;
}
