// A dialog's OK through the whole stack (a fresh RecordHandle per case writing five text
// columns of its Client row, each write committed at once) against the same writes as one
// reused SQLite update by key per column, committed as durably.
#include "bench/client_rows.h"
#include "bench/report.h"

#include <sqlite3.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 20;
// Paired by position with kColumnNames, so that both sides write the same columns; a column added
// here needs its name there, and the 5s below changed.
constexpr LONG kColumns[] = {2, 3, 4, 5, 14}; // lname, fname, mname, act, note
constexpr const char* kColumnNames[] = {"lname", "fname", "mname", "act", "note"};
constexpr int kWrites = kRows * 5;

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexora-bench-write-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "vadex.cdb").string();
    // Shared by both sides, so every pass writes a text the rows do not hold yet: the reference
    // warms up with 1, ours with 2, then ours writes 3 and the reference 4.
    int round = 0;
    {
        Database database(ole::FromUtf8(path).c_str());
        bench::FillClientRows(database, kRows);

        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "pragma synchronous = EXTRA", nullptr, nullptr, nullptr);
        // One statement per column, because a column name cannot be a bound parameter.
        sqlite3_stmt* updates[5] = {};
        for (int c = 0; c < 5; ++c)
            sqlite3_prepare_v2(
                db,
                (std::string("update Client set ") + kColumnNames[c] + " = ? where id_client = ?")
                    .c_str(),
                -1, &updates[c], nullptr);
        bench::Rounds rounds = bench::Alternate(
            5,
            [&] {
                const std::wstring text = L"Written in round " + std::to_wstring(++round);
                // One string serves all 100 writes of the pass and is freed after the last of
                // them.
                BSTR value = SysAllocString(text.c_str());
                for (int id = 0; id < kRows; ++id) {
                    bench::ClientRow row(&database, id);
                    for (LONG column : kColumns)
                        row.WriteText(column, value);
                }
                SysFreeString(value);
            },
            [&] {
                const std::string text = "Written in round " + std::to_string(++round);
                for (int id = 0; id < kRows; ++id) {
                    for (sqlite3_stmt* update : updates) {
                        // SQLITE_STATIC makes no copy, so text must stay alive and unchanged while
                        // the statement runs; it lives until the pass ends.
                        sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_STATIC);
                        sqlite3_bind_int(update, 2, id);
                        // No transaction is open, so each step commits its own update, 100 commits
                        // a pass.
                        sqlite3_step(update);
                        sqlite3_reset(update);
                    }
                }
            });
        // Per write.
        for (double& ms : rounds.ours)
            ms /= kWrites;
        for (double& ms : rounds.reference)
            ms /= kWrites;
        for (sqlite3_stmt* update : updates)
            sqlite3_finalize(update);
        sqlite3_close(db);
        bench::Report("row-write", rounds);
    }
    // The block above has ended, so the Database object is destroyed before its file is deleted.
    std::filesystem::remove_all(folder);
    return 0;
}
