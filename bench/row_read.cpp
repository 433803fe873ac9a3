// One record's row statement through the whole stack (a fresh RecordHandle reading all 26
// columns of a Client row) against the same read through one reused SQLite statement.
#include "bench/report.h"
#include "storage/record_handle.h"

#include <sqlite3.h>

#include <cwchar>
#include <filesystem>
#include <unistd.h>

namespace {

// Reads cycle through the ids 0 to 99: read 250 takes row 50.
constexpr int kRows = 100;
constexpr int kReads = 20000;

class ClientRow : public RecordHandle {
public:
    ClientRow(Database* database, LONG id) : RecordHandle(database), id_(id) {}
    double ReadAllColumns() {
        double sum = 0;
        for (LONG ordinal = 0; ordinal < 26; ++ordinal) {
            const FieldValue value = ReadField(ordinal, L"Client", L"id_client", id_);
            // The sum only gives each read a visible result: the text "Lastname" adds its length
            // 8, any other type adds its type tag, not its value.
            sum += value.vt == VT_BSTR ? SysStringLen(value.bstrVal) : value.vt;
        }
        return sum;
    }

private:
    LONG id_;
};

// Inserts ids 0 to kRows - 1. The statement names no columns, so its 26 values must stay in the
// table's column order.
void FillClients(Database& database) {
    DbRecordset insert(database.Connection());
    for (int id = 0; id < kRows; ++id) {
        WCHAR statement[400];
        std::swprintf(statement, 400,
                      L"insert into Client values (%d, TRUE, \"Lastname\", \"First\", \"Middle\", "
                      L"\"A case about a contract\", FALSE, FALSE, \"2024-01-01\", FALSE, "
                      L"\"2024-01-01\", \"2024-01-01\", \"Court\", \"Judge\", \"Note\", 4, 0, 0, "
                      L"FALSE, \"2024-01-01\", \"0.25\", 30,  FALSE, \"2024-01-01\", FALSE, "
                      L"\"2024-01-01\")",
                      id);
        insert.Open(statement, adOpenForwardOnly, adLockReadOnly);
    }
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("lexora-bench-row-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "vadex.cdb").string();
    // Both sides add to this and the exit status depends on it, so the reads can't be optimised
    // away and a run that read nothing fails.
    double sink = 0;
    {
        Database database(ole::FromUtf8(path).c_str());
        FillClients(database);

        sqlite3* db = nullptr;
        // Opened after the fill, since a read-only open does not create a missing database.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        // Prepared once outside the timed work, so the reference pays for binding, stepping and
        // reading but not for parsing.
        sqlite3_prepare_v2(db, "select * from Client where id_client = ?", -1, &statement, nullptr);
        bench::Rounds rounds = bench::Alternate(
            5,
            [&] {
                for (int i = 0; i < kReads; ++i) {
                    ClientRow row(&database, i % kRows);
                    sink += row.ReadAllColumns();
                }
            },
            [&] {
                for (int i = 0; i < kReads; ++i) {
                    sqlite3_bind_int(statement, 1, i % kRows);
                    if (sqlite3_step(statement) == SQLITE_ROW)
                        for (int column = 0; column < 26; ++column)
                            sink += sqlite3_column_type(statement, column) == SQLITE_TEXT
                                        ? sqlite3_column_bytes(statement, column)
                                        : sqlite3_column_double(statement, column);
                    // SQLite refuses to bind a stepped statement until it is reset, so the next
                    // read needs this.
                    sqlite3_reset(statement);
                }
            });
        // Per read.
        for (double& ms : rounds.ours)
            ms /= kReads;
        for (double& ms : rounds.reference)
            ms /= kReads;
        // The statement goes first: sqlite3_close fails as busy while one is still open.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        // Dividing both sides leaves the ratio unchanged but affects the unit: a reference round
        // of 50 ms becomes 0.0025 ms per read, below 1 ms, and is printed as 2.50 us.
        bench::Report("row-read", rounds);
    }
    std::filesystem::remove_all(folder);
    return sink > 0 ? 0 : 1;
}
