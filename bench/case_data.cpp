// Case data at scale: one refill of the case list's data (a ClientList walk reading the
// listed columns and the payment status of every case) and the statistics over all cases,
// each against SQLite computing the same figures directly, at growing numbers of cases.
//
// Prints, per size, "refill-data-<cases>: ratio X (A ms vs B ms)" and the same for
// "statistics-<cases>", plus "refill-data-<cases>-memory: <peak> MiB": the peak resident
// memory of the process during one refill, which may not grow with the number of cases beyond
// the engine's bounded page cache. Both sides must give the same figures, or the program
// fails. Usage: bench_case_data [--quick | --cases N]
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
#include <map>
#include <string>
#include <unistd.h>

namespace {

// ---- what a refill of the case list produces ---------------------------------------------

struct RefillData {
    long cases = 0;
    long textChars = 0;                   // all listed texts, to be sure both sides read them
    std::map<std::wstring, long> payment; // payment text -> cases
    bool operator==(const RefillData&) const = default;
};

RefillData OurRefill(Database& db) {
    RefillData data;
    ClientList list(&db);
    for (list.Open(); !list.IsEOF(); list.MoveNext()) {
        ClientRecord* client = list.Current();
        std::wstring texts = client->get_date_case();
        const bool company = client->get_juvenile();
        texts += client->get_fname();
        texts += client->get_lname();
        if (!company)
            texts += client->get_mname();
        texts += client->get_act();
        texts += client->get_status() ? L"in work" : L"";
        ++data.payment[CasePaymentText(*client)];
        ++data.cases;
        data.textChars += static_cast<long>(texts.size());
    }
    list.Close();
    return data;
}

// The same figures from SQLite's one query over all cases.
RefillData ReferenceRefill(sqlite3* db) {
    RefillData data;
    bench::ForEachReferenceCase(db, [&](const bench::ReferenceCase& row) {
        std::wstring texts = row.date + row.fname + row.lname;
        if (!row.company)
            texts += row.mname;
        texts += row.act;
        texts += row.inWork ? L"in work" : L"";
        ++data.payment[row.PaymentText()];
        ++data.cases;
        data.textChars += static_cast<long>(texts.size());
    });
    return data;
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
        Database db(ole::FromUtf8(path).c_str());
        bench::FillCases(path, cases);
        sqlite3* reference = bench::OpenReference(path);

        const std::string suffix = std::to_string(cases);
        RefillData ours, theirs;
        bench::ResetPeakMemory();
        ours = OurRefill(db);
        const double peak = bench::PeakMemoryMiB();
        const double oursMs = bench::MedianMs(repeats, [&] { ours = OurRefill(db); });
        const double referenceMs =
            bench::MedianMs(repeats, [&] { theirs = ReferenceRefill(reference); });
        bench::Report("refill-data-" + suffix, oursMs, referenceMs);
        bench::ReportMemory("refill-data-" + suffix, peak);
        if (!(ours == theirs)) {
            std::fprintf(
                stderr, "refill-data-%s: the figures differ: %ld/%ld cases, %ld/%ld chars\n",
                suffix.c_str(), ours.cases, theirs.cases, ours.textChars, theirs.textChars);
            for (const auto& [text, count] : ours.payment)
                std::fprintf(stderr, "  ours %ls: %ld\n", text.c_str(), count);
            for (const auto& [text, count] : theirs.payment)
                std::fprintf(stderr, "  reference %ls: %ld\n", text.c_str(), count);
            same = false;
        }

        bench::Figures mine, expected;
        const double statisticsMs = bench::MedianMs(repeats, [&] { mine = OurStatistics(db); });
        const double statisticsReferenceMs =
            bench::MedianMs(repeats, [&] { expected = bench::ReferenceStatistics(reference); });
        bench::Report("statistics-" + suffix, statisticsMs, statisticsReferenceMs);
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
