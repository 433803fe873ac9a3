// One record's row statement through the whole stack (a fresh RecordHandle reading all 26
// columns of a Client row) against the same read through one reused SQLite statement.
#include "bench/client_rows.h"
#include "bench/report.h"

#include <sqlite3.h>

#include <cwchar>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr int kRows = 100;
constexpr int kReads = 20000;

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexora-bench-row-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "vadex.cdb").string();
    // Takes in what both sides read, so the reads have a visible result; the exit code is 0 only
    // if the sum ends above zero.
    double sink = 0;
    {
        Database database(ole::FromUtf8(path).c_str());
        bench::FillClientRows(database, kRows);

        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "select * from Client where id_client = ?", -1, &statement, nullptr);
        bench::Rounds rounds = bench::Alternate(
            5,
            [&] {
                // Goes round the ids 0 to 99, reading each 200 times per round; the reference
                // takes the same ids in the same order.
                for (int i = 0; i < kReads; ++i) {
                    bench::ClientRow row(&database, i % kRows);
                    sink += row.ReadAllColumns();
                }
            },
            [&] {
                for (int i = 0; i < kReads; ++i) {
                    sqlite3_bind_int(statement, 1, i % kRows);
                    // Text adds its length in bytes, anything else its value as a number, with
                    // NULL adding 0.
                    if (sqlite3_step(statement) == SQLITE_ROW)
                        for (int column = 0; column < 26; ++column)
                            sink += sqlite3_column_type(statement, column) == SQLITE_TEXT
                                        ? sqlite3_column_bytes(statement, column)
                                        : sqlite3_column_double(statement, column);
                    // After a step that stopped on a row the statement is still active and would
                    // refuse the next bind without this.
                    sqlite3_reset(statement);
                }
            });
        // Per read.
        for (double& ms : rounds.ours)
            ms /= kReads;
        // A reference round of 50 ms becomes 0.0025 ms here and is printed as 2.50 us.
        for (double& ms : rounds.reference)
            ms /= kReads;
        // Finalized first, because sqlite3_close refuses a connection that still has statements.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        bench::Report("row-read", rounds);
    }
    std::filesystem::remove_all(folder);
    return sink > 0 ? 0 : 1;
}
