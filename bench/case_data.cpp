// Case data at scale: one refill of the case list's data (a ClientList walk reading the
// listed columns and the payment status of every case) and the statistics over all cases,
// each against SQLite computing the same figures directly, at growing numbers of cases.
//
// Prints, per size, "refill-data-<cases>: ratio X (A ms vs B ms)" and the same for
// "statistics-<cases>", plus "refill-data-<cases>-memory: <peak> MiB": the peak resident
// memory of the process during one refill, which may not grow with the number of cases beyond
// the engine's bounded page cache. Both sides must give the same figures, or the program
// fails. Usage: bench_case_data [--quick | --cases N]
#include "bench/report.h"
#include "model/case_statistics.h"
#include "model/client_record.h"
#include "model/payment_text.h"
#include "platform/adoce/engine.h"
#include "storage/client_list.h"
#include "storage/database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPaysPerCase = 5;
constexpr int kActionsPerCase = 10;

// ---- building the database -----------------------------------------------------------------

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return statement;
}

void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        std::fprintf(stderr, "insert failed\n");
        std::exit(1);
    }
    sqlite3_reset(statement);
}

std::string RandomDate(std::mt19937& random) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2000 + static_cast<int>(random() % 11),
                  1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
    return text;
}

// Fills the file that Database created with cases of every arrangement and both currencies,
// each with its payments and actions, in one transaction.
void FillCases(const std::string& path, int cases) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    Exec(db, "pragma synchronous = off");
    Exec(db, "begin");
    sqlite3_stmt* client = Prepare(
        db, "insert into Client values (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, 0, ?8, ?8, 'court', "
            "'judge', 'note', ?9, ?10, ?11, 0, ?8, 0.25, 30, 0, ?8, 0, ?8)");
    sqlite3_stmt* pay = Prepare(db, "insert into Pay values (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* action =
        Prepare(db, "insert into WorkDay values (?1, ?2, ?3, 'Court hearing', ?4, ?5, '')");
    std::mt19937 random(20050115);
    int payId = 0;
    int actionId = 0;
    for (int id = 0; id < cases; ++id) {
        const std::string date = RandomDate(random);
        const std::string lname = "Lastname" + std::to_string(id);
        const int payType = id % 5;
        const double agreement = payType == 1 ? 500.0 + id % 7 * 100 : 20.0 + id % 13 * 2.5;
        sqlite3_bind_int(client, 1, id);
        sqlite3_bind_int(client, 2, id % 4 != 0);
        sqlite3_bind_text(client, 3, lname.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(client, 4, "Firstname", -1, SQLITE_STATIC);
        sqlite3_bind_text(client, 5, "Middlename", -1, SQLITE_STATIC);
        sqlite3_bind_text(client, 6, "A description of the case", -1, SQLITE_STATIC);
        sqlite3_bind_int(client, 7, id % 3 == 0);
        sqlite3_bind_text(client, 8, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(client, 9, payType);
        sqlite3_bind_int(client, 10, id % 2);
        sqlite3_bind_double(client, 11, agreement);
        Step(client);
        for (int i = 0; i < kPaysPerCase; ++i) {
            sqlite3_bind_int(pay, 1, payId++);
            sqlite3_bind_int(pay, 2, id);
            const std::string payDate = RandomDate(random);
            sqlite3_bind_text(pay, 3, payDate.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(pay, 4, i);
            sqlite3_bind_double(pay, 5, static_cast<double>(random() % 20000) / 100.0);
            sqlite3_bind_int(pay, 6, i == 0);
            Step(pay);
        }
        for (int i = 0; i < kActionsPerCase; ++i) {
            sqlite3_bind_int(action, 1, actionId++);
            sqlite3_bind_int(action, 2, id);
            const std::string actionDate = RandomDate(random);
            sqlite3_bind_text(action, 3, actionDate.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(action, 4, random() % 4 != 0);
            sqlite3_bind_int(action, 5, static_cast<int>(random() % 9));
            Step(action);
        }
    }
    const std::string counters = "update Uid set id_client = " + std::to_string(cases - 1) +
                                 ", id_pay = " + std::to_string(payId - 1) +
                                 ", id_workday = " + std::to_string(actionId - 1);
    Exec(db, counters.c_str());
    Exec(db, "commit");
    sqlite3_finalize(client);
    sqlite3_finalize(pay);
    sqlite3_finalize(action);
    sqlite3_close(db);
}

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

std::wstring Wide(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    std::wstring wide;
    if (!text)
        return wide;
    const std::string narrow = text;
    return ole::FromUtf8(narrow);
}

// The same figures in one query: each case's paid and due sums by correlated subqueries.
RefillData ReferenceRefill(sqlite3* db) {
    static const char* sql =
        "select c.date_case, c.juvenile, c.fname, c.lname, c.mname, c.act, c.status, "
        "c.pay_type, "
        " (select total(amount) from Pay p where p.id_client = c.id_client), "
        " case c.pay_type "
        "  when 1 then c.pay_agreement "
        "  when 2 then (select total(w.hours * c.pay_agreement) from WorkDay w "
        "               where w.id_client = c.id_client) "
        "  when 3 then c.pay_agreement * (select count(*) from WorkDay w "
        "                                where w.id_client = c.id_client) "
        "  else 0 end "
        "from Client c order by c.date_case";
    RefillData data;
    sqlite3_stmt* statement = Prepare(db, sql);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Dates as the program shows them: the short-date text of the stored date.
        int year = 0, month = 0, day = 0;
        ole::ParseShortDate(Wide(statement, 0), year, month, day);
        std::wstring texts = ole::FormatShortDate(year, month, day);
        const bool company = sqlite3_column_int(statement, 1) != 0;
        texts += Wide(statement, 2);
        texts += Wide(statement, 3);
        if (!company)
            texts += Wide(statement, 4);
        texts += Wide(statement, 5);
        texts += sqlite3_column_int(statement, 6) ? L"in work" : L"";
        const int payType = sqlite3_column_int(statement, 7);
        const double paid = std::round(sqlite3_column_double(statement, 8) * 100.0);
        const double due = std::round(sqlite3_column_double(statement, 9) * 100.0);
        LPCWSTR text = L"";
        if (payType == Gratuitous)
            text = L"gratuitous";
        else if (payType != MinimumWagePercent)
            text = PaymentStatusText(paid == 0     ? NotPaid
                                     : paid < due  ? PartiallyPaid
                                     : paid == due ? Paid
                                                   : Overpaid);
        ++data.payment[text];
        ++data.cases;
        data.textChars += static_cast<long>(texts.size());
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "reference refill: %d %s\n", rc, sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return data;
}

// ---- statistics ------------------------------------------------------------------------------

struct Figures {
    double values[8] = {};
    bool Near(const Figures& other) const {
        for (int i = 0; i < 8; ++i)
            if (std::fabs(values[i] - other.values[i]) > 1e-6 * (1 + std::fabs(values[i])))
                return false;
        return true;
    }
};

Figures OurStatistics(Database& db) {
    CaseStatistics s(&db);
    return {{double(s.case_count), double(s.company_count), s.usd_received, s.usd_due,
             s.usd_remaining, s.euro_received, s.euro_due, s.euro_remaining}};
}

double Scalar(sqlite3* db, const char* sql, int column = 0) {
    sqlite3_stmt* statement = Prepare(db, sql);
    const double value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, column) : 0.0;
    sqlite3_finalize(statement);
    return value;
}

Figures ReferenceStatistics(sqlite3* db) {
    Figures f;
    f.values[0] = Scalar(db, "select count(*) from Client");
    f.values[1] = Scalar(db, "select count(*) from Client where juvenile is true");
    double received[2] = {}, due[2] = {};
    for (int currency = 0; currency < 2; ++currency) {
        const std::string c = std::to_string(currency);
        received[currency] = Scalar(db, ("select total(p.amount) from Pay p join Client c on "
                                         "c.id_client = p.id_client where c.currency = " +
                                         c)
                                            .c_str());
        due[currency] =
            Scalar(db, ("select total(case c.pay_type when 3 then c.pay_agreement "
                        "when 2 then c.pay_agreement * w.hours "
                        "when 0 then c.mrot_percent * (select mrot from LawyerInfo) end) "
                        "from Client c join WorkDay w on w.id_client = c.id_client "
                        "where c.pay_type in (0, 2, 3) and c.currency = " +
                        c + (currency == 1 ? " and c.pay_type <> 0" : ""))
                           .c_str()) +
            Scalar(db, ("select total(pay_agreement) from Client where pay_type = 1 and "
                        "currency = " +
                        c)
                           .c_str());
    }
    f.values[2] = received[0];
    f.values[3] = due[0];
    f.values[4] = due[0] - received[0];
    f.values[5] = received[1];
    f.values[6] = due[1];
    f.values[7] = due[1] - received[1];
    return f;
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
        FillCases(path, cases);
        sqlite3* reference = nullptr;
        sqlite3_open_v2(path.c_str(), &reference, SQLITE_OPEN_READONLY, nullptr);
        // The same page cache as the program's own connection, so that neither side reads
        // more of the file than the other for want of memory.
        Exec(reference, "pragma cache_size = -16384");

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

        Figures mine, expected;
        const double statisticsMs = bench::MedianMs(repeats, [&] { mine = OurStatistics(db); });
        const double statisticsReferenceMs =
            bench::MedianMs(repeats, [&] { expected = ReferenceStatistics(reference); });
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
