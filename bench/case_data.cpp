// Case data at scale: one refill of the case list's data (a ClientList walk reading the
// listed columns and the payment status of every case) and the statistics over all cases,
// each against SQLite computing the same figures directly, at growing numbers of cases.
//
// Ours and the reference take turns round by round. Prints, per size,
// "refill-data-<cases>: ratio X (A ms vs B ms) spread L-H" and the same for
// "statistics-<cases>", plus "refill-data-<cases>-memory: <peak> MiB": the peak resident
// memory of the process during one refill, which may not grow with the number of cases beyond
// the engine's bounded page cache. Both sides must give the same rows, case by case and in
// order, and the same statistics, or the program fails. Usage: bench_case_data [--quick | --cases
// N]
#include "app/case_list.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "model/case_statistics.h"
#include "model/client_record.h"
#include "model/payment_text.h"
#include "platform/adoce/engine.h"
#include "storage/client_list.h"
#include "storage/database.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// ---- what a refill of the case list produces ---------------------------------------------

// One listed case: its id and its row's five texts.
struct ListedCase {
    LONG id = 0;
    CaseRowTexts texts;
    bool operator==(const ListedCase& other) const {
        return id == other.id && texts.date == other.texts.date &&
               texts.client == other.texts.client && texts.act == other.texts.act &&
               texts.state == other.texts.state && texts.payment == other.texts.payment;
    }
};
using RefillData = std::vector<ListedCase>;

// The case list's refill without the window: the ClientList walk and every case's row texts.
RefillData OurRefill(Database& db) {
    RefillData data;
    ClientList list(&db);
    for (list.Open(); !list.IsEOF(); list.MoveNext()) {
        ClientRecord* client = list.Current();
        data.emplace_back();
        data.back().id = client->Id();
        ReadCaseRow(*client, data.back().texts);
    }
    list.Close();
    return data;
}

// The same rows from SQLite's one query over all cases.
RefillData ReferenceRefill(sqlite3* db) {
    RefillData data;
    bench::ForEachReferenceCase(db, [&](const bench::ReferenceCase& row) {
        data.push_back({row.id,
                        {row.date, row.ClientText(), row.act, row.inWork ? L"in work" : L"",
                         row.PaymentText()}});
    });
    return data;
}

// Case by case, in order; the first difference is named.
bool SameRows(const std::string& name, const RefillData& ours, const RefillData& reference) {
    for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
        if (ours[i] == reference[i])
            continue;
        const auto describe = [](const ListedCase& row) {
            const CaseRowTexts& t = row.texts;
            return std::to_wstring(row.id) + L" |" + t.date + L"|" + t.client + L"|" + t.act +
                   L"|" + t.state + L"|" + t.payment + L"|";
        };
        std::fprintf(stderr, "%s: row %zu differs: ours %ls, reference %ls\n", name.c_str(), i,
                     describe(ours[i]).c_str(), describe(reference[i]).c_str());
        return false;
    }
    if (ours.size() != reference.size()) {
        std::fprintf(stderr, "%s: %zu rows, the reference %zu\n", name.c_str(), ours.size(),
                     reference.size());
        return false;
    }
    return true;
}

// ---- statistics ------------------------------------------------------------------------------

bench::Figures OurStatistics(Database& db) {
    CaseStatistics s(&db);
    return {{double(s.case_count), double(s.company_count), s.usd_received, s.usd_due,
             s.usd_remaining, s.euro_received, s.euro_due, s.euro_remaining}};
}

// ---- measuring -------------------------------------------------------------------------------

bool RunSize(int cases, int repeats) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexora-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / ("cases-" + std::to_string(cases) + ".cdb")).string();
    bool same = true;
    {
        bench::CopyCases(cases, path);
        Database db(ole::FromUtf8(path).c_str());
        sqlite3* reference = bench::OpenReference(path);

        const std::string suffix = std::to_string(cases);
        RefillData ours, theirs;
        bench::ResetPeakMemory();
        ours = OurRefill(db);
        const double peak = bench::PeakMemoryMiB();
        const bench::Rounds refill = bench::Alternate(
            repeats, [&] { ours = OurRefill(db); }, [&] { theirs = ReferenceRefill(reference); });
        bench::Report("refill-data-" + suffix, refill);
        bench::ReportMemory("refill-data-" + suffix, peak);
        same = SameRows("refill-data-" + suffix, ours, theirs) && same;

        bench::Figures mine, expected;
        const bench::Rounds statistics = bench::Alternate(
            repeats, [&] { mine = OurStatistics(db); },
            [&] { expected = bench::ReferenceStatistics(reference); });
        bench::Report("statistics-" + suffix, statistics);
        if (!mine.Near(expected)) {
            std::fprintf(stderr, "statistics-%s: the figures differ\n", suffix.c_str());
            same = false;
        }
        sqlite3_close(reference);
    }
    // The engine keeps a file's connection, and its page cache, for the life of the process:
    // close it, so that the next size's memory is its own.
    adoce::Connection::CloseAll();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return same;
}

} // namespace

int main(int argc, char** argv) {
    // "--quick" stops at 10,000 cases; "--cases N" runs one size.
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--cases" && argc > 2)
        return RunSize(std::atoi(argv[2]), 3) ? 0 : 1;
    bool same = RunSize(1000, 5) && RunSize(10000, 5);
    if (option != "--quick")
        same = RunSize(100000, 3) && same;
    return same ? 0 : 1;
}
