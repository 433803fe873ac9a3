// What the benchmarks over many cases share: a database of N cases of every arrangement, each
// with its payments and actions, written straight into the file; and SQLite computing the
// case list's rows and the statistics directly, as the references the program is measured
// against.
#pragma once

#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

constexpr int kPaysPerCase = 5;
constexpr int kActionsPerCase = 10;

// Runs a statement or prepares one; a failure ends the benchmark with the engine's message.
void Exec(sqlite3* db, const char* sql);
sqlite3_stmt* Prepare(sqlite3* db, const char* sql);
// A read-only connection with the same page cache as the program's own.
sqlite3* OpenReference(const std::string& path);

// Fills the file that Database created with cases of every arrangement, both currencies,
// persons and companies, in work or not, each with kPaysPerCase payments and
// kActionsPerCase actions, in one transaction. Ids run from 0 in the order of their making;
// the case dates are random, so the case list's date order jumps about the file.
void FillCases(const std::string& path, int cases);

// Puts a database of that many cases (as FillCases makes it, in a file Database created, with the
// date order's index the program's first write makes) at path. The file is made once and kept
// beside the benchmark programs (bench-data/), so that later runs copy it instead of writing
// 100,000 cases again. Called before any Database is opened: making the file closes the engine's
// connections.
void CopyCases(int cases, const std::string& path);

// One case as the reference reads it: the listed columns, and the paid and due sums of its
// payment status in cents.
struct ReferenceCase {
    int id = 0;
    std::wstring date; // the short-date text, as the program shows it
    bool company = false;
    std::wstring fname, lname, mname, act;
    bool inWork = false;
    int payType = 0;
    double paidCents = 0;
    double dueCents = 0;

    // The case list's client text: a company's first ten characters of its first field and
    // its name, a person's last name and initials.
    std::wstring ClientText() const;
    // Empty, "gratuitous" or the status text, as the case list shows it.
    std::wstring PaymentText() const;
};

// One case by its id, read by one prepared statement with the same columns and sums as the
// query below: what a program reading the rows on screen on demand does.
class ReferenceCaseReader {
public:
    explicit ReferenceCaseReader(sqlite3* db);
    ~ReferenceCaseReader();
    ReferenceCaseReader(const ReferenceCaseReader&) = delete;
    ReferenceCaseReader& operator=(const ReferenceCaseReader&) = delete;
    ReferenceCase Read(int id);

private:
    sqlite3_stmt* statement_;
};

// Every case in the case list's order (case date), from one query that sums each case's
// payments and amount due by correlated subqueries. rowCase, when given, limits the query to
// the case at that row of the order.
void ForEachReferenceCase(sqlite3* db, const std::function<void(const ReferenceCase&)>& visit,
                          int rowCase = -1);

// The eight figures of the statistics: cases, companies, then per currency received, due and
// remaining.
struct Figures {
    double values[8] = {};
    bool Near(const Figures& other) const;
};
Figures ReferenceStatistics(sqlite3* db);

} // namespace bench
