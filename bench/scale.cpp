// Scale and memory: what the user waits for at 1,000, 10,000 and 100,000 cases (5 payments and
// 10 actions each), through the real program, each next to a reference measured in the same
// run:
//
//   startup     WinMain until the case list is shown with its rows (the Database opening the
//               file, the case list's initialisation filling its list view) -- against SQLite
//               opening the file and computing every row's texts and payment sums in one
//               query, put into a plain Qt tree widget that is then shown;
//   refill      FillCaseList until the list view has shown its rows -- against the same query
//               refilling the plain tree widget;
//   editor      Edit on the case in the middle of the list until the client editor is
//               initialised and shown -- against SQLite reading that case (the row at that
//               place in date order, its payment sums and action counts) into a plain Qt
//               dialog with as many labels and fields;
//   statistics  the Statistics command until its dialog is shown -- against SQLite computing
//               the eight figures directly, shown in a plain Qt dialog with as many fields.
//
// Each size runs in fresh child processes, in a home folder of their own: one builds the
// database (a copy of the one kept in bench-data/), one measures the references' memory, one
// the program, so that each side's memory figures are its own. The times are all taken in
// the program's process, the reference's round and ours in turn, each side's first round a
// warm-up. Within a process, each operation's peak is the resident high-water mark, reset
// (after handing freed heap back to the system) just before the operation; "+X" is what the
// operation added to the memory resident before it, "SQLite +Y" how much of it the SQLite
// library held. The program must show the same rows and figures as SQLite computes, or the
// benchmark fails.
//
// Prints per operation and size: "scale-<op>-<cases>: ratio X (A ms vs B ms) spread L-H",
// "scale-<op>-<cases>-memory: P MiB (+X, SQLite +Y)" and the same for "...-reference-memory";
// at 100,000 cases also "startup-plain-100000: ratio ..." (the start-up against the plain
// program) and "startup-100000-memory: ours P MiB (+X, K KB per case), plain ...".
//
// The start-up and the refill are also measured against the strong program
// (bench/strong_program.h: a lazy table model over the ids in date order, the rows on screen
// read on demand by one prepared statement, in a QTableView of the same size), in the same
// rounds, each until drawn: "strong-startup-<cases>" and "strong-refill-<cases>".
// Usage: bench_scale [--quick | --cases N]   (--quick stops at 10,000 cases)
//
// The references are written with Qt and SQLite directly: they are what a plain program
// would do, which is what the system's layers are measured against.
#include "app/case_list.h"
#include "app/database_path.h"
#include "app/startup.h"
#include "bench/case_database.h"
#include "bench/plain_program.h"
#include "bench/report.h"
#include "bench/strong_program.h"
#include "model/case_statistics.h"
#include "platform/adoce/engine.h"
#include "platform/win/entry.h"
#include "platform/win_test/test_hook.h"
#include "ui/dialog_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

int g_cases = 0;
int g_rounds = 6;           // one warm-up round, then the timed ones
std::string g_databaseFile; // native path of the program's database
bool g_same = true;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    g_same = false;
}

double ResidentMiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %lf", &kib) == 1)
            break;
    if (status)
        std::fclose(status);
    return kib / 1024.0;
}

// Memory of one operation over its rounds: before each round, freed heap goes back to the
// system and the resident high-water mark is reset; when the round is done its peak is read.
// The highest peak counts, and the most a round added to what was resident before it, of
// which how much the SQLite library held (its page cache, its sorts).
class PeakMeter {
public:
    void Start() {
        malloc_trim(0);
        before_ = ResidentMiB();
        sqlite3_int64 current = 0, highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 1);
        sqliteBefore_ = static_cast<double>(current) / (1 << 20);
        bench::ResetPeakMemory();
    }
    void Stop() {
        const double peak = bench::PeakMemoryMiB();
        sqlite3_int64 current = 0, highest = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &current, &highest, 0);
        peak_ = std::max(peak_, peak);
        added_ = std::max(added_, peak - before_);
        sqliteAdded_ =
            std::max(sqliteAdded_, static_cast<double>(highest) / (1 << 20) - sqliteBefore_);
    }
    void Report(const std::string& name) const {
        std::printf("%s: %.1f MiB (+%.1f, SQLite +%.1f)\n", name.c_str(), peak_, added_,
                    sqliteAdded_);
        std::fflush(stdout);
    }
    double Peak() const { return peak_; }
    double Added() const { return added_; }

    // The figures handed from the reference's process to the program's, through a file in
    // the home folder.
    struct Saved {
        double peak = 0, added = 0;
    };
    void Save(const std::string& name) const {
        if (FILE* file = std::fopen(SavedFile(name).c_str(), "w")) {
            std::fprintf(file, "%f %f\n", peak_, added_);
            std::fclose(file);
        }
    }
    static Saved Load(const std::string& name) {
        Saved saved;
        FILE* file = std::fopen(SavedFile(name).c_str(), "r");
        if (!file || std::fscanf(file, "%lf %lf", &saved.peak, &saved.added) != 2)
            Fail("no reference memory figures");
        if (file)
            std::fclose(file);
        return saved;
    }

private:
    static std::string SavedFile(const std::string& name) {
        return std::string(std::getenv("HOME")) + "/" + name;
    }

    double before_ = 0;
    double sqliteBefore_ = 0;
    double peak_ = 0;
    double added_ = 0;
    double sqliteAdded_ = 0;
};

std::string Name(const char* operation) {
    return std::string("scale-") + operation + "-" + std::to_string(g_cases);
}

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// ---- The references ------------------------------------------------------------------------

// A plain dialog of labels and fields in two columns, shown.
class PlainDialog {
public:
    PlainDialog() : grid_(new QGridLayout(&dialog_)) {}
    void Field(const QString& label, QWidget* field) {
        grid_->addWidget(new QLabel(label), row_, 0);
        grid_->addWidget(field, row_++, 1);
    }
    void Text(const QString& label, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setMaxLength(69);
        Field(label, edit);
    }
    void Show() {
        dialog_.resize(480, 640);
        dialog_.show();
        QApplication::processEvents();
    }

private:
    QDialog dialog_;
    QGridLayout* grid_;
    int row_ = 0;
};

double ReferenceScalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = bench::Prepare(db, sql.c_str());
    const double value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0.0;
    sqlite3_finalize(statement);
    return value;
}

QDate ReferenceDate(sqlite3* db, const char* column, int id) {
    sqlite3_stmt* statement = bench::Prepare(
        db, (std::string("select ") + column + " from Client where id_client = ?1").c_str());
    sqlite3_bind_int(statement, 1, id);
    QDate date;
    if (sqlite3_step(statement) == SQLITE_ROW)
        date = QDate::fromString(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                 Qt::ISODate);
    sqlite3_finalize(statement);
    return date;
}

// The case at row of the date order, with its sums, counts and dates, in a plain dialog with
// the client editor's labels, fields and buttons.
std::wstring ReferenceEditor(sqlite3* db, int row, PlainDialog& dialog) {
    bench::ReferenceCase shown;
    bench::ForEachReferenceCase(
        db, [&](const bench::ReferenceCase& found) { shown = found; }, row);
    const std::string id = std::to_string(shown.id);
    const int actions = static_cast<int>(
        ReferenceScalar(db, "select count(*) from WorkDay where id_client = " + id));
    const int billable = static_cast<int>(
        ReferenceScalar(db, "select count(*) from WorkDay where count and id_client = " + id));
    auto* inWork = new QCheckBox("In work");
    inWork->setChecked(shown.inWork);
    dialog.Field("", inWork);
    dialog.Field("Date", new QDateEdit(ReferenceDate(db, "date_case", shown.id)));
    auto* company = new QCheckBox("Company");
    company->setChecked(shown.company);
    dialog.Field("", company);
    dialog.Text("Last name", Q(shown.lname));
    auto* first = new QComboBox;
    first->setEditable(true);
    first->setEditText(Q(shown.fname));
    dialog.Field("First name", first);
    dialog.Text("Middle name", Q(shown.mname));
    dialog.Text("Description", Q(shown.act));
    dialog.Field("Begun", new QDateEdit(ReferenceDate(db, "date_arrested", shown.id)));
    dialog.Field("Ended", new QDateEdit(ReferenceDate(db, "date_discharged", shown.id)));
    dialog.Text("Court", "court");
    dialog.Text("Judge", "judge");
    dialog.Text("Payment", Q(shown.PaymentText()));
    dialog.Field("", new QPushButton("..."));
    dialog.Text("Number of billable days / actions", QString("%1 / %2").arg(billable).arg(actions));
    dialog.Field("", new QPushButton("..."));
    dialog.Field("", new QPushButton("Contact data and note..."));
    dialog.Show();
    return shown.lname;
}

QString Money(double value) {
    return QString::asprintf("%.2f", value);
}

bench::Figures ReferenceStatisticsShown(sqlite3* db, PlainDialog& dialog) {
    const bench::Figures f = bench::ReferenceStatistics(db);
    const double* v = f.values;
    dialog.Text("Number of cases", QString::number(v[0]));
    dialog.Text("Number of persons", QString::number(v[0] - v[1]));
    dialog.Text("Number of companies ", QString::number(v[1]));
    dialog.Text("Money receipt ", Money(v[2]));
    dialog.Text("To be paid", Money(v[3]));
    dialog.Text("Still to be paid ", Money(v[4]));
    dialog.Text("Money receipt ", Money(v[5]));
    dialog.Text("To be paid", Money(v[6]));
    dialog.Text("Still to be paid ", Money(v[7]));
    dialog.Show();
    return f;
}

// Shows and drops a few widgets, so that neither side pays for the first use of the style and
// the fonts.
void WarmUp() {
    PlainDialog dialog;
    dialog.Text("Warm", "up");
    dialog.Field("", new QDateEdit);
    dialog.Field("", new QTreeWidget);
    dialog.Show();
}

// The reference's memory, measured in a process of its own, so that each side's figures are its
// own; its times are taken in the program's process, round by round in turn with ours.
void MeasureReferenceMemory() {
    sqlite3* db = nullptr;
    std::unique_ptr<bench::PlainList> list;
    {
        PeakMeter meter;
        for (int i = 0; i < g_rounds; ++i) {
            list.reset();
            sqlite3_close(db);
            meter.Start();
            db = bench::OpenReference(g_databaseFile);
            list = std::make_unique<bench::PlainList>();
            list->Fill(db);
            meter.Stop();
        }
        meter.Report(Name("startup") + "-reference-memory");
        meter.Save("startup-reference-memory");
    }
    {
        PeakMeter meter;
        for (int i = 0; i < g_rounds; ++i) {
            meter.Start();
            list->Fill(db);
            meter.Stop();
        }
        meter.Report(Name("refill") + "-reference-memory");
    }
    {
        PeakMeter meter;
        for (int i = 0; i < g_rounds; ++i) {
            PlainDialog dialog;
            meter.Start();
            ReferenceEditor(db, g_cases / 2, dialog);
            meter.Stop();
        }
        meter.Report(Name("editor") + "-reference-memory");
    }
    {
        PeakMeter meter;
        for (int i = 0; i < g_rounds; ++i) {
            PlainDialog dialog;
            meter.Start();
            ReferenceStatisticsShown(db, dialog);
            meter.Stop();
        }
        meter.Report(Name("statistics") + "-reference-memory");
    }
    list.reset();
    sqlite3_close(db);
}

int RunReference(HINSTANCE, HINSTANCE, LPWSTR, int) {
    WarmUp();
    MeasureReferenceMemory();
    return 0;
}

// ---- The program -----------------------------------------------------------------------------

// What the program showed, checked against SQLite once everything is measured.
struct Shown {
    std::wstring editorName;    // the editor's last name field
    std::wstring statistics[5]; // fields 1064, 1043, 1044, 1045, 1048
};
constexpr int kStatisticsFields[5] = {1064, 1043, 1044, 1045, 1048};

// The plain and the strong program's side of the comparisons, in the program's process.
struct Plain {
    sqlite3* db = nullptr;
    std::unique_ptr<bench::PlainList> list;
    std::unique_ptr<bench::StrongList> strong;
    std::vector<double> strongRefills;
};

// One round of the plain program's start-up: opening the file, its list filled and shown.
double PlainStartup() {
    const auto start = Clock::now();
    Plain plain;
    plain.db = bench::OpenReference(g_databaseFile);
    plain.list = std::make_unique<bench::PlainList>();
    plain.list->Fill(plain.db);
    const double ms = MsSince(start);
    plain.list.reset();
    sqlite3_close(plain.db);
    return ms;
}

// One round of the strong program's start-up: opening the file, its model filled and its
// view shown and drawn.
double StrongStartup() {
    const auto start = Clock::now();
    sqlite3* db = bench::OpenReference(g_databaseFile);
    auto list = std::make_unique<bench::StrongList>(db);
    const double ms = MsSince(start);
    list.reset();
    sqlite3_close(db);
    return ms;
}

// The same rounds of ours against the strong program's.
bench::Rounds AgainstStrong(const bench::Rounds& rounds, std::vector<double> strong) {
    return bench::Rounds{rounds.ours, std::move(strong)};
}

// Drops each side's first round, which warms up.
bench::Rounds Timed(bench::Rounds rounds) {
    if (rounds.ours.size() > 1 && rounds.reference.size() > 1) {
        rounds.ours.erase(rounds.ours.begin());
        rounds.reference.erase(rounds.reference.begin());
    }
    return rounds;
}

bench::Rounds MeasureRefill(HWND window, Plain& plain) {
    HWND list = GetDlgItem(window, 1001);
    bench::Rounds rounds;
    PeakMeter meter;
    for (int i = 0; i < g_rounds; ++i) {
        meter.Start();
        const auto start = Clock::now();
        FillCaseList(list);
        win::test::ProcessEvents();
        UpdateWindow(list); // drawn now, whether or not the loop drew it already
        rounds.ours.push_back(MsSince(start));
        meter.Stop();
        const auto plainStart = Clock::now();
        plain.list->Fill(plain.db);
        rounds.reference.push_back(MsSince(plainStart));
        const auto strongStart = Clock::now();
        plain.strong->Refill();
        plain.strongRefills.push_back(MsSince(strongStart));
    }
    meter.Report(Name("refill") + "-memory");
    return Timed(rounds);
}

// Edit on the middle row, as a double tap asks for it, until the editor has been shown.
bench::Rounds MeasureEditor(HWND window, Plain& plain, Shown& shown) {
    SelectListRow(GetDlgItem(window, 1001), g_cases / 2, true);
    win::test::ProcessEvents();
    bench::Rounds rounds;
    PeakMeter meter;
    for (int i = 0; i < g_rounds; ++i) {
        meter.Start();
        const auto start = Clock::now();
        win::test::OnNextDialog([&](HWND editor) {
            win::test::ProcessEvents();
            rounds.ours.push_back(MsSince(start));
            meter.Stop();
            shown.editorName = win::test::WindowText(GetDlgItem(editor, 1005));
            win::test::ClickDone(editor);
        });
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_EDIT, 0), 0);
        win::test::ProcessEvents();
        PlainDialog dialog;
        const auto plainStart = Clock::now();
        ReferenceEditor(plain.db, g_cases / 2, dialog);
        rounds.reference.push_back(MsSince(plainStart));
    }
    meter.Report(Name("editor") + "-memory");
    if (static_cast<int>(rounds.ours.size()) != g_rounds)
        Fail("the editor did not open");
    return Timed(rounds);
}

bench::Rounds MeasureStatistics(HWND window, Plain& plain, Shown& shown) {
    bench::Rounds rounds;
    PeakMeter meter;
    for (int i = 0; i < g_rounds; ++i) {
        meter.Start();
        const auto start = Clock::now();
        win::test::OnNextDialog([&](HWND dialog) {
            win::test::ProcessEvents();
            rounds.ours.push_back(MsSince(start));
            meter.Stop();
            for (int k = 0; k < 5; ++k)
                shown.statistics[k] =
                    win::test::WindowText(GetDlgItem(dialog, kStatisticsFields[k]));
            win::test::ClickDone(dialog);
        });
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_STATISTICS, 0), 0);
        win::test::ProcessEvents();
        PlainDialog dialog;
        const auto plainStart = Clock::now();
        ReferenceStatisticsShown(plain.db, dialog);
        rounds.reference.push_back(MsSince(plainStart));
    }
    meter.Report(Name("statistics") + "-memory");
    if (static_cast<int>(rounds.ours.size()) != g_rounds)
        Fail("the statistics did not open");
    return Timed(rounds);
}

// The strong program shows SQLite's rows too: as many, and the texts of those on screen.
void VerifyStrong(sqlite3* db, bench::StrongList& strong) {
    const bench::StrongModel& model = strong.Model();
    if (model.RowsRead() == 0)
        Fail("the strong program read no row to show");
    constexpr int kRowsChecked = 40; // more than a screen holds
    int row = 0;
    bench::ForEachReferenceCase(db, [&](const bench::ReferenceCase& expected) {
        if (row < kRowsChecked && row < model.rowCount()) {
            const QStringList texts = bench::PlainRowTexts(expected);
            for (int column = 0; column < 5; ++column) {
                const QString got =
                    model.data(model.index(row, column), Qt::DisplayRole).toString();
                if (got != texts[column])
                    Fail("strong program row " + std::to_string(row) + " column " +
                         std::to_string(column) + ": \"" + got.toStdString() + "\", SQLite \"" +
                         texts[column].toStdString() + "\"");
            }
        }
        ++row;
    });
    if (row != model.rowCount())
        Fail("the strong program shows " + std::to_string(model.rowCount()) + " rows, SQLite " +
             std::to_string(row));
}

// The case list's rows, the edited case and the statistics against SQLite's own figures.
void Verify(HWND window, const Shown& shown) {
    sqlite3* db = bench::OpenReference(g_databaseFile);
    HWND list = GetDlgItem(window, 1001);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    int row = 0;
    bench::ForEachReferenceCase(db, [&](const bench::ReferenceCase& expected) {
        const QStringList texts = bench::PlainRowTexts(expected);
        for (int column = 0; row < rows && column < 5; ++column)
            if (Q(win::test::ListCellText(list, row, column)) != texts[column])
                return Fail("row " + std::to_string(row) + " column " + std::to_string(column) +
                            ": \"" + Q(win::test::ListCellText(list, row, column)).toStdString() +
                            "\", SQLite \"" + texts[column].toStdString() + "\"");
        ++row;
    });
    if (row != rows)
        Fail("the case list shows " + std::to_string(rows) + " rows, SQLite " +
             std::to_string(row));

    std::wstring editorName;
    bench::ForEachReferenceCase(
        db, [&](const bench::ReferenceCase& found) { editorName = found.lname; }, g_cases / 2);
    if (shown.editorName != editorName)
        Fail("the editor shows " + Q(shown.editorName).toStdString() + ", SQLite " +
             Q(editorName).toStdString());

    const bench::Figures figures = bench::ReferenceStatistics(db);
    const double* v = figures.values;
    const QString expected[5] = {QString::number(v[0]), Money(v[2]), Money(v[3]), Money(v[5]),
                                 Money(v[6])};
    for (int k = 0; k < 5; ++k)
        if (Q(shown.statistics[k]) != expected[k])
            Fail("statistics field " + std::to_string(kStatisticsFields[k]) + " shows " +
                 Q(shown.statistics[k]).toStdString() + ", SQLite " + expected[k].toStdString());
    sqlite3_close(db);
}

void SetDatabaseFile() {
    WCHAR path[MAX_PATH];
    BuildDatabasePath(path);
    g_databaseFile = win::NativePath(path);
}

// The file as a first start makes it, filled with the cases.
int RunBuild(HINSTANCE, HINSTANCE, LPWSTR, int) {
    WCHAR path[MAX_PATH];
    BuildDatabasePath(path);
    bench::CopyCases(g_cases, win::NativePath(path));
    return 0;
}

// The real start-up, as many times as there are rounds: the last one then measures the
// refill, the editor and the statistics in the case list it shows, checks what was shown, and
// leaves with Exit.
int RunOurs(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
    WarmUp();
    bench::Rounds startup, refill, editor, statistics;
    std::vector<double> strongStartups, strongRefills;
    PeakMeter startupMeter;
    for (int i = 0; i < g_rounds; ++i) {
        startup.reference.push_back(PlainStartup());
        strongStartups.push_back(StrongStartup());
        // Each start opens the file anew, as a new process would.
        adoce::Connection::CloseAll();
        startupMeter.Start();
        const bool last = i + 1 == g_rounds;
        const auto start = Clock::now();
        win::test::OnNextDialog([&, last](HWND window) {
            win::test::ProcessEvents(); // until it has been drawn, as the reference
            startup.ours.push_back(MsSince(start));
            startupMeter.Stop();
            if (last) {
                startupMeter.Report(Name("startup") + "-memory");
                Shown shown;
                Plain plain;
                plain.db = bench::OpenReference(g_databaseFile);
                plain.list = std::make_unique<bench::PlainList>();
                plain.list->Fill(plain.db);
                plain.strong = std::make_unique<bench::StrongList>(plain.db);
                refill = MeasureRefill(window, plain);
                strongRefills = plain.strongRefills;
                VerifyStrong(plain.db, *plain.strong);
                editor = MeasureEditor(window, plain, shown);
                statistics = MeasureStatistics(window, plain, shown);
                plain.list.reset();
                plain.strong.reset();
                sqlite3_close(plain.db);
                Verify(window, shown);
            }
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
        });
        WinMain(instance, nullptr, commandLine, show);
    }
    if (static_cast<int>(startup.ours.size()) != g_rounds) {
        Fail("the case list did not start");
        return 1;
    }
    const bench::Rounds strongStartup = Timed(AgainstStrong(startup, strongStartups));
    startup = Timed(startup);
    bench::Report(Name("startup"), startup);
    bench::Report(Name("refill"), refill);
    const std::string size = std::to_string(g_cases);
    bench::Report("strong-startup-" + size, strongStartup);
    // The refill's rounds are ours already without the warm-up: so are the strong program's.
    strongRefills.erase(strongRefills.begin());
    bench::Report("strong-refill-" + size, AgainstStrong(refill, strongRefills));
    bench::Report(Name("editor"), editor);
    bench::Report(Name("statistics"), statistics);
    if (g_cases == 100000) {
        // The start-up against the plain program, and each side's memory for it.
        bench::Report("startup-plain-" + std::to_string(g_cases), startup);
        const PeakMeter::Saved plainMemory = PeakMeter::Load("startup-reference-memory");
        std::printf("startup-%d-memory: ours %.1f MiB (+%.1f, %.2f KB per case), plain %.1f MiB "
                    "(+%.1f, %.2f KB per case)\n",
                    g_cases, startupMeter.Peak(), startupMeter.Added(),
                    startupMeter.Added() * 1024.0 / g_cases, plainMemory.peak, plainMemory.added,
                    plainMemory.added * 1024.0 / g_cases);
        std::fflush(stdout);
    }
    return g_same ? 0 : 1;
}

// Runs this program again as one role of a size, with the home folder's environment.
int RunRole(const std::filesystem::path& home, int cases, const char* role) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const std::string size = std::to_string(cases);
        execl("/proc/self/exe", "bench_scale", "--child", size.c_str(), role,
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int RunSize(int cases) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() /
        ("lexora-bench-scale-" + std::to_string(getpid()) + "-" + std::to_string(cases));
    std::filesystem::create_directories(home / "run");
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    int status = RunRole(home, cases, "build");
    if (status == 0)
        status = RunRole(home, cases, "reference");
    if (status == 0)
        status = RunRole(home, cases, "program");
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    // A child measures in the home folder its parent made, never in the user's own.
    if (option == "--child" && argc > 3) {
        g_cases = std::atoi(argv[2]);
        g_rounds = g_cases >= 100000 ? 4 : 6;
        const std::string role = argv[3];
        SetDatabaseFile();
        char* args[] = {argv[0], nullptr};
        return win::RunProgram(1, args,
                               role == "build"       ? RunBuild
                               : role == "reference" ? RunReference
                                                     : RunOurs);
    }
    if (option == "--cases" && argc > 2)
        return RunSize(std::atoi(argv[2]));
    int status = 0;
    for (int cases : {1000, 10000, 100000}) {
        if (cases > 10000 && option == "--quick")
            break;
        status |= RunSize(cases);
    }
    return status;
}
