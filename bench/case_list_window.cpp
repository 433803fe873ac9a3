// The case list's refill through the real window: FillCaseList of 10,000 cases (5 payments
// and 10 actions each) into the list view of template 104, shown offscreen, against its
// data-only reference, the ClientList walk that reads the same fields and the payment status
// of every case. The difference is what the list view costs.
//
// Prints "refill-window-10000: ratio X (A ms vs B ms)". The rows the window shows must match
// the reference's, or the program fails. Usage: bench_case_list_window [--cases N]
#include "app/case_list.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "model/client_record.h"
#include "model/payment_text.h"
#include "platform/win/entry.h"
#include "platform/win/test_hook.h"
#include "storage/client_list.h"
#include "ui/dialog_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRepeats = 5;

int g_cases = 10000;

// What a refill shows, summed up so that the window and the reference can be compared.
struct Shown {
    long rows = 0;
    long textChars = 0;
    std::map<std::wstring, long> payment;
    bool operator==(const Shown&) const = default;
};

// The data-only reference: the walk the refill makes, reading the same fields and the
// payment status of every case, without a window.
Shown ReadCases() {
    Shown shown;
    ClientList cases(g_database);
    for (cases.Open(); !cases.IsEOF(); cases.MoveNext()) {
        ClientRecord* client = cases.Current();
        std::wstring texts = client->get_date_case();
        const bool company = client->get_juvenile();
        texts += client->get_lname();
        texts += client->get_fname()[0];
        if (!company)
            texts += client->get_mname()[0];
        texts += client->get_act();
        texts += client->get_status() ? L"in work" : L"";
        ++shown.payment[CasePaymentText(*client)];
        shown.textChars += static_cast<long>(texts.size());
        ++shown.rows;
    }
    cases.Close();
    return shown;
}

// The rows and the payment column as the window shows them.
Shown ReadWindow(HWND list) {
    Shown shown;
    shown.rows = static_cast<long>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < shown.rows; ++row)
        ++shown.payment[win::test::ListCellText(list, row, 4)];
    return shown;
}

int RunBenchmark(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    g_hInst = instance;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("lexora-bench-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "vadex.cdb").string();
    bool same = true;
    {
        Database database(ole::FromUtf8(path).c_str());
        g_database = &database;
        bench::FillCases(path, g_cases);

        // The case list as start-up shows it; its initialisation fills it once.
        HRSRC found = FindResourceW(g_hInst, MAKEINTRESOURCEW(IDD_CASE_LIST), RT_DIALOG);
        HWND window = CreateDialogIndirectParamW(
            g_hInst, static_cast<LPCDLGTEMPLATEW>(LoadResource(g_hInst, found)), nullptr,
            CaseListDialogProc, 0);
        win::test::ProcessEvents();
        HWND list = GetDlgItem(window, 1001);

        // A refill counts until the window has shown its rows.
        const double windowMs = bench::MedianMs(kRepeats, [&] {
            FillCaseList(list);
            win::test::ProcessEvents();
        });
        Shown expected;
        const double dataMs = bench::MedianMs(kRepeats, [&] { expected = ReadCases(); });
        bench::Report("refill-window-" + std::to_string(g_cases), windowMs, dataMs);

        const Shown shown = ReadWindow(list);
        if (shown.rows != expected.rows || shown.payment != expected.payment) {
            std::fprintf(stderr, "refill-window: the window shows %ld rows, the data %ld\n",
                         shown.rows, expected.rows);
            for (const auto& [text, count] : shown.payment)
                std::fprintf(stderr, "  window %ls: %ld\n", text.c_str(), count);
            for (const auto& [text, count] : expected.payment)
                std::fprintf(stderr, "  data %ls: %ld\n", text.c_str(), count);
            same = false;
        }
        DestroyWindow(window);
        g_database = nullptr;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 2 && std::string(argv[1]) == "--cases")
        g_cases = std::atoi(argv[2]);
    return win::RunProgram(1, argv, RunBenchmark);
}
