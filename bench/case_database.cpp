/*
 * Makes data files of generated cases for the benchmarks and computes from them, by plain SQLite
 * queries, the rows and figures that the program's own results are compared with. CopyCases makes
 * the file of a given size once, through FillCases, keeps it and hands out copies.
 * ForEachReferenceCase and ReferenceCaseReader share one select and one row reader, so a case
 * reads the same through both. A statement that cannot be prepared, or a failed insert, ends the
 * process with exit code 1, so callers do not test for it.
 */
#include "bench/case_database.h"

#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace bench {

// For statements whose rows do not matter; it returns only on success.
void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
        std::exit(1);
    }
}

// The caller owns the statement and must finalize it before closing the database.
sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return statement;
}

// Opened read-only, so the reference cannot change the file the program has open beside it. A
// negative cache_size counts KiB, so -16384 is 16 MiB. The caller closes the connection.
sqlite3* OpenReference(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sqlite3_errmsg(db));
        std::exit(1);
    }
    // The same page cache as the program's own connection, so that neither side reads more
    // of the file than the other for want of memory.
    Exec(db, "pragma cache_size = -16384");
    return db;
}

namespace {

// For statements that return no rows. The reset makes the statement ready for the next row but
// keeps its bound values, so a parameter not bound again repeats the last one.
void Step(sqlite3_stmt* statement) {
    if (sqlite3_step(statement) != SQLITE_DONE) {
        std::fprintf(stderr, "insert failed\n");
        std::exit(1);
    }
    sqlite3_reset(statement);
}

// Years run from 2000 to 2010, and days stop at 28 so that the date exists in every month. Written
// year first with leading zeros, the texts sort in date order.
std::string RandomDate(std::mt19937& random) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 2000 + static_cast<int>(random() % 11),
                  1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
    return text;
}

// SQLite gives a null pointer for a null column, which becomes an empty text. Its buffer lasts
// only until the next step or reset, hence the copy.
std::wstring Wide(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? ole::FromUtf8(text) : std::wstring();
}

// The first column of the first row; no row, or a null in it, counts as 0.
double Scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = Prepare(db, sql.c_str());
    const double value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0.0;
    sqlite3_finalize(statement);
    return value;
}

} // namespace

// The tables must exist already and hold no rows with these ids, which are counted from 0;
// CopyCases has Database make them first.
void FillCases(const std::string& path, int cases) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    // Gives up durability for speed: after a crash the file may be damaged, but CopyCases renames
    // it into place only once it is complete.
    Exec(db, "pragma synchronous = off");
    // One transaction for all rows; otherwise each insert would be committed on its own, which is
    // far slower.
    Exec(db, "begin");
    // No columns are named, so the values must match Client's columns in number and order. The
    // case's one date, ?8, fills several of them.
    sqlite3_stmt* client = Prepare(
        db, "insert into Client values (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, 0, ?8, ?8, 'court', "
            "'judge', 'note', ?9, ?10, ?11, 0, ?8, 0.25, 30, 0, ?8, 0, ?8)");
    sqlite3_stmt* pay = Prepare(db, "insert into Pay values (?1, ?2, ?3, ?4, ?5, ?6)");
    sqlite3_stmt* action =
        Prepare(db, "insert into WorkDay values (?1, ?2, ?3, 'Court hearing', ?4, ?5, '')");
    // A fixed seed, so that runs of one build generate the same data.
    std::mt19937 random(20050115);
    int payId = 0;
    int actionId = 0;
    for (int id = 0; id < cases; ++id) {
        const std::string date = RandomDate(random);
        const std::string lname = "Lastname" + std::to_string(id);
        // The ids go round the five payment types, so each branch of the payment rules gets cases.
        // Id 6 has type 1 and an agreement of 500 + 6 * 100 = 1100; id 7 has type 2 and 20 + 7 *
        // 2.5 = 37.5.
        const int payType = id % 5;
        const double agreement = payType == 1 ? 500.0 + id % 7 * 100 : 20.0 + id % 13 * 2.5;
        sqlite3_bind_int(client, 1, id);
        sqlite3_bind_int(client, 2, id % 4 != 0);
        // SQLITE_TRANSIENT makes SQLite copy the text, as the string is gone after this pass; the
        // literals below live on and need no copy.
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
            // Payment ids run on across the cases, so they stay unique in the table.
            sqlite3_bind_int(pay, 1, payId++);
            sqlite3_bind_int(pay, 2, id);
            const std::string payDate = RandomDate(random);
            sqlite3_bind_text(pay, 3, payDate.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(pay, 4, i);
            // Whole cents from 0.00 to 199.99: a draw of 12345 gives 123.45.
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
    // The counters take the last id given out, not the next one: 1000 cases leave id_client at
    // 999.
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

void CopyCases(int cases, const std::string& path) {
    namespace fs = std::filesystem;
    // The link leads to the running program, so the kept files lie beside it whatever the current
    // folder is.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "bench-data";
    const fs::path kept = folder / ("cases-" + std::to_string(cases) + ".cdb");
    // Only the file's presence is tested. After a change to FillCases or to the tables, the kept
    // files must be deleted for it to show.
    if (!fs::exists(kept)) {
        fs::create_directories(folder);
        // Made under a name of its own and renamed, so that a run cut short leaves no half file.
        const fs::path making = kept.string() + "." + std::to_string(getpid());
        { Database database(ole::FromUtf8(making.string()).c_str()); }
        adoce::Connection::CloseAll(); // the engine keeps the file open otherwise
        FillCases(making.string(), cases);
        fs::rename(making, kept);
    }
    // As the program keeps a file once it has written to it: with the date order's index (also
    // in a file kept by an earlier run).
    sqlite3* db = nullptr;
    if (sqlite3_open(kept.c_str(), &db) != SQLITE_OK)
        std::exit(1);
    // Run on every call, so the statement has to succeed when the index is there already: Exec
    // would end the process otherwise.
    Exec(db, ole::ToUtf8(DateOrderIndex()).c_str());
    sqlite3_close(db);
    fs::create_directories(fs::path(path).parent_path());
    // The benchmark gets a copy, so what it writes does not reach the kept file or later runs.
    fs::copy_file(kept, path, fs::copy_options::overwrite_existing);
}

// A company shows at most ten characters of fname, then lname; a person shows as "Lastname7 F.
// M.". Without a first name the text is "Lastname7 " with its trailing space, which matters
// because rows are compared exactly.
std::wstring ReferenceCase::ClientText() const {
    if (company)
        return fname.substr(0, 10) + L' ' + lname;
    std::wstring text = lname + L' ';
    if (fname.empty())
        return text;
    text += fname[0];
    text += L". ";
    if (mname.empty())
        return text;
    text += mname[0];
    text += L'.';
    return text;
}

// The order of the tests decides: with nothing due and nothing paid a case is "not paid", not
// "paid". For example, 12345 cents of 50000 are "partiable paid". The words are compared letter by
// letter with the program's, so their spelling must stay equal to it.
std::wstring ReferenceCase::PaymentText() const {
    if (payType == 4)
        return L"gratuitous";
    if (payType == 0)
        return L"";
    if (paidCents == 0)
        return L"not paid";
    if (paidCents < dueCents)
        return L"partiable paid";
    return paidCents == dueCents ? L"paid" : L"overpaid";
}

namespace {

// A case's listed columns and its paid and due sums, by correlated subqueries.
constexpr char kReferenceColumns[] =
    "select c.id_client, c.date_case, c.juvenile, c.fname, c.lname, c.mname, c.act, "
    "c.status, c.pay_type, "
    " (select total(amount) from Pay p where p.id_client = c.id_client), "
    " case c.pay_type "
    "  when 1 then c.pay_agreement "
    "  when 2 then (select total(w.hours * c.pay_agreement) from WorkDay w "
    "               where w.id_client = c.id_client) "
    "  when 3 then c.pay_agreement * (select count(*) from WorkDay w "
    "                                where w.id_client = c.id_client) "
    "  else 0 end "
    "from Client c ";

// The column numbers follow the order of the select in kReferenceColumns; change both together.
void ReadReferenceCase(sqlite3_stmt* statement, ReferenceCase& row) {
    row.id = sqlite3_column_int(statement, 0);
    // Dates as the program shows them: the short-date text of the stored date.
    int year = 0, month = 0, day = 0;
    ole::ParseShortDate(Wide(statement, 1), year, month, day);
    row.date = ole::FormatShortDate(year, month, day);
    row.company = sqlite3_column_int(statement, 2) != 0;
    row.fname = Wide(statement, 3);
    row.lname = Wide(statement, 4);
    row.mname = Wide(statement, 5);
    row.act = Wide(statement, 6);
    row.inWork = sqlite3_column_int(statement, 7) != 0;
    row.payType = sqlite3_column_int(statement, 8);
    // Rounded to whole cents so that PaymentText can compare exactly: 0.1 + 0.2 is not quite 0.3
    // as a double, but both give 30. A case without payments has 0, as total never gives null.
    row.paidCents = std::round(sqlite3_column_double(statement, 9) * 100.0);
    row.dueCents = std::round(sqlite3_column_double(statement, 10) * 100.0);
}

} // namespace

// The select is compiled once and run again for each Read with another id.
ReferenceCaseReader::ReferenceCaseReader(sqlite3* db)
    : statement_(Prepare(db, (std::string(kReferenceColumns) + "where c.id_client = ?1").c_str())) {
}

// The reader must go before its connection is closed: sqlite3_close refuses while a statement is
// still open.
ReferenceCaseReader::~ReferenceCaseReader() {
    sqlite3_finalize(statement_);
}

ReferenceCase ReferenceCaseReader::Read(int id) {
    ReferenceCase row;
    sqlite3_bind_int(statement_, 1, id);
    // An id that is not found leaves the row with its default values.
    if (sqlite3_step(statement_) == SQLITE_ROW)
        ReadReferenceCase(statement_, row);
    // Ends the read, and with it the hold on the file; the next bind would fail on a statement not
    // reset.
    sqlite3_reset(statement_);
    return row;
}

// A negative rowCase visits the cases in date order; otherwise it is a place in that order counted
// from 0, so 0 gives the earliest case alone.
void ForEachReferenceCase(sqlite3* db, const std::function<void(const ReferenceCase&)>& visit,
                          int rowCase) {
    std::string sql = kReferenceColumns;
    // One case: found by its place in the order first, so that only its sums are computed.
    if (rowCase >= 0)
        sql += "where c.id_client = (select id_client from Client order by date_case limit 1 "
               "offset " +
               std::to_string(rowCase) + ")";
    else
        sql += "order by c.date_case";
    sqlite3_stmt* statement = Prepare(db, sql.c_str());
    ReferenceCase row;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ReadReferenceCase(statement, row);
        // The same row object is filled again for the next case, so visit must copy what it wants
        // to keep.
        visit(row);
    }
    // An error in mid-walk is only reported; the cases visited before it stay with the caller.
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "reference cases: %d %s\n", rc, sqlite3_errmsg(db));
    sqlite3_finalize(statement);
}

// The tolerance grows with the figure, and the added 1 keeps it above zero for small ones: about
// 0.000001 near 0 and about 1 near 1,000,000. It absorbs sums added up in a different order.
bool Figures::Near(const Figures& other) const {
    for (int i = 0; i < 8; ++i)
        if (std::fabs(values[i] - other.values[i]) > 1e-6 * (1 + std::fabs(values[i])))
            return false;
    return true;
}

// The figures must stand in the order the benchmark lists the program's: the two counts, then
// received, due and remaining for USD and the same for euro.
Figures ReferenceStatistics(sqlite3* db) {
    Figures f;
    f.values[0] = Scalar(db, "select count(*) from Client");
    // The column juvenile is the one ReadReferenceCase takes as the company mark.
    f.values[1] = Scalar(db, "select count(*) from Client where juvenile is true");
    double received[2] = {}, due[2] = {};
    // Currency 0 is USD and 1 is euro. Types 0, 2 and 3 are summed over the join with WorkDay,
    // once per action: type 3 at 50 with 4 actions is 200. Type 1 is due once per case, so it has
    // a query of its own; in the join 600 with 4 actions would become 2400. Type 4 is in neither.
    for (int currency = 0; currency < 2; ++currency) {
        const std::string c = std::to_string(currency);
        received[currency] = Scalar(db, "select total(p.amount) from Pay p join Client c on "
                                        "c.id_client = p.id_client where c.currency = " +
                                            c);
        // The minimum-wage arrangement is rated for USD cases only.
        due[currency] = Scalar(db, "select total(case c.pay_type when 3 then c.pay_agreement "
                                   "when 2 then c.pay_agreement * w.hours "
                                   "when 0 then c.mrot_percent * (select mrot from LawyerInfo) "
                                   "end) from Client c join WorkDay w on w.id_client = "
                                   "c.id_client where c.pay_type in (0, 2, 3) and c.currency = " +
                                       c + (currency == 1 ? " and c.pay_type <> 0" : "")) +
                        Scalar(db, "select total(pay_agreement) from Client where pay_type = 1 "
                                   "and currency = " +
                                       c);
    }
    f.values[2] = received[0];
    f.values[3] = due[0];
    // Negative when more was received than is due.
    f.values[4] = due[0] - received[0];
    f.values[5] = received[1];
    f.values[6] = due[1];
    f.values[7] = due[1] - received[1];
    return f;
}

} // namespace bench
