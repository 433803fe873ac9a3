// The case list's find through the real window at 100,000 cases (5 payments and 10 actions
// each): the user types the last character of "77" into the find field, until the list has
// drawn its rows ("find-100000"), against a plain SQLite query finding the same cases with
// LIKE over the names and the case text, in date order. Before it, "find-first-100000": the
// first character typed after the list was filled, which reads what find looks in for every
// case, against the same query. Ours and the reference take turns round by round, each after
// a warm-up round. The window must show as many rows as the query finds, or the program fails.
// Then "sort-first-100000", a tap on the Client header after a refill, and "sort-100000", a
// second tap turning the order round, against SQLite ordering the ids by last name.
// Usage: bench_find [--quick | --cases N]   (--quick: 10,000 cases)
#include "app/case_list.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "platform/adoce/engine.h"
#include "platform/win/entry.h"
#include "platform/win/test_hook.h"
#include "ui/dialog_helpers.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// The ids of the cases whose names or case text hold the text, in date order.
int ReferenceFind(sqlite3* db, const char* text) {
    const std::string pattern = std::string("%") + text + "%";
    return ReferenceIds(db,
                        "select id_client from Client where lname like ?1 or fname like ?1 or "
                        "mname like ?1 or act like ?1 order by date_case",
                        pattern.c_str());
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
        // The first key after a refill reads what find looks in; each round starts afresh.
        bench::Rounds first;
        bench::Rounds typing;
        int expected = 0;
        for (int round = -1; round < rounds; ++round) {
            // Escape empties the field: the refill lists the cases in date order, unread.
            SendMessageW(list, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find"));
            win::test::PressKey(VK_ESCAPE);
            FillCaseList(list);
            win::test::ProcessEvents();
            const double firstMs = type(L"", L'7');
            const double firstReference = reference("7").first;
            const double ours = type(L"7", L'7');
            const auto [referenceMs, rows] = reference("77");
            expected = rows;
            if (round < 0)
                continue; // warm-up
            first.ours.push_back(firstMs);
            first.reference.push_back(firstReference);
            typing.ours.push_back(ours);
            typing.reference.push_back(referenceMs);
        }
        bench::Report("find-first-" + size, first);
        bench::Report("find-" + size, typing);
        const int shown = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        if (shown != expected) {
            std::fprintf(stderr, "find: the window shows %d rows, the query finds %d\n", shown,
                         expected);
            result = 1;
        }

        // A tap on the Client header after a refill, which reads what the order needs, then a
        // second tap, the other way round, against SQLite ordering the ids by last name.
        bench::Rounds firstSort;
        bench::Rounds turning;
        const auto tap = [&] {
            auto click = [&] { win::test::ClickListHeader(list, 1); };
            return bench::TimeMs(click);
        };
        const auto ordered = [&](const char* sql) {
            auto query = [&] { ReferenceIds(db, sql, nullptr); };
            return bench::TimeMs(query);
        };
        for (int round = -1; round < rounds; ++round) {
            win::test::ClickListHeader(list, 0); // the date order again: nothing read
            FillCaseList(list);
            win::test::ProcessEvents();
            const double firstMs = tap();
            const double firstReference =
                ordered("select id_client from Client order by lname, date_case");
            const double turnMs = tap();
            const double turnReference =
                ordered("select id_client from Client order by lname desc, date_case desc");
            if (round < 0)
                continue;
            firstSort.ours.push_back(firstMs);
            firstSort.reference.push_back(firstReference);
            turning.ours.push_back(turnMs);
            turning.reference.push_back(turnReference);
        }
        bench::Report("sort-first-" + size, firstSort);
        bench::Report("sort-" + size, turning);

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
