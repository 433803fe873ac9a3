// A crafted file opened through the records and dialogs, OK pressed without touching anything:
// every stored value the dialogs were not meant to change must come out byte for byte as it
// went in. The input is a dialog choice followed by row edits, applied through SQLite to a
// copy of a sound seed file (see Decode below).
#include "tests/fuzz/targets.h"

#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "platform/adoce/engine.h"
#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "ui/action_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/lawyer_info_sheet.h"
#include "ui/notes_dialog.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"

#include <QApplication>
#include <sqlite3.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The dialogs an input can open ------------------------------------------------------------

enum DialogSet : unsigned {
    kEditor = 1,
    kNotes = 2,
    kPays = 4,
    kPayEntry = 8,
    kAction = 16,
    kLawyer = 32,
};

// The first input byte picks one of these; nested ones are opened from their parent's button.
struct Run {
    const char* name;
    unsigned dialogs;
};
const Run kRuns[] = {
    {"client editor", kEditor},
    {"client editor, then its Pays", kEditor | kPays},
    {"client editor, then its notes", kEditor | kNotes},
    {"Pays", kPays},
    {"pay entry", kPayEntry},
    {"action", kAction},
    {"notes", kNotes},
    {"lawyer sheet", kLawyer},
};

// ---- Stored values
// --------------------------------------------------------------------------------

struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // text or blob

    bool operator==(const Cell& other) const {
        return type == other.type && integer == other.integer &&
               std::memcmp(&real, &other.real, sizeof real) == 0 && bytes == other.bytes;
    }
};

std::string Describe(const Cell& cell) {
    char text[64];
    switch (cell.type) {
    case SQLITE_INTEGER:
        return "integer " + std::to_string(cell.integer);
    case SQLITE_FLOAT:
        std::snprintf(text, sizeof text, "real %.17g", cell.real);
        return text;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        std::string shown = cell.type == SQLITE_TEXT ? "text '" : "blob '";
        for (unsigned char c : cell.bytes.substr(0, 80)) {
            if (c >= 0x20 && c < 0x7f) {
                shown += static_cast<char>(c);
            } else {
                std::snprintf(text, sizeof text, "\\x%02x", c);
                shown += text;
            }
        }
        return shown + (cell.bytes.size() > 80 ? "...' (" : "' (") +
               std::to_string(cell.bytes.size()) + " bytes)";
    }
    default:
        return "NULL";
    }
}

struct Table {
    std::vector<std::string> columns;
    std::map<sqlite3_int64, std::vector<Cell>> rows; // by rowid
};
using Snapshot = std::map<std::string, Table>;

const char* const kTables[] = {"Client", "Pay", "WorkDay", "LawyerInfo", "Uid"};

Snapshot Take(sqlite3* db) {
    Snapshot snapshot;
    for (const char* name : kTables) {
        Table& table = snapshot[name];
        sqlite3_stmt* statement = nullptr;
        const std::string sql = std::string("select rowid, * from ") + name;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        for (int i = 1; i < sqlite3_column_count(statement); ++i)
            table.columns.emplace_back(sqlite3_column_name(statement, i));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int i = 1; i < sqlite3_column_count(statement); ++i) {
                Cell cell;
                cell.type = sqlite3_column_type(statement, i);
                if (cell.type == SQLITE_INTEGER)
                    cell.integer = sqlite3_column_int64(statement, i);
                else if (cell.type == SQLITE_FLOAT)
                    cell.real = sqlite3_column_double(statement, i);
                else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB)
                    cell.bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, i)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
                row.push_back(std::move(cell));
            }
            table.rows[sqlite3_column_int64(statement, 0)] = std::move(row);
        }
        sqlite3_finalize(statement);
    }
    return snapshot;
}

// ---- What OK writes by design
// ----------------------------------------------------------------------
//
// The only differences an untouched OK may leave, each the value a field shows written back in
// the column's own form, with nothing of the stored value lost:
//  - a flag (check box, or a date picker's check box) stored as a number, as 0 or 1 by whether
//    it is non-zero;
//  - a date the picker shows, as its ISO text (the same date, from another form of it);
//  - a text stored as a blob, as text of the same bytes;
//  - the fee of the minimum-wage arrangement, replaced by the whole percent its field shows;
//  - a missing LawyerInfo row, made as a new file has it.
// Everything else the dialogs write (texts, numbers, money, codes, and every value they cannot
// show as it is) must come back exactly as stored.
enum class Written { Flag, Date, Text, Fee };

struct WrittenColumn {
    const char* table;
    const char* column;
    unsigned dialogs;
    Written how;
};

// clang-format off
const WrittenColumn kWrittenByOk[] = {
    {"Client", "status",           kEditor,   Written::Flag},
    {"Client", "lname",            kEditor,   Written::Text},
    {"Client", "fname",            kEditor,   Written::Text},
    {"Client", "mname",            kEditor,   Written::Text},
    {"Client", "act",              kEditor,   Written::Text},
    {"Client", "juvenile",         kEditor,   Written::Flag},
    {"Client", "arrested",         kEditor,   Written::Flag},
    {"Client", "date_arrested",    kEditor,   Written::Date},
    {"Client", "discharged",       kEditor,   Written::Flag},
    {"Client", "date_discharged",  kEditor,   Written::Date},
    {"Client", "date_case",        kEditor,   Written::Date},
    {"Client", "investigator",     kEditor,   Written::Text},
    {"Client", "judge",            kEditor,   Written::Text},
    {"Client", "note",             kNotes,    Written::Text},
    {"Client", "pay_agreement",    kPays,     Written::Fee},
    {"Client", "pay_notice_pass",  kPays,     Written::Flag},
    {"Client", "date_pay_notice",  kPays,     Written::Date},
    {"Client", "pay_decree_pass",  kPays,     Written::Flag},
    {"Client", "date_pay_decree",  kPays,     Written::Date},
    {"Client", "pay_college",      kPays,     Written::Flag},
    {"Client", "date_pay_college", kPays,     Written::Date},
    {"Pay",    "pay_date",         kPayEntry, Written::Date},
    {"Pay",    "written_off",      kPayEntry, Written::Flag},
    {"WorkDay", "workday_date",    kAction,   Written::Date},
    {"WorkDay", "action",          kAction,   Written::Text},
    {"WorkDay", "count",           kAction,   Written::Flag},
    {"WorkDay", "note",            kAction,   Written::Text},
    {"LawyerInfo", "lname",        kLawyer,   Written::Text},
    {"LawyerInfo", "fname",        kLawyer,   Written::Text},
    {"LawyerInfo", "mname",        kLawyer,   Written::Text},
    {"LawyerInfo", "certificate",  kLawyer,   Written::Text},
    {"LawyerInfo", "reg_n",        kLawyer,   Written::Text},
    {"LawyerInfo", "the_bar",      kLawyer,   Written::Text},
    {"LawyerInfo", "countr",       kLawyer,   Written::Text},
    {"LawyerInfo", "state",        kLawyer,   Written::Text},
    {"LawyerInfo", "region",       kLawyer,   Written::Text},
    {"LawyerInfo", "city",         kLawyer,   Written::Text},
    {"LawyerInfo", "street",       kLawyer,   Written::Text},
    {"LawyerInfo", "house",        kLawyer,   Written::Text},
    {"LawyerInfo", "build",        kLawyer,   Written::Text},
    {"LawyerInfo", "flat",         kLawyer,   Written::Text},
    {"LawyerInfo", "home_phone",   kLawyer,   Written::Text},
    {"LawyerInfo", "work_phone",   kLawyer,   Written::Text},
};
// clang-format on

bool IsInteger(const Cell& cell, sqlite3_int64 value) {
    return cell.type == SQLITE_INTEGER && cell.integer == value;
}

// The text form in which the database component hands a value that is not its column's kind.
std::string AsText(const Cell& cell) {
    if (cell.type == SQLITE_INTEGER)
        return std::to_string(cell.integer);
    if (cell.type == SQLITE_FLOAT) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", cell.real);
        return text;
    }
    return cell.bytes;
}

// The ISO text of the date a stored value reads as, or "" when it reads as none.
std::string DateOf(const Cell& cell) {
    if (cell.type == SQLITE_NULL)
        return "";
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    const std::wstring wide = ole::FromUtf8(AsText(cell));
    value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    std::string iso;
    int year, month, day;
    if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_DATE)) &&
        ole::CivilFromDate(value.date, year, month, day)) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
        iso = text;
    }
    VariantClear(&value);
    return iso;
}

// The fee a Pays OK writes under the minimum-wage arrangement: the whole percent its field
// shows ("25% МРОТ, 180.00" reads as 25), beyond the range of the field's number its nearest end.
bool MatchesFee(const Cell& after, const std::vector<Cell>& clientBefore, const Table& client) {
    auto column = [&](const char* name) -> const Cell& {
        for (std::size_t i = 0; i < client.columns.size(); ++i)
            if (client.columns[i] == name)
                return clientBefore[i];
        std::abort();
    };
    if (!IsInteger(column("pay_type"), MinimumWagePercent))
        return false;
    const Cell& percent = column("mrot_percent");
    const double fraction = percent.type == SQLITE_FLOAT     ? percent.real
                            : percent.type == SQLITE_INTEGER ? static_cast<double>(percent.integer)
                                                             : 0.0;
    const double whole = std::trunc(fraction * 100.0);
    const double shown =
        std::isnan(whole) ? 0.0 : std::fmax(-2147483648.0, std::fmin(whole, 2147483647.0));
    return after.type == SQLITE_FLOAT && after.real == shown;
}

bool WrittenAsDesigned(Written how, const Cell& before, const Cell& after,
                       const std::vector<Cell>& rowBefore, const Table& table) {
    switch (how) {
    case Written::Flag:
        if (before.type == SQLITE_INTEGER)
            return IsInteger(after, before.integer != 0);
        if (before.type == SQLITE_FLOAT)
            return IsInteger(after, before.real != 0);
        return false;
    case Written::Date: {
        const std::string date = DateOf(before);
        return !date.empty() && after.type == SQLITE_TEXT && after.bytes == date;
    }
    case Written::Text:
        return before.type == SQLITE_BLOB && after.type == SQLITE_TEXT &&
               after.bytes == before.bytes;
    case Written::Fee:
        return MatchesFee(after, rowBefore, table);
    }
    return false;
}

const WrittenColumn* FindWritten(const std::string& table, const std::string& column,
                                 unsigned dialogs) {
    for (const WrittenColumn& written : kWrittenByOk)
        if (table == written.table && column == written.column && (dialogs & written.dialogs))
            return &written;
    return nullptr;
}

// The row a missing LawyerInfo row is made with.
bool IsNewLawyerRow(const std::vector<Cell>& row) {
    if (row.size() != 18 || !IsInteger(row[0], 1))
        return false;
    for (std::size_t i = 1; i < 17; ++i)
        if (row[i].type != SQLITE_TEXT || !row[i].bytes.empty())
            return false;
    return row[17].type == SQLITE_FLOAT || row[17].type == SQLITE_INTEGER;
}

bool HadLawyerRow(const Table& lawyers) {
    for (const auto& [rowid, row] : lawyers.rows)
        if (IsInteger(row[0], 1))
            return true;
    return false;
}

std::string Compare(const Snapshot& before, const Snapshot& after, unsigned dialogs) {
    std::string faults;
    for (const char* name : kTables) {
        const Table& was = before.at(name);
        const Table& is = after.at(name);
        for (const auto& [rowid, row] : was.rows) {
            const auto found = is.rows.find(rowid);
            if (found == is.rows.end()) {
                faults += std::string(name) + " row " + std::to_string(rowid) + " went\n";
                continue;
            }
            for (std::size_t i = 0; i < row.size(); ++i) {
                const Cell& old = row[i];
                const Cell& now = found->second[i];
                if (old == now)
                    continue;
                const WrittenColumn* written = FindWritten(name, was.columns[i], dialogs);
                if (written && WrittenAsDesigned(written->how, old, now, row, was))
                    continue;
                faults += std::string(name) + "." + was.columns[i] + " of row " +
                          std::to_string(rowid) + ": " + Describe(old) + " became " +
                          Describe(now) + "\n";
            }
        }
        for (const auto& [rowid, row] : is.rows) {
            if (was.rows.count(rowid))
                continue;
            if (std::string(name) == "LawyerInfo" && !HadLawyerRow(was) && IsNewLawyerRow(row))
                continue;
            faults += std::string(name) + " row " + std::to_string(rowid) + " appeared\n";
        }
    }
    return faults;
}

// ---- The seed file and the edits ------------------------------------------------------------

const std::string& Folder() {
    return FuzzScratchFolder();
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// A sound file as the program makes it, with one case, one payment and one action of fixed
// values (no date of today, so an input means the same on every day).
const std::string& SeedBytes() {
    static const std::string bytes = [] {
        const std::string path = Folder() + "/seed.cdb";
        std::remove(path.c_str());
        { Database made(ole::FromUtf8(path).c_str()); }
        adoce::Connection::CloseAll();
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            std::abort();
        Exec(db, "insert into Client values (0, 1, 'Smith', 'John', 'Paul', 'theft', 0, 1, "
                 "'2024-01-05', 0, '2024-01-06', '2024-01-02', 'Ivanov', 'Petrov', 'a note', 1, "
                 "0, 500.0, 1, '2024-02-01', 0.25, 30, 0, '2024-02-02', 0, '2024-02-03')");
        Exec(db, "insert into Pay values (0, 0, '2024-01-10', 7, 100.5, 0)");
        Exec(db, "insert into WorkDay values (0, 0, '2024-01-03', 'court', 1, 3, 'at ten')");
        Exec(db, "update LawyerInfo set lname = 'Anna', city = 'Riga', mrot = 720.5");
        Exec(db, "update Uid set id_client = 0, id_pay = 0, id_workday = 0");
        sqlite3_close(db);
        std::ifstream in(path, std::ios::binary);
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
        return read;
    }();
    return bytes;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Done() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string Bytes(std::size_t count) {
        std::string taken;
        while (count-- && !Done())
            taken += static_cast<char>(Byte());
        return taken;
    }
    sqlite3_int64 Integer64() {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 8 | Byte();
        return static_cast<sqlite3_int64>(value);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// clang-format off
const sqlite3_int64 kIntegers[] = {
    0, 1, 2, 3, 4, 5, -1, 7, 2147483647, -2147483647 - 1, 2147483648LL, -2147483649LL,
    9223372036854775807LL, -9223372036854775807LL - 1, 100000, 1000000000000LL,
};
const double kReals[] = {
    0.5, 10.555, 1e300, -1e300, HUGE_VAL, -HUGE_VAL, 1e15, 0.1, 123456789.987, -0.0, 1e-300,
    2147483648.5, -25.125, 1e17, 0.005, 21474836.48,
};
const char* const kTexts[] = {
    "", "2024-02-30", "0000-00-00", "9999-12-31", "0001-01-01", "2024-1-2", "02.01.2024",
    "abc", "-1", "1e3", " 2024-01-02", "2024-01-02 10:00", "true", "\xff\xfe", "a\nb\rc",
    "1600-12-31", "1601-01-01", "2024-01-02T00:00:00", "45000", "10,5",
};
const char* const kLetters[] = {"x", "\xd0\xb6", "\xff", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\n"};
// clang-format on

// Binds a hostile value chosen by the input.
void BindValue(sqlite3_stmt* statement, Input& input) {
    switch (input.Byte() % 12) {
    case 0:
        sqlite3_bind_null(statement, 1);
        break;
    case 1:
        sqlite3_bind_int64(statement, 1, static_cast<std::int8_t>(input.Byte()));
        break;
    case 2:
        sqlite3_bind_int64(statement, 1, input.Integer64());
        break;
    case 3:
        sqlite3_bind_int64(statement, 1, kIntegers[input.Byte() % std::size(kIntegers)]);
        break;
    case 4: {
        const sqlite3_int64 bits = input.Integer64();
        double real;
        std::memcpy(&real, &bits, sizeof real);
        sqlite3_bind_double(statement, 1, real);
        break;
    }
    case 5:
        sqlite3_bind_double(statement, 1, kReals[input.Byte() % std::size(kReals)]);
        break;
    case 6:
    case 7: {
        const bool blob = input.Byte() % 2;
        const std::string bytes = input.Bytes(input.Byte());
        if (blob)
            sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(statement, 1, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        break;
    }
    case 8: {
        char date[32];
        const int year = (input.Byte() << 8 | input.Byte()) % 10000;
        const int month = input.Byte() % 14;
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, input.Byte() % 33);
        sqlite3_bind_text(statement, 1, date, -1, SQLITE_TRANSIENT);
        break;
    }
    case 9:
        sqlite3_bind_text(statement, 1, kTexts[input.Byte() % std::size(kTexts)], -1,
                          SQLITE_TRANSIENT);
        break;
    case 10:
    default: {
        const char* letter = kLetters[input.Byte() % std::size(kLetters)];
        std::string text;
        for (int count = input.Byte() * 2; count > 0; --count)
            text += letter;
        sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        break;
    }
    }
}

// The columns an edit may change: every column but the keys the dialogs find their rows by, and
// no Uid column (its version decides whether the file opens at all).
const char* const kEditedTables[] = {"Client", "Pay", "WorkDay", "LawyerInfo"};

void SetValue(sqlite3* db, const Snapshot& shape, Input& input) {
    const char* table = kEditedTables[input.Byte() % std::size(kEditedTables)];
    const std::vector<std::string>& columns = shape.at(table).columns;
    const std::size_t column = 1 + input.Byte() % (columns.size() - 1);
    const int row = input.Byte() % 4;
    const std::string sql = std::string("update ") + table + " set " + columns[column] +
                            " = ?1 where rowid = (select rowid from " + table +
                            " order by rowid limit 1 offset " + std::to_string(row) + ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        std::abort();
    BindValue(statement, input);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

// Applies the input's edits: each a value set into a row, the LawyerInfo row taken away, or
// another payment or action of the case.
void Edit(sqlite3* db, Input& input) {
    const Snapshot shape = Take(db);
    for (int edits = 0; edits < 64 && !input.Done(); ++edits) {
        switch (input.Byte() % 8) {
        case 5:
            Exec(db, "delete from LawyerInfo");
            break;
        case 6:
            Exec(db, "insert into Pay select (select max(id_pay) + 1 from Pay), id_client, "
                     "pay_date, n, amount, written_off from Pay order by rowid limit 1");
            break;
        case 7:
            Exec(db, "insert into WorkDay select (select max(id_workday) + 1 from WorkDay), "
                     "id_client, workday_date, action, count, hours, note from WorkDay order by "
                     "rowid limit 1");
            break;
        default:
            SetValue(db, shape, input);
            break;
        }
    }
}

// ---- Opening the dialogs --------------------------------------------------------------------

// Each dialog is ended by its OK. One whose OK refuses (with a message box, which is reported)
// is then ended, so that the run goes on.
void PressOk(HWND dialog) {
    win::test::ClickDone(dialog);
    EndDialog(dialog, IDCANCEL);
}

void OpenAndPressOk(Database& database, unsigned dialogs) {
    LawyerInfoRecord lawyer(&database);
    if (dialogs & kEditor) {
        ClientRecord client(&database, 0);
        win::test::OnNextDialog([dialogs](HWND editor) {
            if (dialogs & (kPays | kNotes)) {
                win::test::OnNextDialog([](HWND nested) { PressOk(nested); });
                win::test::Click(GetDlgItem(editor, dialogs & kPays ? 1024 : 1030));
            }
            PressOk(editor);
        });
        ShowClientEditor(nullptr, &client, &lawyer);
    } else if (dialogs & kPays) {
        ClientRecord client(&database, 0);
        win::test::OnNextDialog([](HWND pays) { PressOk(pays); });
        ShowPaysDialog(nullptr, &client, &lawyer);
    } else if (dialogs & kNotes) {
        ClientRecord client(&database, 0);
        win::test::OnNextDialog([](HWND notes) { PressOk(notes); });
        ShowNotesDialog(nullptr, &client);
    } else if (dialogs & kPayEntry) {
        PayRecord pay(&database, 0, 0);
        win::test::OnNextDialog([](HWND entry) { PressOk(entry); });
        ShowPayEntryDialog(nullptr, &pay);
    } else if (dialogs & kAction) {
        WorkDayRecord action(&database, 0, 0);
        win::test::OnNextDialog([](HWND dialog) { PressOk(dialog); });
        ShowActionDialog(nullptr, &action);
    } else if (dialogs & kLawyer) {
        win::test::OnNextDialog([](HWND sheet) { PressOk(sheet); });
        ShowLawyerInfoSheet(nullptr, &lawyer);
    }
}

// The fuzzing program has no test main: it makes its own application on first use, offscreen,
// unattended, with preferences kept in its scratch folder.
void EnsureApplication() {
    if (QCoreApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string config = Folder() + "/config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "fuzz_ok";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    win::test::RunUnattended();
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

std::string FuzzDialogOkFaults(const std::uint8_t* data, std::size_t size) {
    EnsureApplication();
    if (size < 1)
        return "";
    Input input(data, size);
    const Run& run = kRuns[input.Byte() % std::size(kRuns)];

    const std::string path = Folder() + "/ok.cdb";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << SeedBytes();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::abort();
    Edit(db, input);
    const Snapshot before = Take(db);
    sqlite3_close(db);

    win::test::ClearMessageBoxesSeen();
    {
        Database database(ole::FromUtf8(path).c_str());
        OpenAndPressOk(database, run.dialogs);
    }
    adoce::CloseAllConnections();
    adoce::TakeNotices();

    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        std::abort();
    const Snapshot after = Take(db);
    sqlite3_close(db);
    std::remove(path.c_str());

    std::string faults = Compare(before, after, run.dialogs);
    for (const win::test::MessageBoxSeen& box : win::test::MessageBoxesSeen())
        faults +=
            "message box \"" + ole::ToUtf8(box.caption) + "\": " + ole::ToUtf8(box.text) + "\n";
    if (!faults.empty())
        faults = std::string("OK of the ") + run.name + ":\n" + faults;
    return faults;
}

void FuzzDialogOk(const std::uint8_t* data, std::size_t size) {
    const std::string faults = FuzzDialogOkFaults(data, size);
    if (faults.empty())
        return;
    std::fprintf(stderr, "%s", faults.c_str());
    std::filesystem::remove_all(FuzzScratchFolder()); // abort runs no exit handlers
    std::abort();
}
