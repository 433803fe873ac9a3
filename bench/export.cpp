// File > Export... at 10,000 and 100,000 cases (5 payments and 10 actions each): the program's
// three CSV files (cases with their figures, payments, actions), made and written whole,
// against the sqlite3 shell writing the same rows with -csv (one process, three queries that
// join and sum in SQL). Ours and the reference take turns round by round after a warm-up
// round; prints "export-<cases>: ratio X (ours vs reference) spread L-H".
//
// Both sides must write as many lines, or the program fails. Usage: bench_export [--quick |
// --cases N]
#include "app/export_command.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/report.h"
#include "platform/adoce/engine.h"
#include "platform/files/atomic_file.h"
#include "platform/win/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int> g_sizes = {10000, 100000};

// A printf format: %1$s names the one folder argument, used three times, so a literal percent sign
// added here must be doubled. The subqueries keep one row per case, and total() gives 0 where
// sum() would give null; the joins give one row per payment or action.
constexpr char kReferenceQueries[] =
    ".headers on\n"
    ".mode csv\n"
    ".output '%1$s/cases.csv'\n"
    "select c.date_case, c.lname, c.fname, c.mname, c.juvenile, c.act, c.status, c.pay_type, "
    "c.currency, c.pay_agreement, c.mrot_percent, "
    "(select count(*) from WorkDay w where w.id_client = c.id_client and w.count), "
    "(select total(hours) from WorkDay w where w.id_client = c.id_client and w.count), "
    "(select total(amount) from Pay p where p.id_client = c.id_client), c.id_client "
    "from Client c order by c.date_case;\n"
    ".output '%1$s/payments.csv'\n"
    "select c.id_client, c.date_case, c.lname, c.fname, c.mname, c.act, p.pay_date, p.n, "
    "p.amount, c.currency, p.written_off from Client c join Pay p on p.id_client = c.id_client "
    "order by c.date_case, c.id_client, p.pay_date;\n"
    ".output '%1$s/actions.csv'\n"
    "select c.id_client, c.date_case, c.lname, c.fname, c.mname, c.act, w.workday_date, "
    "w.action, w.count, w.hours, w.note from Client c join WorkDay w on w.id_client = "
    "c.id_client order by c.date_case, c.id_client, w.workday_date;\n";

// Counts newline bytes, so a line break inside a quoted field counts too; a file that cannot be
// opened counts as 0.
long LinesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// Needs g_database set. The texts pair with the names by position, so a further text from the
// export needs a further name here. The lines are counted in the texts themselves, without reading
// the files back.
long OurExport(const std::string& folder) {
    const auto texts = CasesPaymentsAndActionsAsCsv(*g_database);
    const char* const names[] = {"/ours.csv", "/ours-payments.csv", "/ours-actions.csv"};
    long lines = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string failure;
        if (!win::WriteWholeFile(folder + names[i], texts[i].data(), texts[i].size(), failure)) {
            std::fprintf(stderr, "export: %s\n", failure.c_str());
            std::exit(1);
        }
        lines += static_cast<long>(std::count(texts[i].begin(), texts[i].end(), '\n'));
    }
    return lines;
}

long ReferenceExport(const std::string& folder, const std::string& data) {
    const std::string script = folder + "/reference.sql";
    {
        // Leaves room for the folder to be put in three times at up to 4096 bytes each.
        char text[sizeof kReferenceQueries + 3 * 4096];
        std::snprintf(text, sizeof text, kReferenceQueries, folder.c_str());
        // The temporary stream closes at the end of this statement, so the script is whole before
        // the shell reads it.
        std::ofstream(script) << text;
    }
    const std::string command = "sqlite3 '" + data + "' < '" + script + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "export: the sqlite3 shell failed\n");
        std::exit(1);
    }
    // Header lines count as well: 10,000 cases give 10,000 + 50,000 + 100,000 rows and 3 headers,
    // 160,003 lines when no field holds a line break.
    return LinesOf(folder + "/cases.csv") + LinesOf(folder + "/payments.csv") +
           LinesOf(folder + "/actions.csv");
}

int RunBenchmark(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("lexora-bench-export-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    int status = 0;
    for (const int cases : g_sizes) {
        const std::string data = (folder / "vadex.cdb").string();
        // Each size goes to the same path, so the previous round of the loop must have closed its
        // connections before this copy replaces the file.
        bench::CopyCases(cases, data);
        Database database(ole::FromUtf8(data).c_str());
        g_database = &database;
        long ours = 0, reference = 0;
        // Each call overwrites its count, so the comparison below sees the last round's lines.
        const bench::Rounds rounds = bench::Alternate(
            cases >= 100000 ? 3 : 5, [&] { ours = OurExport(folder.string()); },
            [&] { reference = ReferenceExport(folder.string(), data); });
        // Cleared while the database still exists, so the global never points to a destroyed
        // object.
        g_database = nullptr;
        adoce::Connection::CloseAll();
        if (ours != reference) {
            std::fprintf(stderr, "export-%d: ours wrote %ld lines, the reference %ld\n", cases,
                         ours, reference);
            // A mismatch fails the run at its end, but the times are still reported and the next
            // size still runs.
            status = 1;
        }
        bench::Report("export-" + std::to_string(cases), rounds);
    }
    std::filesystem::remove_all(folder);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a Qt platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_sizes = bench::SizesFromArguments(argc, argv, g_sizes);
    // The sizes are taken from the arguments first, as the program is given only its own name.
    return win::RunProgram(1, argv, RunBenchmark);
}
